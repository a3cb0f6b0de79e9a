/*
 * Turns a command line into TCheckOptions and writes the usage text, both from one table of
 * options. ParseCheckOptions goes through the arguments from left to right, finds each one's
 * entry, tests its value and lets the entry store it; only then does CheckTogether judge the
 * combination. Refusals travel back as message text, and an empty string means success.
 * AskedOutputForm stands apart: it scans the raw arguments, so it has an answer even for a command
 * line that the parser refuses.
 */
#include "CheckOptions.h"

#include <algorithm>

#include "DiagnosticCodes.h"
#include "ScriptNames.h"
#include "SystemTexts.h"
#include "TCodePages.h"

namespace {

using TMode = TCheckOptions::TMode;
using TKey = TCheckOption::TKey;

// The names of the forms that filter keeps, as in "a, b or c": between each two, between; before
// the last, last.
template <typename TFilter>
std::string FormNames(const char* between, const char* last, TFilter filter) {
  std::vector<std::string_view> names;
  for (const TOutputFormEntry& form : OutputForms)
    if (filter(form)) names.push_back(form.Name);
  std::string listed;
  // The first name is tested before the last, so a lone name gets no joiner; three names get "",
  // between and last in turn.
  for (std::size_t i = 0; i < names.size(); ++i)
    listed.append(i == 0 ? "" : i + 1 == names.size() ? last : between).append(names[i]);
  return listed;
}

bool IsFormName(const std::string& value) { return FindOutputForm(value) != nullptr; }

// Judges the form alone: five digits at most keep std::stoi within int, and "0" or "00000" is
// refused. AssignCodePage relies on this test having passed.
bool IsCodePage(const std::string& text) {
  return !text.empty() && text.size() <= 5 && text.find_first_not_of("0123456789") == std::string::npos &&
         std::stoi(text) > 0;
}

struct TColorName {
  const char* Name;
  TCheckOptions::TColor Color;
};

// Null for an unknown name. The --color entry uses that as its test of the value, so its setter
// can read through the result without a second test.
const TColorName* FindColor(const std::string& name) {
  static const TColorName names[] = {{"auto", TCheckOptions::TColor::Auto},
                                     {"always", TCheckOptions::TColor::Always},
                                     {"never", TCheckOptions::TColor::Never}};
  for (const TColorName& color : names)
    if (name == color.Name) return &color;
  return nullptr;
}

// The field is a template argument, so each instance is a plain function that the table can hold.
// A later value overwrites an earlier one: with "--data a --data b", b stays.
template <std::string TCheckOptions::*Field>
std::string Assign(TCheckOptions& options, const std::string& value) {
  options.*Field = value;
  return "";
}

// std::stoi throws on text that is no number, so an entry with this setter needs IsCodePage as its
// test, which the parser runs first.
template <int TCheckOptions::*Field>
std::string AssignCodePage(TCheckOptions& options, const std::string& value) {
  options.*Field = std::stoi(value);
  return "";
}

std::string SetExplain(TCheckOptions& options, const std::string& code) {
  // An empty code is a bare --explain and is stored as it is; only a code that was given must be a
  // known one.
  if (!code.empty() && FindDiagnosticCode(code) == nullptr)
    return UnknownCode(code);
  options.Explain = code;
  return "";
}

// An entry holds its key, name, argument label, what the value must be, help, test and setter,
// then where needed its mode, its aliases and whether the argument may be left out. An empty
// argument label means that the option takes no value; a null test lets any value that isn't empty
// pass; a null setter leaves only the mode to record. The usage lists entries in this order.
std::vector<TCheckOption> MakeCheckOptionTable() {
  const auto anyForm = [](const TOutputFormEntry&) { return true; };
  return {
      {TKey::Batch, "--batch", "", "", "write the exact setup.bat that the installer would write", nullptr, nullptr,
       TMode::Batch},
      {TKey::About, "--about", "", "",
       "write the text of the installer's about box: for people on standard\n"
       "output, its exact bytes with -o",
       nullptr, nullptr, TMode::About},
      {TKey::Fix, "--fix", "", "",
       "write into each FILE the fixes that are certain (the guide marks those\n"
       "codes), then report what is left; the exit status is the fixed script's",
       nullptr, nullptr, TMode::Fix},
      {TKey::Diff, "--diff", "", "",
       "print those fixes as a unified diff for git apply or patch -p1, and report\n"
       "what they leave; FILE stays as it is",
       nullptr, nullptr, TMode::Diff},
      {TKey::Init, "--init", "GAMEFILE", "the game file to update",
       "write a script that inserts every file of the data folder into GAMEFILE\n"
       "(names sorted; then [REBUILD]; [SPLASH] and [INFO] to fill in)",
       nullptr, Assign<&TCheckOptions::GameFile>, TMode::Init},
      {TKey::Explain, "--explain", "[CODE]", "a code, such as ignored-line",
       "print what the diagnostic CODE means, with examples (its section of the\n"
       "guide); without CODE, list every code with its severity and summary",
       nullptr, SetExplain, TMode::Explain, {}, true},
      {TKey::Help, "--help", "", "", "", nullptr, nullptr, TMode::Help, {"-h", "/?"}},
      {TKey::Version, "--version", "", "", "", nullptr, nullptr, TMode::Version},
      {TKey::InstallDir, "--install-dir", "DIR", "a folder",
       "the game folder for --batch (default " + std::string(DefaultInstallDir) + "); outside Windows\n"
       "taken as UTF-8 when it is valid UTF-8, else as ANSI bytes",
       nullptr, Assign<&TCheckOptions::InstallDir>},
      {TKey::Data, "--data", "DIR", "a folder",
       "where the inserted files must be (default: data beside each FILE; for --init,\n"
       "data beside the -o FILE, or in the working folder)",
       nullptr, Assign<&TCheckOptions::DataFolder>},
      {TKey::Output, "-o", "FILE", "a file",
       "--batch, --about: write FILE, replaced only when the installer accepts the\n"
       "script and all was written; --init: write FILE, which must not exist yet",
       nullptr, Assign<&TCheckOptions::Output>},
      {TKey::Compress, "--compress", "PATTERN", "a pattern",
       "--init: insert the files whose own name matches PATTERN (such as *.fsh)\n"
       "compressed; may be given more than once",
       nullptr,
       [](TCheckOptions& options, const std::string& pattern) {
         // Patterns add up over repeated options, unlike the fields set through Assign.
         options.Compress.push_back(pattern);
         return std::string();
       }},
      {TKey::StdinName, "--stdin-name", "PATH", "a path",
       "the name of the script read from standard input (-) in the diagnostics;\n"
       "its data and package folder are beside PATH",
       nullptr, Assign<&TCheckOptions::StdinName>},
      {TKey::Strict, "--strict", "", "",
       "count warnings as errors; --strict=false does not, whatever the settings\n"
       "file says",
       nullptr,
       [](TCheckOptions& options, const std::string& value) {
         // A bare --strict arrives with an empty value and so counts as true. The parser has
         // already refused values other than true and false.
         options.Strict = value != "false";
         // Records that the command line spoke, so that --strict=false can be told from no
         // --strict at all.
         options.StrictGiven = true;
         return std::string();
       }},
      {TKey::Recursive, "--recursive", "", "",
       "check every package below each FILE that is a folder (default: the working\n"
       "folder): each folder that holds a setup.ini, outside .git, other repositories\n"
       "(a folder that holds .git) and the packages' data folders",
       nullptr,
       [](TCheckOptions& options, const std::string&) {
         options.Recursive = true;
         return std::string();
       },
       TMode::Check, {"-r"}},
      {TKey::Disable, "--disable", "CODE,...", "a code, such as ignored-line",
       "show no warning or note of each CODE (errors can't be turned off); may be\n"
       "given more than once. A line \"# setupcheck: disable=CODE,CODE\" before the\n"
       "script's first header does the same for that script",
       nullptr,
       [](TCheckOptions& options, const std::string& codes) {
         // Stops at the first code refused and passes its message on; the codes before it are
         // already in Disabled by then.
         for (const std::string_view code : SplitCodes(codes))
           if (std::string refused = options.Disabled.Disable(code); !refused.empty()) return refused;
         return std::string();
       }},
      {TKey::RcFile, "--rcfile", "FILE", "a file",
       "the settings file of every script, in place of the .setupcheckrc found\n"
       "from each script's folder up to its repository's top",
       nullptr, Assign<&TCheckOptions::RcFile>},
      {TKey::NoRc, "--norc", "", "", "read no settings file", nullptr,
       [](TCheckOptions& options, const std::string&) {
         options.NoRc = true;
         return std::string();
       }},
      {TKey::Format, "--format", FormNames("|", "|", anyForm), FormNames(", ", " or ", anyForm),
       "the diagnostics as FILE:LINE:COLUMN: lines on standard error (gcc, the\n"
       "default); as one JSON or SARIF 2.1.0 document, or as GitHub Actions'\n"
       "annotation commands, on standard output (the check alone)",
       IsFormName,
       [](TCheckOptions& options, const std::string& name) {
         // The name has passed IsFormName, so this is not null; CheckTogether reads through Format
         // without testing it.
         options.Format = FindOutputForm(name);
         return std::string();
       }},
      {TKey::Color, "--color", "WHEN", "auto, always or never",
       "colour the diagnostics and show under each its line, with a caret under its\n"
       "column: auto (the default) on a terminal unless NO_COLOR is set, always, or\n"
       "never",
       [](const std::string& when) { return FindColor(when) != nullptr; },
       [](TCheckOptions& options, const std::string& when) {
         options.Color = FindColor(when)->Color;
         return std::string();
       }},
      {TKey::AnsiCodePage, "--ansi-codepage", "N", "a code page number",
       "the ANSI code page (default " + std::to_string(DefaultAnsiCodePage) + "; not on Windows, which has its own)",
       IsCodePage,
       AssignCodePage<&TCheckOptions::AnsiCodePage>},
      {TKey::OemCodePage, "--oem-codepage", "N", "a code page number",
       "the OEM code page that setup.bat is written in (default " + std::to_string(DefaultOemCodePage) +
           "; not on Windows)",
       IsCodePage,
       AssignCodePage<&TCheckOptions::OemCodePage>},
  };
}

// Matches a whole name or alias, with no abbreviations; the caller has cut off any "=VALUE"
// before. Null means that the argument is a file or an unknown option.
const TCheckOption* FindOption(const std::string& argument) {
  for (const TCheckOption& option : CheckOptionTable())
    if (option.Name == argument || std::count(option.Aliases.begin(), option.Aliases.end(), argument) != 0)
      return &option;
  return nullptr;
}

// The name of the option key.
const std::string& Name(TKey key) {
  // The key must have an entry in the table, because the search result is used without a test for
  // the end. Messages built with this follow a renamed option by themselves.
  const std::vector<TCheckOption>& table = CheckOptionTable();
  return std::find_if(table.begin(), table.end(), [&](const TCheckOption& option) { return option.Key == key; })
      ->Name;
}

// What is wrong when a mode's option comes after another mode's.
std::string ModeConflict(TMode mode) {
  // The mode passed in is the later of the two, so the order picks the message: "--batch --init"
  // says that --init goes alone, while "--init --batch" says that the modes go one at a time.
  if (mode == TMode::Init)
    return Name(TKey::Init) + " goes alone: not with " + Name(TKey::Batch) + ", " + Name(TKey::About) + ", " +
           Name(TKey::Fix) + " or " + Name(TKey::Diff);
  if (mode == TMode::Explain) return Name(TKey::Explain) + " goes alone";
  return Name(TKey::Batch) + ", " + Name(TKey::About) + ", " + Name(TKey::Fix) + ", " + Name(TKey::Diff) + " and " +
         Name(TKey::Init) + " go one at a time";
}

// What is wrong with options, read whole, that no one option says alone: "" when nothing.
std::string CheckTogether(const TCheckOptions& options, bool fileGiven) {
  // The tests run in order and the first that fails gives the message, so a command line with
  // several faults reports one.
  const bool fromInput = std::count(options.Files.begin(), options.Files.end(), "-") != 0;
  if (!options.StdinName.empty() && !fromInput) return Name(TKey::StdinName) + " goes with -, the script on standard input";
  // Asks fileGiven and not Files, since Files can hold a default script that nobody named.
  if (options.Mode == TMode::Init && fileGiven) return Name(TKey::Init) + " reads no script: it writes one";
  if (options.Mode == TMode::Fix && fromInput)
    return Name(TKey::Fix) + " rewrites a file, not standard input (-): " + Name(TKey::Diff) + " prints the fixes";
  // Comes before the test of -o with a mode, so "a.ini b.ini -o x" is told that -o takes one FILE,
  // not that it lacks --batch.
  if (options.Files.size() > 1 && (options.Mode == TMode::Batch || options.Mode == TMode::About || !options.Output.empty()))
    return Name(TKey::Batch) + ", " + Name(TKey::About) + " and " + Name(TKey::Output) + " take one FILE";
  if (options.Format->OnStandardOutput && options.Mode != TMode::Check)
    return Name(TKey::Format) + " " +
           FormNames(", ", " and ", [](const TOutputFormEntry& form) { return form.OnStandardOutput; }) +
           " go with the check alone: the other modes write to standard output";
  // Explain is missing from these modes because its own test below refuses -o with another
  // message.
  if (!options.Output.empty() &&
      (options.Mode == TMode::Check || options.Mode == TMode::Fix || options.Mode == TMode::Diff))
    return Name(TKey::Output) + " goes with " + Name(TKey::Batch) + ", " + Name(TKey::About) + " or " + Name(TKey::Init);
  if (!options.Compress.empty() && options.Mode != TMode::Init) return Name(TKey::Compress) + " goes with " + Name(TKey::Init);
  if (options.Recursive && options.Mode != TMode::Check) return Name(TKey::Recursive) + " goes with the check alone";
  if (options.NoRc && !options.RcFile.empty()) return Name(TKey::NoRc) + " and " + Name(TKey::RcFile) + " go one at a time";
  if (options.Mode == TMode::Explain && (fileGiven || !options.Output.empty())) return Name(TKey::Explain) + " goes alone";
  return "";
}

// An option's entry in the usage: label, then its help beside it, or below it when label leaves no room.
std::string UsageEntry(const std::string& label, const std::string& help) {
  // Help starts 23 characters in: two of indent and 21 for the label and its padding. "--batch"
  // has 7 characters and gets 14 spaces. A label of up to 19 keeps at least two spaces before its
  // help; one of 20 or more stands on its own line with the help below it.
  constexpr std::size_t Column = 21;
  std::string entry = "  " + label;
  entry += label.size() + 2 <= Column ? std::string(Column - label.size(), ' ') : "\n" + std::string(Column + 2, ' ');
  for (std::size_t start = 0;;) {
    const std::size_t feed = help.find('\n', start);
    // On the last line feed is npos, and the huge count that results is cut by substr to the rest
    // of the text.
    entry += help.substr(start, feed - start) + "\n";
    if (feed == std::string::npos) return entry;
    entry += std::string(Column + 2, ' ');
    start = feed + 1;
  }
}

// The usage's entries of the modes' options (modes) or of the others, in the table's order; the
// modes without help text share a line after the others.
std::string UsageEntries(bool modes) {
  // The two strings are filled in one pass and joined at the end, so modes without help come last
  // wherever they stand in the table. They give "  --help (-h, /?), --version".
  std::string entries, answers;
  for (const TCheckOption& option : CheckOptionTable()) {
    // An entry whose mode is Check is an ordinary option, so this keeps the modes in one call and
    // the rest in the other.
    if ((option.Mode != TMode::Check) != modes) continue;
    std::string label = option.Name;
    if (!option.Aliases.empty()) {
      label += " (";
      for (std::size_t i = 0; i < option.Aliases.size(); ++i) label += (i == 0 ? "" : ", ") + option.Aliases[i];
      label += ")";
    }
    if (option.Help.empty())
      answers += (answers.empty() ? "  " : ", ") + label;
    else
      entries += UsageEntry(option.Argument.empty() ? label : label + " " + option.Argument, option.Help);
  }
  return entries + (answers.empty() ? "" : answers + "\n");
}

}  // namespace

// The table is made on the first call and never changes, so pointers to its entries, such as
// FindOption's, stay valid. MakeCheckOptionTable must not call Name or FindOption: they would come
// back here while the table is still being made.
const std::vector<TCheckOption>& CheckOptionTable() {
  static const std::vector<TCheckOption> table = MakeCheckOptionTable();
  return table;
}

// Settles the automatic choice and so never returns Auto. Null stands for a variable that isn't
// set, and an empty noColor counts the same: on a terminal, "" with "xterm" gives Always, while
// "1" with "xterm", or null with "dumb", gives Never.
TCheckOptions::TColor AutoColor(bool terminal, const char* noColor, const char* term) {
  const bool wanted = terminal && (noColor == nullptr || *noColor == '\0') && (term == nullptr || std::string(term) != "dumb");
  return wanted ? TCheckOptions::TColor::Always : TCheckOptions::TColor::Never;
}

// The options' entries come from the table, so a new option shows up here by itself; the line for
// "(none)" is written by hand because the plain check has no option.
std::string SetupCheckUsage(const std::string& program) {
  return "Usage: " + program + " [OPTIONS] [FILE...]\n"
    "Checks package scripts (each FILE, by default setup.ini; a package folder for its\n"
    "setup.ini; - for standard input) as the " +
    Texts::ProductName + " reads them,\n"
    "with the settings of the .setupcheckrc found from each script's folder up to its\n"
    "repository's top.\n"
    "\n"
    "Modes:\n" +
    UsageEntry("(none)", "report errors and warnings on standard error, one a line") + UsageEntries(true) +
    "\n"
    "Options:\n" +
    UsageEntries(false) +
    "An option's argument follows it, or an '=' after its name: --format=json.\n"
    "\n"
    "Exit status: 0 the installer accepts every script, 1 it refuses one (with --strict, also on a\n"
    "warning), 2 a usage or I/O error.\n"
    "Each diagnostic ends with its code, described in setup-ini.html, the guide in the release\n"
    "(docs/setup-ini.md in the source); --explain CODE prints its section.\n";
}

// Returns "" or what is wrong. Options must come in with its defaults, and after a refusal it
// keeps whatever the earlier arguments set.
std::string ParseCheckOptions(const std::vector<std::string>& arguments, TCheckOptions& options) {
  // These tell a mode or file that was named from the default that options came in with.
  bool modeGiven = false, fileGiven = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // "--NAME=VALUE" is "--NAME VALUE".
    const std::size_t equals = argument.rfind("--", 0) == 0 ? argument.find('=') : std::string::npos;
    // Without an "=", equals is npos and the whole argument is looked up. Only arguments that
    // start with "--" are split, so a file "a=b.ini" stays whole and "-o=x" is an unknown option.
    const TCheckOption* option = FindOption(argument.substr(0, equals));
    if (option == nullptr) {
      // A lone "-" is standard input and passes. A file whose name starts with "-" has to be
      // written with a folder, as "./-x".
      if (argument.size() > 1 && argument[0] == '-') return "unknown option " + argument;
      if (argument == "-" && fileGiven && std::count(options.Files.begin(), options.Files.end(), "-") != 0)
        return "- goes once: standard input is read only once";
      // The first file named replaces the default; later ones are added to it.
      if (!fileGiven) options.Files.clear();
      options.Files.push_back(argument);
      fileGiven = true;
      continue;
    }
    // The help and the version answer at once, whatever else the command line holds.
    if (option->Mode == TMode::Help || option->Mode == TMode::Version) {
      // Returns before CheckTogether, so "--batch -o x y z --help" still gets the help. Arguments
      // before this one have already been judged, though: "--bogus --help" is refused.
      options.Mode = option->Mode;
      return "";
    }
    if (option->Mode != TMode::Check) {
      // The same mode twice is no conflict, so "--batch --batch" passes.
      if (modeGiven && options.Mode != option->Mode) return ModeConflict(option->Mode);
      options.Mode = option->Mode;
      modeGiven = true;
    }
    std::string value;
    if (option->Argument.empty() && equals != std::string::npos) {
      // --strict=true and --strict=false, so that the command line can undo a settings file's strict=true.
      value = argument.substr(equals + 1);
      if (option->Key != TKey::Strict) return option->Name + " takes no value";
      if (value != "true" && value != "false") return option->Name + " takes true or false";
    }
    if (!option->Argument.empty()) {
      // An optional argument is not taken from a next argument that starts with "-": in "--explain
      // --strict", --strict remains an option. A required one takes whatever follows, so "--data
      // --strict" names a folder "--strict".
      const bool given = equals != std::string::npos ||
                         (i + 1 < arguments.size() && !(option->ArgumentOptional && arguments[i + 1].rfind('-', 0) == 0));
      if (equals != std::string::npos)
        value = argument.substr(equals + 1);
      else if (given)
        value = arguments[++i];
      // Only an optional argument that was left out may be empty. "--explain" at the end passes,
      // while "--explain=" and a final "--data" are refused. The entry's test runs here, before
      // its setter, which counts on it.
      if ((given || !option->ArgumentOptional) && (value.empty() || (option->Takes != nullptr && !option->Takes(value))))
        return option->Name + " needs " + option->Needs;
    }
    // Modes such as --batch have nothing to store beyond the mode recorded above.
    if (option->Set == nullptr) continue;
    if (const std::string refused = option->Set(options, value); !refused.empty()) return option->Name + ": " + refused;
  }
  // Waits for the end of the loop because a folder may still follow --recursive.
  if (options.Recursive && !fileGiven) options.Files = {"."};
  // Judged last so that order doesn't matter: "-o x --batch" is as good as "--batch -o x".
  return CheckTogether(options, fileGiven);
}

// The last known form asked for wins, and unknown names are passed over: "--format xml
// --format=json" gives json, and no form at all gives the first of OutputForms.
const TOutputFormEntry& AskedOutputForm(const std::vector<std::string>& arguments) {
  static const std::string option = "--format";
  const TOutputFormEntry* asked = &OutputForms.front();
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    // Takes both spellings, "--format=json" and "--format json"; a "--format" with nothing after
    // it gives null and leaves the earlier choice.
    const TOutputFormEntry* form = arguments[i].rfind(option + "=", 0) == 0 ? FindOutputForm(arguments[i].substr(option.size() + 1))
                                   : arguments[i] == option && i + 1 < arguments.size() ? FindOutputForm(arguments[i + 1])
                                                                                         : nullptr;
    if (form != nullptr) asked = form;
  }
  return *asked;
}
