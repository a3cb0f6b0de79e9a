// setupcheck: tells a package author what the installer will do with a setup.ini, and where it
// will refuse it, before the package ships.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "TPlatform.h"

struct TCheckOptions {
  enum class TMode { Check, Batch, About, Init, Help, Version } Mode = TMode::Check;
  std::string File = "setup.ini";
  std::string DataFolder;  // "" : the folder data beside File (for --init, the folder data)
  std::string Output;      // --batch, --about, --init: the file to write, "" for standard output
  std::string GameFile;    // --init: the game file that the script updates
  std::vector<std::string> Compress;  // --init: the wildcards of the names to insert compressed
  std::string InstallDir = "C:\\Games\\Corvath 2005\\";  // in the ANSI code page
  enum class TFormat { Gcc, Json } Format = TFormat::Gcc;
  bool Strict = false;
  int AnsiCodePage = 0;  // 0: the system's (1252 where there is none)
  int OemCodePage = 0;   // 0: the system's (437 where there is none)
};

// Reads the command line into options. Returns "" or what is wrong with it.
std::string ParseCheckOptions(const std::vector<std::string>& arguments, TCheckOptions& options);

// Runs setupcheck; returns its exit status: 0 the installer accepts the script, 1 it refuses it
// (or, with --strict, warns), 2 a usage or I/O error.
int RunSetupCheck(const TCheckOptions& options, TPlatform& platform, std::FILE* out, std::FILE* err);

// The platform that the checker runs on, with the code pages asked for; null with error set when
// it can't have them. Each system has its own.
std::unique_ptr<TPlatform> CreateCheckerPlatform(const TCheckOptions& options, std::string& error);

// Returns a command-line argument in the ANSI code page of platform. Each system has its own: on
// Windows the arguments come in that code page; elsewhere they are taken as UTF-8 when they are
// valid UTF-8 (converted as script text is), else as ANSI bytes.
std::string ArgumentToAnsi(TPlatform& platform, const std::string& argument);

extern const char SetupCheckUsage[];
