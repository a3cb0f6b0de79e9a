#include "RunCheck.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Arguments.h"
#include "CheckScript.h"
#include "DiagnosticCodes.h"
#include "DiagnosticFormats.h"
#include "Escaped.h"
#include "OutputFiles.h"
#include "ScriptNames.h"
#include "SetupCheck.h"
#include "SystemTexts.h"
#include "TBatchWriter.h"
#include "TStringFiles.h"

namespace {

// The game folder of the commands, in the ANSI code page: "", or what the installer would show,
// when it would take no such folder.
std::string JudgeInstallDir(TPlatform& platform, const std::string& argument, int ansiCodePage, std::string& installDir) {
  const bool namable = ArgumentToAnsi(platform, argument, installDir);
  switch (JudgeInstallFolder(installDir, namable)) {
    case TInstallFolderVerdict::Accepted: return "";
    case TInstallFolderVerdict::GameNotFound: {
      // The folder's character that no path can hold, said as the script's names have it said.
      TFinding forbidden;
      forbidden.Text = platform.AnsiToUtf8(installDir);
      const std::size_t at = RefuseInstallFolder(installDir);
      if (at != std::string::npos) forbidden.Character = installDir[at];
      const std::string why = at == std::string::npos ? "" : DiagnosticOf(TRefusalKind::ForbiddenCharacter).Message(forbidden);
      return "--install-dir: " + why + ": the installer takes no such folder for the game's: it shows \"" +
             std::string(Texts::FirstLine(Texts::GameNotFound)) + "\" (\"" + Texts::GameNotFoundCaption + "\")";
    }
    case TInstallFolderVerdict::BatchUnwritable:
      return "--install-dir: " + ExplainLost(platform, argument, ansiCodePage) + ", so no batch "
             "can name it: the installer shows \"" + std::string(Texts::FirstLine(Texts::BatchUnwritable)) + "\"";
  }
  return "";
}

// The -o file is replaced only by a whole, accepted result, and never when it is the script
// itself or anything but a regular file. False, having said why, when it must not be written.
bool CheckOutput(TPlatform& platform, std::FILE* err, const std::string& program, const std::string& shown,
                 const std::string& output,
                 const std::string& script) {
  const TEntryKind kind = platform.EntryKind(output, false);
  if (kind == TEntryKind::Missing) return true;
  if (kind == TEntryKind::Other)
    Say(platform, err, program + ": " + shown + ": is not a regular file (a link, a folder or a device): -o writes "
                       "over none of those");
  else if (platform.SameFile(output, script))
    Say(platform, err, program + ": " + shown + ": is the script itself: -o would write over it");
  else
    return true;
  return false;
}

// Translates the script once more, now that it is known to be accepted, to standard output; so a
// refused script prints nothing there.
int PrintBatch(TPlatform& platform, TInputFile& script, const std::string& installDir, const std::string& shownFile,
               std::FILE* out, std::FILE* err, const std::string& program) {
  TStreamOutputFile batch(out);
  TBatchWriter writer(batch, platform, installDir);
  const TScriptOutcome written =
      script.Rewind() ? WriteBatch(script, platform, writer, Texts::DefaultAbout).Outcome : TScriptOutcome::ReadFailed;
  if (written == TScriptOutcome::Accepted) return 0;
  if (written == TScriptOutcome::ActionFailed)
    Say(platform, err, program + ": the batch can't be written to standard output");
  else if (written == TScriptOutcome::ScriptError)
    Say(platform, err, program + ": " + shownFile + ": changed while it was read");
  else
    Say(platform, err, program + ": " + shownFile + ": read error");
  return 2;
}

// Reads all of standard input, the script "-"; false when it could not be read.
bool ReadStandardInput(std::FILE* in, std::string& bytes) {
  char buffer[1 << 16];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, in)) > 0;) bytes.append(buffer, got);
  return std::ferror(in) == 0;
}

// Checks the script that the command line names shownFile ("-" for standard input) and, with
// --batch or --about, writes the installer's result. The diagnostics go to err at once in the gcc
// form, else into checked. Returns the exit status.
int RunScript(const TCheckOptions& options, TPlatform& platform, const std::string& installDir,
              const std::string& shownFile, std::FILE* in, std::FILE* out, std::FILE* err,
              std::vector<TCheckedScript>& checked) {
  const bool fromInput = shownFile == "-";
  // The path that places the data and package folders: for standard input, --stdin-name or none.
  const std::string& placed = fromInput ? options.StdinName : shownFile;
  const std::string shownName = placed.empty() ? shownFile : placed;
  // A script that can't be checked: --format json and sarif tell why in their document, as err does.
  const auto fail = [&](const std::string& error) {
    Say(platform, err, options.Program + ": " + error);
    if (options.Format != TCheckOptions::TFormat::Gcc) checked.push_back({shownName, {}, error});
    return 2;
  };
  std::string file, data, output;
  const std::string shownData = options.DataFolder.empty() ? Beside(placed, "data") : options.DataFolder;
  for (const auto& [path, name] : {std::pair(&placed, &file), std::pair(&shownData, &data),
                                   std::pair(&options.Output, &output)}) {
    if (path->empty()) continue;
    if (const std::string error = ToSystemPath(platform, *path, *name); !error.empty()) return fail(error);
  }
  std::unique_ptr<TInputFile> script;
  if (fromInput) {
    std::string bytes;
    if (!ReadStandardInput(in, bytes)) return fail("standard input: read error");
    script = std::make_unique<TStringInputFile>(std::move(bytes));
  } else {
    // A device or a pipe could be read for ever, and a folder not at all; a link to a file is read.
    const TEntryKind kind = platform.EntryKind(file, true);
    if (kind == TEntryKind::Other) return fail(shownName + ": is not a regular file");
    if (kind != TEntryKind::Missing) script = platform.OpenForReading(file);
    if (script == nullptr)
      return fail(shownName + ": can't be read: " + std::strerror(kind == TEntryKind::Missing ? ENOENT : errno));
  }
  if (!output.empty() && !CheckOutput(platform, err, options.Program, options.Output, output, file)) return 2;

  // With -o the check writes the batch or the about text into a file beside the one asked for,
  // which replaces it only when the script is accepted and all was written. Without it the check
  // writes nothing: it only finds the commands that the installer could not write.
  std::string partialName;
  std::unique_ptr<TWatchedFile> partial;
  if (!output.empty() && (partial = CreatePartial(platform, output, partialName)) == nullptr) {
    Say(platform, err, options.Program + ": " + options.Output + ": can't make a file beside it to write");
    return 2;
  }
  // A batch for standard output is looked through as it is made: it is printed only when a CI log
  // takes no line of it for a workflow command.
  TCommandFinder finder;
  TOutputFile* batchFile = options.Mode != TCheckOptions::TMode::Batch ? nullptr
                           : partial != nullptr                       ? static_cast<TOutputFile*>(partial.get())
                                                                      : &finder;
  const TCheckFindings found =
      CheckScript(platform, *script, file, data, shownData, CheckerAnsiCodePage(options), installDir, batchFile,
                  options.Disabled);
  const bool outputLost = partial != nullptr && partial->Failed;
  if (found.Result.Outcome == TScriptOutcome::ReadFailed || outputLost) {
    // A failed run leaves FILE as it was, and nothing beside it.
    if (partial != nullptr) ReplaceOutput(platform, *partial, partialName, output, options.Output, 2, err, options.Program);
    return fail(outputLost ? options.Output + ": can't be written" : shownName + ": read error");
  }
  if (options.Format == TCheckOptions::TFormat::Gcc)
    WriteGcc(platform, err, options.Program, shownName, found);
  else
    checked.push_back({shownName, found, ""});
  const int status = !found.Accepted || (options.Strict && found.Warned) ? 1 : 0;
  if (partial != nullptr) {
    if (status == 0 && options.Mode == TCheckOptions::TMode::About) partial->Write(found.Result.AboutText);
    return ReplaceOutput(platform, *partial, partialName, output, options.Output, status, err, options.Program);
  }
  if (status != 0) return status;
  if (finder.FirstCommandLine != 0) {
    Say(platform, err, options.Program + ": " + shownName + ": line " + std::to_string(finder.FirstCommandLine) +
                           " of the batch holds '##' and then '[', which a CI log takes for a workflow command: "
                           "the batch is not printed; -o FILE writes it");
    return 2;
  }
  if (options.Mode == TCheckOptions::TMode::Batch)
    return PrintBatch(platform, *script, installDir, shownName, out, err, options.Program);
  if (options.Mode == TCheckOptions::TMode::About &&
      (!platform.WriteText(out, LogLines(platform.AnsiToUtf8(found.Result.AboutText))) || std::fflush(out) != 0))
    return 2;
  return 0;
}

}  // namespace

int RunCheck(const TCheckOptions& options, TPlatform& platform, std::FILE* in, std::FILE* out, std::FILE* err) {
  std::string installDir;
  if (const std::string error = JudgeInstallDir(platform, options.InstallDir, CheckerAnsiCodePage(options), installDir); !error.empty()) {
    Say(platform, err, options.Program + ": " + error);
    WriteRunError(options.Format, out, error);
    return 2;
  }
  // Each script is checked on its own, with its own share of diagnostics; the worst result counts:
  // a usage or I/O error over a refusal over an accepted script.
  int status = 0;
  std::vector<TCheckedScript> checked;
  for (const std::string& file : options.Files)
    status = std::max(status, RunScript(options, platform, installDir, file, in, out, err, checked));
  if (checked.empty()) return status;
  const bool written = options.Format == TCheckOptions::TFormat::Json ? WriteJson(out, checked, options.Files.size() > 1)
                                                                      : WriteSarif(out, checked);
  return written ? status : 2;
}
