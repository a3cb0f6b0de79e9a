#include "CheckOptions.h"

#include <algorithm>

#include "DiagnosticCodes.h"
#include "ScriptNames.h"
#include "SystemTexts.h"

std::string SetupCheckUsage(const std::string& program) {
  return "Usage: " + program + " [OPTIONS] [FILE...]\n"
    "Checks package scripts (each FILE, by default setup.ini; - for standard input) as the\n" +
    Texts::ProductName + " reads them.\n"
    "\n"
    "Modes:\n"
    "  (none)               report errors and warnings on standard error, one a line\n"
    "  --batch              write the exact setup.bat that the installer would write\n"
    "  --about              write the text of the installer's about box: for people on standard\n"
    "                       output, its exact bytes with -o\n"
    "  --init GAMEFILE      write a script that inserts every file of the data folder into GAMEFILE\n"
    "                       (names sorted; then [REBUILD]; [SPLASH] and [INFO] to fill in)\n"
    "  --explain CODE       print what the diagnostic CODE means, with examples (its section of the guide)\n"
    "  --help (-h, /?), --version\n"
    "\n"
    "Options:\n"
    "  --install-dir DIR    the game folder for --batch (default C:\\Games\\Corvath 2005\\); outside Windows\n"
    "                       taken as UTF-8 when it is valid UTF-8, else as ANSI bytes\n"
    "  --data DIR           where the inserted files must be (default: data beside each FILE; for --init,\n"
    "                       data beside the -o FILE, or in the working folder)\n"
    "  -o FILE              --batch, --about: write FILE, replaced only when the installer accepts the\n"
    "                       script and all was written; --init: write FILE, which must not exist yet\n"
    "  --compress PATTERN   --init: insert the files whose own name matches PATTERN (such as *.fsh)\n"
    "                       compressed; may be given more than once\n"
    "  --stdin-name PATH    the name of the script read from standard input (-) in the diagnostics;\n"
    "                       its data and package folder are beside PATH\n"
    "  --strict             count warnings as errors\n"
    "  --disable CODE       show no warning or note of CODE (errors can't be turned off); may be given\n"
    "                       more than once. A line \"# setupcheck: disable=CODE,CODE\" before the script's\n"
    "                       first header does the same for that script\n"
    "  --format gcc|json|sarif\n"
    "                       the diagnostics as FILE:LINE:COLUMN: lines on standard error (gcc, the\n"
    "                       default), or as one JSON or SARIF 2.1.0 document on standard output (the\n"
    "                       check alone)\n"
    "  --ansi-codepage N    the ANSI code page (default 1252; not on Windows, which has its own)\n"
    "  --oem-codepage N     the OEM code page that setup.bat is written in (default 437; not on Windows)\n"
    "\n"
    "Exit status: 0 the installer accepts every script, 1 it refuses one (with --strict, also on a\n"
    "warning), 2 a usage or I/O error.\n"
    "Each diagnostic ends with its code, described in setup-ini.html, the guide in the release\n"
    "(docs/setup-ini.md in the source); --explain CODE prints its section.\n";
}

namespace {

bool ParseNumber(const std::string& text, int& number) {
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  number = std::stoi(text);
  return number > 0;
}

}  // namespace

std::string ParseCheckOptions(const std::vector<std::string>& arguments, TCheckOptions& options) {
  bool modeGiven = false, fileGiven = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const auto value = [&](std::string& into) {
      if (i + 1 >= arguments.size()) return false;
      into = arguments[++i];
      return true;
    };
    const auto mode = [&](TCheckOptions::TMode m) {
      if (modeGiven && options.Mode != m) return false;
      options.Mode = m;
      modeGiven = true;
      return true;
    };
    std::string text;
    if (argument == "--batch" || argument == "--about") {
      if (!mode(argument == "--batch" ? TCheckOptions::TMode::Batch : TCheckOptions::TMode::About))
        return "--batch, --about and --init go one at a time";
    } else if (argument == "--init") {
      if (!mode(TCheckOptions::TMode::Init)) return "--init goes alone: not with --batch or --about";
      if (!value(options.GameFile) || options.GameFile.empty()) return "--init needs the game file to update";
    } else if (argument == "--explain") {
      if (!mode(TCheckOptions::TMode::Explain)) return "--explain goes alone";
      if (!value(options.Explain) || options.Explain.empty()) return "--explain needs a code, such as ignored-line";
      if (FindDiagnosticCode(options.Explain) == nullptr)
        return "--explain: no diagnostic has the code " + Quoted(options.Explain) +
               "; setup-ini.html lists every code";
    } else if (argument == "-o") {
      if (!value(options.Output) || options.Output.empty()) return "-o needs a file";
    } else if (argument == "--compress") {
      if (!value(text) || text.empty()) return "--compress needs a pattern";
      options.Compress.push_back(text);
    } else if (argument == "--help" || argument == "-h" || argument == "/?") {
      options.Mode = TCheckOptions::TMode::Help;
      return "";
    } else if (argument == "--version") {
      options.Mode = TCheckOptions::TMode::Version;
      return "";
    } else if (argument == "--strict") {
      options.Strict = true;
    } else if (argument == "--disable") {
      if (!value(text) || text.empty()) return "--disable needs a code, such as ignored-line";
      if (const std::string refused = options.Disabled.Disable(text); !refused.empty()) return "--disable: " + refused;
    } else if (argument == "--format") {
      if (!value(text) || FindOutputForm(text) == nullptr) return "--format needs gcc, json or sarif";
      options.Format = FindOutputForm(text);
    } else if (argument == "--install-dir") {
      if (!value(options.InstallDir) || options.InstallDir.empty()) return "--install-dir needs a folder";
    } else if (argument == "--data") {
      if (!value(options.DataFolder) || options.DataFolder.empty()) return "--data needs a folder";
    } else if (argument == "--ansi-codepage" || argument == "--oem-codepage") {
      int& codePage = argument == "--ansi-codepage" ? options.AnsiCodePage : options.OemCodePage;
      if (!value(text) || !ParseNumber(text, codePage)) return argument + " needs a code page number";
    } else if (argument == "--stdin-name") {
      if (!value(options.StdinName) || options.StdinName.empty()) return "--stdin-name needs a path";
    } else if (argument.size() > 1 && argument[0] == '-') {
      return "unknown option " + argument;
    } else if (argument == "-" && fileGiven && std::count(options.Files.begin(), options.Files.end(), "-") != 0) {
      return "- goes once: standard input is read only once";
    } else {
      if (!fileGiven) options.Files.clear();
      options.Files.push_back(argument);
      fileGiven = true;
    }
  }
  if (!options.StdinName.empty() && std::count(options.Files.begin(), options.Files.end(), "-") == 0) return "--stdin-name goes with -, the script on standard input";
  if (options.Mode == TCheckOptions::TMode::Init && fileGiven) return "--init reads no script: it writes one";
  if (options.Files.size() > 1 && (options.Mode == TCheckOptions::TMode::Batch ||
                                   options.Mode == TCheckOptions::TMode::About || !options.Output.empty()))
    return "--batch, --about and -o take one FILE";
  if (options.Format->OnStandardOutput && options.Mode != TCheckOptions::TMode::Check)
    return "--format json and sarif go with the check alone: the other modes write to standard output";
  if (!options.Output.empty() && options.Mode == TCheckOptions::TMode::Check) return "-o goes with --batch, --about or --init";
  if (!options.Compress.empty() && options.Mode != TCheckOptions::TMode::Init) return "--compress goes with --init";
  if (options.Mode == TCheckOptions::TMode::Explain && (fileGiven || !options.Output.empty()))
    return "--explain goes alone";
  return "";
}

const TOutputFormEntry& AskedOutputForm(const std::vector<std::string>& arguments) {
  const TOutputFormEntry* asked = &OutputForms.front();
  for (std::size_t i = 0; i + 1 < arguments.size(); ++i)
    if (const TOutputFormEntry* form = FindOutputForm(arguments[i + 1]); arguments[i] == "--format" && form != nullptr)
      asked = form;
  return *asked;
}
