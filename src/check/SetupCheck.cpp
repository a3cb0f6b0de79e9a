#include "SetupCheck.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <nlohmann/json.hpp>

#include "Escaped.h"
#include "TBatchWriter.h"
#include "TScriptCheck.h"
#include "TScriptReader.h"
#include "InitScript.h"
#include "Maker.h"
#include "ScriptNames.h"
#include "ShadowingTool.h"
#include "Utf8.h"

const char SetupCheckUsage[] =
    "Usage: setupcheck [OPTIONS] [FILE]\n"
    "Checks a package script (FILE, by default setup.ini) as the Corvath 2005 Patch Installer reads it.\n"
    "\n"
    "Modes:\n"
    "  (none)               report errors and warnings on standard error, one a line\n"
    "  --batch              write the exact setup.bat that the installer would write\n"
    "  --about              write the exact text of the installer's about box\n"
    "  --init GAMEFILE      write a script that inserts every file of the data folder into GAMEFILE\n"
    "                       (names sorted; then [REBUILD]; [SPLASH] and [INFO] to fill in)\n"
    "  --help, --version\n"
    "\n"
    "Options:\n"
    "  --install-dir DIR    the game folder for --batch (default C:\\Games\\Corvath 2005\\); outside Windows\n"
    "                       taken as UTF-8 when it is valid UTF-8, else as ANSI bytes\n"
    "  --data DIR           where the inserted files must be (default: data beside FILE; for --init, data)\n"
    "  -o FILE              --batch, --about: write FILE, replaced only when the installer accepts the\n"
    "                       script and all was written; --init: write FILE, which must not exist yet\n"
    "  --compress PATTERN   --init: insert the files whose own name matches PATTERN (such as *.fsh)\n"
    "                       compressed; may be given more than once\n"
    "  --strict             count warnings as errors\n"
    "  --format gcc|json    the diagnostics as FILE:LINE:COLUMN: lines on standard error (gcc, the\n"
    "                       default), or as one JSON document on standard output (the check alone)\n"
    "  --ansi-codepage N    the ANSI code page (default 1252; not on Windows, which has its own)\n"
    "  --oem-codepage N     the OEM code page that setup.bat is written in (default 437; not on Windows)\n"
    "\n"
    "Exit status: 0 the installer accepts the script, 1 it refuses it (with --strict, also on a\n"
    "warning), 2 a usage or I/O error. The warnings are described in setup-ini.html, the guide in\n"
    "the release (docs/setup-ini.md in the source).\n";

namespace {

// Standard output as the file that the batch is written to.
class TStreamOutputFile : public TOutputFile {
 public:
  explicit TStreamOutputFile(std::FILE* stream) : Stream(stream) {}
  bool Write(std::string_view bytes) override {
    return std::fwrite(bytes.data(), 1, bytes.size(), Stream) == bytes.size();
  }
  bool Close() override { return std::fflush(Stream) == 0; }

 private:
  std::FILE* Stream;
};

// An output file that remembers whether anything written to it was lost; closing it again does nothing.
class TWatchedFile : public TOutputFile {
 public:
  explicit TWatchedFile(std::unique_ptr<TOutputFile> file) : File(std::move(file)) {}
  bool Write(std::string_view bytes) override { return Keep(!Closed && File->Write(bytes)); }
  bool Close() override {
    if (Closed) return !Failed;
    Closed = true;
    return Keep(File->Close());
  }
  bool Failed = false;

 private:
  bool Keep(bool ok) {
    Failed = Failed || !ok;
    return ok;
  }
  std::unique_ptr<TOutputFile> File;
  bool Closed = false;
};

// A new file beside target, to be put in its place once it is whole: target.partial, or
// target.partial1 to target.partial9 when that is taken. Null when none can be made.
std::unique_ptr<TWatchedFile> CreatePartial(TPlatform& platform, const std::string& target, std::string& name) {
  for (int n = 0; n < 10; ++n) {
    name = target + ".partial" + (n == 0 ? "" : std::to_string(n));
    if (std::unique_ptr<TOutputFile> file = platform.CreateNewFile(name)) return std::make_unique<TWatchedFile>(std::move(file));
  }
  return nullptr;
}

bool ParseNumber(const std::string& text, int& number) {
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  number = std::stoi(text);
  return number > 0;
}

const char* SeverityName(TSeverity severity) {
  switch (severity) {
    case TSeverity::Error: return "error";
    case TSeverity::Warning: return "warning";
    case TSeverity::Note: return "note";
  }
  return "";
}

// Writes one line for people to err: text from outside escaped, so that it stays one line.
void Say(TPlatform& platform, std::FILE* err, const std::string& text) {
  platform.WriteText(err, Escaped(text) + "\n");
}

void WriteGcc(TPlatform& platform, std::FILE* err, const std::string& file, const TDiagnostic& d) {
  std::string line = file + ":" + std::to_string(d.Line) + ":" + std::to_string(d.Column) + ": " +
                     SeverityName(d.Severity) + ": " + platform.AnsiToUtf8(d.Text);
  if (!d.Name.empty()) line += " [" + d.Name + "]";
  Say(platform, err, line);
}

// The folder name beside file, named as file's own folder is.
std::string Beside(const std::string& file, const std::string& name) {
  const std::size_t separator = file.find_last_of("/\\");
  return separator == std::string::npos ? name : file.substr(0, separator + 1) + name;
}

}  // namespace

std::string ParseCheckOptions(const std::vector<std::string>& arguments, TCheckOptions& options) {
  bool fileGiven = false, modeGiven = false;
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
    } else if (argument == "-o") {
      if (!value(options.Output) || options.Output.empty()) return "-o needs a file";
    } else if (argument == "--compress") {
      if (!value(text) || text.empty()) return "--compress needs a pattern";
      options.Compress.push_back(text);
    } else if (argument == "--help" || argument == "-h") {
      options.Mode = TCheckOptions::TMode::Help;
      return "";
    } else if (argument == "--version") {
      options.Mode = TCheckOptions::TMode::Version;
      return "";
    } else if (argument == "--strict") {
      options.Strict = true;
    } else if (argument == "--format") {
      if (!value(text) || (text != "gcc" && text != "json")) return "--format needs gcc or json";
      options.Format = text == "json" ? TCheckOptions::TFormat::Json : TCheckOptions::TFormat::Gcc;
    } else if (argument == "--install-dir") {
      if (!value(options.InstallDir) || options.InstallDir.empty()) return "--install-dir needs a folder";
    } else if (argument == "--data") {
      if (!value(options.DataFolder) || options.DataFolder.empty()) return "--data needs a folder";
    } else if (argument == "--ansi-codepage" || argument == "--oem-codepage") {
      int& codePage = argument == "--ansi-codepage" ? options.AnsiCodePage : options.OemCodePage;
      if (!value(text) || !ParseNumber(text, codePage)) return argument + " needs a code page number";
    } else if (argument.size() > 1 && argument[0] == '-') {
      return "unknown option " + argument;
    } else if (fileGiven) {
      return "one FILE only";
    } else {
      options.File = argument;
      fileGiven = true;
    }
  }
  if (options.Format == TCheckOptions::TFormat::Json && options.Mode != TCheckOptions::TMode::Check)
    return "--format json goes with the check alone: --batch and --about write to standard output";
  if (!options.Output.empty() && options.Mode == TCheckOptions::TMode::Check) return "-o goes with --batch, --about or --init";
  if (!options.Compress.empty() && options.Mode != TCheckOptions::TMode::Init) return "--compress goes with --init";
  if (options.Mode == TCheckOptions::TMode::Init && fileGiven) return "--init reads no script: it writes one";
  return "";
}

namespace {

// An argument as text in the ANSI code page: taken as UTF-8 when it is valid UTF-8, else as ANSI
// bytes. False when the code page lacks one of its characters.
bool ArgumentToAnsi(TPlatform& platform, const std::string& argument, std::string& ansi) {
  if (IsAscii(argument) || !IsUtf8(argument)) {
    ansi = argument;
    return true;
  }
  ansi = platform.Utf8ToAnsi(argument);
  return platform.AnsiToUtf8(ansi) == argument;
}

// A path of the command line as platform's files take it; false, having said why, when it can't.
bool ToSystemPath(TPlatform& platform, std::FILE* err, const std::string& path, std::string& name) {
  if (SystemPath(platform, path, name)) return true;
  Say(platform, err, "setupcheck: " + Quoted(path) + ": holds a character that the ANSI code page lacks, and "
                     "SetupCheck.exe can't open such a path without taking it for one of similar letters: rename it");
  return false;
}

// The -o file is replaced only by a whole, accepted result, and never when it is the script
// itself or anything but a regular file. False, having said why, when it must not be written.
bool CheckOutput(TPlatform& platform, std::FILE* err, const std::string& shown, const std::string& output,
                 const std::string& script) {
  const TEntryKind kind = platform.EntryKind(output, false);
  if (kind == TEntryKind::Missing) return true;
  if (kind == TEntryKind::Other)
    Say(platform, err, "setupcheck: " + shown + ": is not a regular file (a link, a folder or a device): -o writes "
                       "over none of those");
  else if (platform.SameFile(output, script))
    Say(platform, err, "setupcheck: " + shown + ": is the script itself: -o would write over it");
  else
    return true;
  return false;
}

// setupcheck --init: the script for the files of the data folder, to -o FILE (never replaced) or
// to standard output.
int RunInit(const TCheckOptions& options, TPlatform& platform, std::FILE* out, std::FILE* err) {
  const std::string shownData = options.DataFolder.empty() ? "data" : options.DataFolder;
  std::string data, output, gameFile;
  if (!ToSystemPath(platform, err, shownData, data)) return 2;
  if (!options.Output.empty() && !ToSystemPath(platform, err, options.Output, output)) return 2;
  if (!platform.FolderExists(data)) {
    Say(platform, err, "setupcheck: no data folder " + Quoted(shownData));
    return 2;
  }
  // A character that the code page lacks becomes "?", which no name may hold.
  ArgumentToAnsi(platform, options.GameFile, gameFile);
  const TInitScript made = MakeInitScript(platform, gameFile, platform.ListFiles(data), options.Compress);
  for (const std::string& error : made.Errors)
    Say(platform, err, "setupcheck: " + shownData + ": " + platform.AnsiToUtf8(error));
  if (!made.Errors.empty()) return 1;
  if (output.empty()) {
    if (std::fwrite(made.Text.data(), 1, made.Text.size(), out) == made.Text.size() && std::fflush(out) == 0) return 0;
    Say(platform, err, "setupcheck: the script can't be written to standard output");
    return 2;
  }
  const std::unique_ptr<TOutputFile> file = platform.CreateNewFile(output);
  if (file == nullptr) {
    Say(platform, err, "setupcheck: " + options.Output + ": exists or can't be made; --init never writes over a file");
    return 2;
  }
  if (file->Write(made.Text) && file->Close()) return 0;
  file->Close();
  platform.RemoveFile(output);
  Say(platform, err, "setupcheck: " + options.Output + ": can't be written");
  return 2;
}

// The game folder of the commands, in the ANSI code page; false, having said what the installer
// would show, when it would take no such folder.
bool JudgedInstallDir(TPlatform& platform, std::FILE* err, const std::string& argument, std::string& installDir) {
  const bool namable = ArgumentToAnsi(platform, argument, installDir);
  switch (JudgeInstallFolder(installDir, namable)) {
    case TInstallFolderVerdict::Accepted: return true;
    case TInstallFolderVerdict::GameNotFound:
      Say(platform, err, "setupcheck: --install-dir: " + platform.AnsiToUtf8(RefuseInstallFolder(installDir)) +
                         ": the installer takes no such folder for the game's: it shows \"Corvath 2005 not found.\" "
                         "(\"Game not found\")");
      return false;
    case TInstallFolderVerdict::BatchUnwritable:
      Say(platform, err, "setupcheck: --install-dir: " + Quoted(argument) + " holds a character that the ANSI code "
                         "page lacks, so no batch can name it: the installer shows \"setup.bat can't be written.\"");
      return false;
  }
  return false;
}

// The most diagnostics that a check keeps to show: a hostile script could give one a byte.
constexpr std::size_t ShownDiagnostics = 1000;

// What one check found: the installer's result and the first diagnostics, in line and column order.
struct TCheckFindings {
  TScriptResult Result;
  std::vector<TDiagnostic> Diagnostics;  // the first ShownDiagnostics of them
  std::size_t Omitted = 0;               // how many more there were
  bool Accepted = false;
  bool Warned = false;
};

// Keeps the first ShownDiagnostics diagnostics by line and column, in the order they came for
// the same place; those after them are counted. Memory stays that of twice as many.
class TDiagnosticList {
 public:
  void Add(const TDiagnostic& d) {
    Kept.push_back(d);
    if (Kept.size() == 2 * ShownDiagnostics) Trim();
  }
  // Hands the first diagnostics, in order, to found.
  void Finish(TCheckFindings& found) {
    Trim();
    found.Omitted = Omitted;
    found.Diagnostics = std::move(Kept);
  }

 private:
  void Trim() {
    std::stable_sort(Kept.begin(), Kept.end(), [](const TDiagnostic& a, const TDiagnostic& b) {
      return a.Line != b.Line ? a.Line < b.Line : a.Column < b.Column;
    });
    if (Kept.size() <= ShownDiagnostics) return;
    Omitted += Kept.size() - ShownDiagnostics;
    Kept.resize(ShownDiagnostics);
  }

  std::vector<TDiagnostic> Kept;
  std::size_t Omitted = 0;
};

// The diagnostics as one JSON document, in UTF-8, with how many more were not kept: the messages,
// which quote the script, are ANSI text, and a file name that is no UTF-8 has U+FFFD for each
// byte that makes it so.
bool WriteJson(std::FILE* out, TPlatform& platform, const std::string& file, const TCheckFindings& found) {
  nlohmann::json list = nlohmann::json::array();
  for (const TDiagnostic& d : found.Diagnostics)
    list.push_back({{"line", d.Line},
                    {"column", d.Column},
                    {"severity", SeverityName(d.Severity)},
                    {"name", d.Name.empty() ? nlohmann::json(nullptr) : nlohmann::json(d.Name)},
                    {"message", platform.AnsiToUtf8(d.Text)}});
  const nlohmann::json document = {
      {"file", file}, {"accepted", found.Accepted}, {"diagnostics", list}, {"omitted", found.Omitted}};
  const std::string text = document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  return std::fwrite(text.data(), 1, text.size(), out) == text.size() && std::fflush(out) == 0;
}

// Checks script as the installer reads it, writing the batch into batchFile as it goes.
TCheckFindings CheckScript(TPlatform& platform, TInputFile& script, const std::string& scriptPath,
                           std::string dataFolder, const std::string& shownData, const std::string& installDir,
                           TOutputFile& batchFile) {
  TCheckFindings found;
  TDiagnosticList diagnostics;
  const auto report = [&](const TDiagnostic& d) {
    found.Warned = found.Warned || d.Severity == TSeverity::Warning;
    diagnostics.Add(d);
  };
  // The messages are ANSI text, as the script's lines are.
  std::string dataName;
  ArgumentToAnsi(platform, shownData, dataName);
  if (!platform.FolderExists(dataFolder)) {
    report({TSeverity::Note, 1, 1, "no data folder " + Quoted(dataName) + ": the inserted files are not checked", ""});
    dataFolder.clear();
  }
  TBatchWriter writer(batchFile, platform, installDir);
  TScriptCheck check(writer, platform, dataFolder, dataName, report);
  check.CheckCaseClashes();
  found.Result = WriteBatch(script, platform, writer, check, DefaultAboutText);
  if (found.Result.Outcome == TScriptOutcome::Accepted) check.Finish();
  // The package folder is the script's: the installer stops before it reads the script.
  const std::string tool = FindShadowingTool(platform, Beside(scriptPath, "."));
  if (!tool.empty())
    report({TSeverity::Error, 1, 1,
            Quoted(tool) + " beside the script would run in place of impbig.exe, since cmd tries the extensions of "
                           "PATHEXT in turn: the installer stops with \"" + tool +
                " would run in place of impbig.exe.\"; take it out of the package",
            ""});
  diagnostics.Finish(found);
  found.Accepted = found.Result.Outcome == TScriptOutcome::Accepted && tool.empty();
  return found;
}

// Translates the script once more, now that it is known to be accepted, to standard output; so a
// refused script prints nothing there.
int PrintBatch(TPlatform& platform, TInputFile& script, const std::string& installDir, const std::string& shownFile,
               std::FILE* out, std::FILE* err) {
  TStreamOutputFile batch(out);
  TBatchWriter writer(batch, platform, installDir);
  const TScriptOutcome written =
      script.Rewind() ? WriteBatch(script, platform, writer, writer, DefaultAboutText).Outcome : TScriptOutcome::ReadFailed;
  if (written == TScriptOutcome::Accepted) return 0;
  if (written == TScriptOutcome::ActionFailed)
    Say(platform, err, "setupcheck: the batch can't be written to standard output");
  else if (written == TScriptOutcome::ScriptError)
    Say(platform, err, "setupcheck: " + shownFile + ": changed while it was read");
  else
    Say(platform, err, "setupcheck: " + shownFile + ": read error");
  return 2;
}

// Puts the partial file in place of the -o file when the script was accepted and all was
// written; else removes it. Returns the exit status.
int ReplaceOutput(TPlatform& platform, TWatchedFile& partial, const std::string& partialName,
                  const std::string& output, const std::string& shownOutput, int status, std::FILE* err) {
  partial.Close();
  if (status == 0 && !partial.Failed && platform.MoveOver(partialName, output)) return 0;
  platform.RemoveFile(partialName);
  if (status != 0) return status;
  Say(platform, err, "setupcheck: " + shownOutput + ": can't be written");
  return 2;
}

}  // namespace

int RunSetupCheck(const TCheckOptions& options, TPlatform& platform, std::FILE* out, std::FILE* err) {
  if (options.Mode == TCheckOptions::TMode::Init) return RunInit(options, platform, out, err);
  std::string installDir, file, data, output;
  const std::string shownData = options.DataFolder.empty() ? Beside(options.File, "data") : options.DataFolder;
  if (!JudgedInstallDir(platform, err, options.InstallDir, installDir) ||
      !ToSystemPath(platform, err, options.File, file) || !ToSystemPath(platform, err, shownData, data) ||
      (!options.Output.empty() && !ToSystemPath(platform, err, options.Output, output)))
    return 2;
  // A device or a pipe could be read for ever, and a folder not at all; a link to a file is read.
  const TEntryKind kind = platform.EntryKind(file, true);
  if (kind == TEntryKind::Other) {
    Say(platform, err, "setupcheck: " + options.File + ": is not a regular file");
    return 2;
  }
  const std::unique_ptr<TInputFile> script = kind == TEntryKind::Missing ? nullptr : platform.OpenForReading(file);
  if (script == nullptr) {
    Say(platform, err, "setupcheck: " + options.File + ": can't be read: " +
                           std::strerror(kind == TEntryKind::Missing ? ENOENT : errno));
    return 2;
  }
  if (!output.empty() && !CheckOutput(platform, err, options.Output, output, file)) return 2;

  // With -o the check writes the batch or the about text into a file beside the one asked for,
  // which replaces it only when the script is accepted and all was written. Without it the check
  // writes nothing: it only finds the commands that the installer could not write.
  std::string partialName;
  std::unique_ptr<TWatchedFile> partial;
  if (!output.empty() && (partial = CreatePartial(platform, output, partialName)) == nullptr) {
    Say(platform, err, "setupcheck: " + options.Output + ": can't make a file beside it to write");
    return 2;
  }
  TDiscardingFile discarded;
  TOutputFile& checkedFile = partial != nullptr && options.Mode == TCheckOptions::TMode::Batch
                                 ? static_cast<TOutputFile&>(*partial)
                                 : discarded;
  const TCheckFindings found = CheckScript(platform, *script, file, data, shownData, installDir, checkedFile);
  const bool outputLost = partial != nullptr && partial->Failed;
  if (found.Result.Outcome == TScriptOutcome::ReadFailed || outputLost) {
    // A failed run leaves FILE as it was, and nothing beside it.
    if (partial != nullptr) ReplaceOutput(platform, *partial, partialName, output, options.Output, 2, err);
    Say(platform, err, "setupcheck: " + (outputLost ? options.Output + ": can't be written" : options.File + ": read error"));
    return 2;
  }
  if (options.Format == TCheckOptions::TFormat::Json) {
    if (!WriteJson(out, platform, options.File, found)) return 2;
  } else {
    for (const TDiagnostic& d : found.Diagnostics) WriteGcc(platform, err, options.File, d);
    if (found.Omitted != 0)
      Say(platform, err, "setupcheck: " + std::to_string(found.Omitted) + " more diagnostics after the first " +
                             std::to_string(ShownDiagnostics) + " are not shown");
  }
  const int status = !found.Accepted || (options.Strict && found.Warned) ? 1 : 0;
  if (partial != nullptr) {
    if (status == 0 && options.Mode == TCheckOptions::TMode::About) partial->Write(found.Result.AboutText);
    return ReplaceOutput(platform, *partial, partialName, output, options.Output, status, err);
  }
  if (status != 0) return status;
  if (options.Mode == TCheckOptions::TMode::Batch) return PrintBatch(platform, *script, installDir, options.File, out, err);
  const std::string& about = found.Result.AboutText;
  if (options.Mode == TCheckOptions::TMode::About &&
      (std::fwrite(about.data(), 1, about.size(), out) != about.size() || std::fflush(out) != 0))
    return 2;
  return 0;
}
