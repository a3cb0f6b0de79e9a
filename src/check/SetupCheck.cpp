#include "SetupCheck.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <nlohmann/json.hpp>

#include "TBatchWriter.h"
#include "TScriptCheck.h"
#include "TScriptReader.h"
#include "InitScript.h"
#include "Maker.h"
#include "ScriptNames.h"
#include "ShadowingTool.h"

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
    "warning), 2 a usage or I/O error. The warnings are described in docs/setup-ini.md.\n";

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

void WriteGcc(std::FILE* err, const std::string& file, const TDiagnostic& d) {
  if (d.Line == 0)
    std::fprintf(err, "%s: %s: %s", file.c_str(), SeverityName(d.Severity), d.Text.c_str());
  else
    std::fprintf(err, "%s:%d:%d: %s: %s", file.c_str(), d.Line, d.Column, SeverityName(d.Severity), d.Text.c_str());
  std::fprintf(err, d.Name.empty() ? "\n" : " [%s]\n", d.Name.c_str());
}

// The diagnostics as one JSON document, in UTF-8: the messages, which quote the script, are ANSI
// text, and a file name that is no UTF-8 has U+FFFD for each byte that makes it so.
bool WriteJson(std::FILE* out, TPlatform& platform, const std::string& file, bool accepted,
               const std::vector<TDiagnostic>& diagnostics) {
  nlohmann::json list = nlohmann::json::array();
  for (const TDiagnostic& d : diagnostics)
    list.push_back({{"line", d.Line},
                    {"column", d.Column},
                    {"severity", SeverityName(d.Severity)},
                    {"name", d.Name.empty() ? nlohmann::json(nullptr) : nlohmann::json(d.Name)},
                    {"message", platform.AnsiToUtf8(d.Text)}});
  const nlohmann::json document = {{"file", file}, {"accepted", accepted}, {"diagnostics", list}};
  const std::string text = document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  return std::fwrite(text.data(), 1, text.size(), out) == text.size() && std::fflush(out) == 0;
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

// setupcheck --init: the script for the files of the data folder, to -o FILE (never replaced) or
// to standard output.
int RunInit(const TCheckOptions& options, TPlatform& platform, std::FILE* out, std::FILE* err) {
  const std::string data = options.DataFolder.empty() ? "data" : options.DataFolder;
  if (!platform.FolderExists(data)) {
    std::fprintf(err, "setupcheck: no data folder '%s'\n", data.c_str());
    return 2;
  }
  const TInitScript made = MakeInitScript(options.GameFile, platform.ListFiles(data), options.Compress);
  for (const std::string& error : made.Errors) std::fprintf(err, "setupcheck: %s: %s\n", data.c_str(), error.c_str());
  if (!made.Errors.empty()) return 1;
  if (options.Output.empty()) {
    if (std::fwrite(made.Text.data(), 1, made.Text.size(), out) == made.Text.size() && std::fflush(out) == 0) return 0;
    std::fprintf(err, "setupcheck: the script can't be written to standard output\n");
    return 2;
  }
  const std::unique_ptr<TOutputFile> file = platform.CreateNewFile(options.Output);
  if (file == nullptr) {
    std::fprintf(err, "setupcheck: %s: exists or can't be made; --init never writes over a file\n",
                 options.Output.c_str());
    return 2;
  }
  if (file->Write(made.Text) && file->Close()) return 0;
  file->Close();
  platform.RemoveFile(options.Output);
  std::fprintf(err, "setupcheck: %s: can't be written\n", options.Output.c_str());
  return 2;
}

}  // namespace

int RunSetupCheck(const TCheckOptions& options, TPlatform& platform, std::FILE* out, std::FILE* err) {
  if (options.Mode == TCheckOptions::TMode::Init) return RunInit(options, platform, out, err);
  const std::string& installDir = options.InstallDir;
  const std::string refusal = RefuseInstallFolder(installDir);
  if (!refusal.empty()) {
    std::fprintf(err, "setupcheck: --install-dir: %s: the installer takes no such folder for the game's (it says "
                      "\"Game not found\")\n", refusal.c_str());
    return 2;
  }
  const std::unique_ptr<TInputFile> script = platform.OpenForReading(options.File);
  if (script == nullptr) {
    std::fprintf(err, "setupcheck: %s: can't be read: %s\n", options.File.c_str(), std::strerror(errno));
    return 2;
  }
  std::vector<TDiagnostic> diagnostics;
  const auto report = [&](const TDiagnostic& d) { diagnostics.push_back(d); };
  std::string dataFolder = options.DataFolder.empty() ? Beside(options.File, "data") : options.DataFolder;
  if (!platform.FolderExists(dataFolder)) {
    report({TSeverity::Note, 0, 0, "no data folder '" + dataFolder + "': the inserted files are not checked", ""});
    dataFolder.clear();
  }

  // With -o the check writes the batch or the about text into a file beside the one asked for,
  // which replaces it only when the script is accepted and all was written. Without it the check
  // writes nothing: it only finds the commands that the installer could not write.
  std::string partialName;
  std::unique_ptr<TWatchedFile> partial;
  if (!options.Output.empty()) {
    partial = CreatePartial(platform, options.Output, partialName);
    if (partial == nullptr) {
      std::fprintf(err, "setupcheck: %s: can't make a file beside it to write\n", options.Output.c_str());
      return 2;
    }
  }
  TDiscardingFile discarded;
  TOutputFile& checkedFile = partial != nullptr && options.Mode == TCheckOptions::TMode::Batch
                                 ? static_cast<TOutputFile&>(*partial)
                                 : discarded;
  TBatchWriter checked(checkedFile, platform, installDir);
  TScriptCheck check(checked, platform, dataFolder, report);
  check.CheckCaseClashes();
  const TScriptResult result = WriteBatch(*script, platform, checked, check, DefaultAboutText);
  // A refused or failed run leaves FILE as it was, and nothing beside it.
  const auto discardPartial = [&] {
    if (partial == nullptr) return;
    partial->Close();
    platform.RemoveFile(partialName);
  };
  const bool outputLost = partial != nullptr && partial->Failed;
  if (result.Outcome == TScriptOutcome::ReadFailed || outputLost) {
    discardPartial();
    if (outputLost)
      std::fprintf(err, "setupcheck: %s: can't be written\n", options.Output.c_str());
    else
      std::fprintf(err, "setupcheck: %s: read error\n", options.File.c_str());
    return 2;
  }
  if (result.Outcome == TScriptOutcome::Accepted) check.Finish();
  // The package folder is the script's: the installer stops before it reads the script.
  const std::string tool = FindShadowingTool(platform, Beside(options.File, "."));
  if (!tool.empty())
    report({TSeverity::Error, 0, 0,
            Quoted(tool) + " beside the script would run in place of impbig.exe, since cmd tries the extensions of "
                           "PATHEXT in turn: the installer stops with \"" + tool +
                " would run in place of impbig.exe.\"; take it out of the package",
            ""});
  std::stable_sort(diagnostics.begin(), diagnostics.end(), [](const TDiagnostic& a, const TDiagnostic& b) {
    return a.Line != b.Line ? a.Line < b.Line : a.Column < b.Column;
  });
  const bool accepted = result.Outcome == TScriptOutcome::Accepted && tool.empty();
  const bool warned = std::any_of(diagnostics.begin(), diagnostics.end(),
                                  [](const TDiagnostic& d) { return d.Severity == TSeverity::Warning; });
  if (options.Format == TCheckOptions::TFormat::Json) {
    if (!WriteJson(out, platform, options.File, accepted, diagnostics)) return 2;
  } else {
    for (const TDiagnostic& d : diagnostics) WriteGcc(err, options.File, d);
  }
  const int status = !accepted || (options.Strict && warned) ? 1 : 0;

  if (partial != nullptr) {
    if (status == 0 && options.Mode == TCheckOptions::TMode::About) partial->Write(result.AboutText);
    partial->Close();
    if (status == 0 && !partial->Failed && platform.MoveOver(partialName, options.Output)) return 0;
    discardPartial();
    if (status != 0) return status;
    std::fprintf(err, "setupcheck: %s: can't be written\n", options.Output.c_str());
    return 2;
  }
  if (status != 0) return status;

  if (options.Mode == TCheckOptions::TMode::Batch) {
    // Only an accepted script is translated for standard output, so a refusal prints nothing there.
    TStreamOutputFile batch(out);
    TBatchWriter writer(batch, platform, installDir);
    const TScriptOutcome written = script->Rewind()
                                       ? WriteBatch(*script, platform, writer, writer, DefaultAboutText).Outcome
                                       : TScriptOutcome::ReadFailed;
    if (written == TScriptOutcome::Accepted) return 0;
    if (written == TScriptOutcome::ActionFailed)
      std::fprintf(err, "setupcheck: the batch can't be written to standard output\n");
    else if (written == TScriptOutcome::ScriptError)
      std::fprintf(err, "setupcheck: %s: changed while it was read\n", options.File.c_str());
    else
      std::fprintf(err, "setupcheck: %s: read error\n", options.File.c_str());
    return 2;
  } else if (options.Mode == TCheckOptions::TMode::About) {
    if (std::fwrite(result.AboutText.data(), 1, result.AboutText.size(), out) != result.AboutText.size() ||
        std::fflush(out) != 0)
      return 2;
  }
  return 0;
}
