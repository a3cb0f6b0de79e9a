// setupcheck's command line: the options it takes, each declared once in CheckOptionTable, which
// the parser, its checks of what goes together and the usage text read.
#pragma once

#include <string>
#include <vector>

#include "OutputForms.h"
#include "TSuppressions.h"

// The game folder that --batch writes and --init judges the commands for unless told another.
inline constexpr char DefaultInstallDir[] = "C:\\Games\\Corvath 2005\\";

// The paths and texts are as the command line gave them: UTF-8 where the system has them in
// Unicode, else bytes (taken as UTF-8 when they are valid UTF-8).
struct TCheckOptions {
  std::string Program = "setupcheck";  // how the usage and the messages name the program
  enum class TMode { Check, Batch, About, Fix, Diff, Init, Explain, Help, Version } Mode = TMode::Check;
  std::vector<std::string> Files = {"setup.ini"};  // the scripts to check, "-" for standard input
  std::string StdinName;  // --stdin-name: how the diagnostics name the script of standard input, whose data
                          // and package folder are beside it
  std::string DataFolder;  // "" : the folder data beside each script (for --init, the folder data)
  std::string Output;      // --batch, --about, --init: the file to write, "" for standard output
  std::string GameFile;    // --init: the game file that the script updates
  std::vector<std::string> Compress;  // --init: the wildcards of the names to insert compressed
  std::string Explain;     // --explain: the code whose section to show, "" to list every code
  std::string InstallDir = DefaultInstallDir;
  const TOutputFormEntry* Format = &OutputForms.front();  // --format
  bool Strict = false;
  // --color: whether the gcc form colours the diagnostics and shows each one's line with a caret
  // under its column; Auto does so on a terminal (TerminalStyled).
  enum class TColor { Auto, Always, Never } Color = TColor::Auto;
  bool StrictGiven = false;  // whether the command line gave --strict, which overrides the settings file's
  std::string RcFile;        // --rcfile: the settings file of every script, "" to search for each one's
  bool NoRc = false;         // --norc: no settings file
  bool Recursive = false;  // --recursive: a folder among Files stands for the packages below it
  TSuppressions Disabled;  // --disable: the codes whose warnings and notes are not shown
  int AnsiCodePage = 0;  // 0: the system's (DefaultAnsiCodePage where there is none)
  int OemCodePage = 0;   // 0: the system's (DefaultOemCodePage where there is none)
};

// One option of the command line.
struct TCheckOption {
  // Which option it is, for the checks of what goes together.
  enum class TKey { Batch, About, Fix, Diff, Init, Explain, Help, Version, InstallDir, Data, Output, Compress, StdinName,
                    Strict, Recursive, Disable, Format, Color, RcFile, NoRc, AnsiCodePage, OemCodePage } Key;
  std::string Name;
  std::string Argument;  // as the usage names it, "" for an option that takes none
  std::string Needs;     // what "NAME needs ..." says its argument should be, when it is missing, empty or not taken
  std::string Help;      // the usage's text, its lines after the first indented; "" to list the option on one
                         // line with the other such modes
  bool (*Takes)(const std::string& value);  // whether it takes value; null when it takes any but ""
  // Sets what the option says: "" or why it refuses value ("NAME: why"); null when it sets no more
  // than its mode.
  std::string (*Set)(TCheckOptions& options, const std::string& value);
  TCheckOptions::TMode Mode = TCheckOptions::TMode::Check;  // the mode it runs; Check for an option of any mode
  std::vector<std::string> Aliases = {};                    // its other spellings
  // Whether it may go without its argument: it then takes the next argument only when that is no
  // option, and Set gets "".
  bool ArgumentOptional = false;
};

// Every option, in the order of the usage: the modes, then the others.
const std::vector<TCheckOption>& CheckOptionTable();

// Reads the command line into options; an option with an argument takes it as the next one, or
// as "--NAME=VALUE". Returns "" or what is wrong with it.
std::string ParseCheckOptions(const std::vector<std::string>& arguments, TCheckOptions& options);

// The form that the command line asks for, even one that ParseCheckOptions refuses, so that its
// usage error can be in that form too: the last that --format names, else the default.
const TOutputFormEntry& AskedOutputForm(const std::vector<std::string>& arguments);

// What --color=auto comes to: Always when standard error is a terminal that shows colours
// (terminal), NO_COLOR is unset or empty and TERM is not "dumb"; else Never. noColor and term are
// those variables' values, null when unset. --color=always outweighs NO_COLOR, as a command line
// outweighs the environment.
TCheckOptions::TColor AutoColor(bool terminal, const char* noColor, const char* term);

// The usage, naming the program as program.
std::string SetupCheckUsage(const std::string& program);
