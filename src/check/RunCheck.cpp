#include "RunCheck.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "Arguments.h"
#include "CheckerPlatform.h"
#include "CheckScript.h"
#include "DiagnosticCodes.h"
#include "DiagnosticFormats.h"
#include "Escaped.h"
#include "OutputFiles.h"
#include "ScriptNames.h"
#include "SystemTexts.h"
#include "TBatchWriter.h"
#include "TStdioFile.h"
#include "TStringFiles.h"

namespace {

// The game folder of the commands, in the ANSI code page: "", or what the installer would show,
// when it would take no such folder.
std::string JudgeInstallDir(TPlatform& platform, const std::string& argument, std::string& installDir) {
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
      return "--install-dir: " + ExplainLost(platform, argument) + ", so no batch "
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

// The most of standard input that is kept in memory: beyond it, it goes to a scratch file.
constexpr std::size_t InputInMemory = 1 << 20;

// Reads all of standard input, the script "-", which the check reads twice, as it does a file:
// kept in memory when it is small, else in a scratch file. "" or why it can't be read.
std::string ReadStandardInput(std::FILE* in, std::unique_ptr<TInputFile>& script) {
  std::string bytes;
  std::unique_ptr<TStdioInputFile> scratch;  // holds what was read beyond InputInMemory
  const auto spill = [&] {
    const bool kept = std::fwrite(bytes.data(), 1, bytes.size(), scratch->Stream()) == bytes.size();
    bytes.clear();
    return kept;
  };
  const std::string unkept = "standard input: can't be kept in a temporary file: ";
  char buffer[1 << 16];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, in)) > 0;) {
    bytes.append(buffer, got);
    if (bytes.size() <= InputInMemory) continue;
    if (scratch == nullptr) {
      std::FILE* file = CreateScratchFile();
      if (file == nullptr) return "standard input: no temporary file can be made to hold more than 1 MiB of it";
      scratch = std::make_unique<TStdioInputFile>(file);
    }
    if (!spill()) return unkept + std::strerror(errno);
  }
  if (std::ferror(in) != 0) return "standard input: read error";
  if (scratch == nullptr) {
    script = std::make_unique<TStringInputFile>(std::move(bytes));
    return "";
  }
  if (!spill() || std::fflush(scratch->Stream()) != 0 || !scratch->Rewind()) return unkept + std::strerror(errno);
  script = std::move(scratch);
  return "";
}

// What the scripts of one run share.
struct TRun {
  const TCheckOptions& Options;
  TPlatform& Platform;
  std::string InstallDir;  // in the ANSI code page
  std::FILE* In;
  std::FILE* Out;
  std::FILE* Err;
  TOutputForm& Form;
};

// A script's paths: as the messages name them, and as the platform's files take them.
struct TScriptPaths {
  std::string Shown;      // the script as the diagnostics name it
  std::string ShownData;  // the data folder as the messages name it
  std::string File;       // "" for standard input
  std::string Data;
  std::string Output;     // the -o file, "" for none
};

// A script that can't be checked: the run says why, and so does the form. Returns the exit status.
int Unchecked(const TRun& run, const std::string& shown, const std::string& error) {
  Say(run.Platform, run.Err, run.Options.Program + ": " + error);
  run.Form.Unchecked(run.Platform, shown, error);
  return 2;
}

// The paths of the script that the command line names shownFile ("-" for standard input): its
// data and package folders are beside the path that --stdin-name gives standard input's, or
// nowhere without one. "" or why a path can't be named.
std::string PlaceScript(const TRun& run, const std::string& shownFile, TScriptPaths& paths) {
  const TCheckOptions& options = run.Options;
  const std::string& placed = shownFile == "-" ? options.StdinName : shownFile;
  paths.Shown = placed.empty() ? shownFile : placed;
  paths.ShownData = options.DataFolder.empty() ? Beside(placed, "data") : options.DataFolder;
  const std::string& shownData = paths.ShownData;
  for (const auto& [path, name] : {std::pair(&placed, &paths.File), std::pair(&shownData, &paths.Data),
                                   std::pair(&options.Output, &paths.Output)}) {
    if (path->empty()) continue;
    if (const std::string error = ToSystemPath(run.Platform, *path, *name); !error.empty()) return error;
  }
  return "";
}

// Opens the script: standard input, or its file. "" or why it can't be read.
std::string OpenScript(const TRun& run, bool fromInput, const TScriptPaths& paths,
                       std::unique_ptr<TInputFile>& script) {
  if (fromInput) return ReadStandardInput(run.In, script);
  // A device or a pipe could be read for ever, and a folder not at all; a link to a file is read.
  const TEntryKind kind = run.Platform.EntryKind(paths.File, true);
  if (kind == TEntryKind::Other) return paths.Shown + ": is not a regular file";
  if (kind != TEntryKind::Missing) script = run.Platform.OpenForReading(paths.File);
  if (script == nullptr)
    return paths.Shown + ": can't be read: " + std::strerror(kind == TEntryKind::Missing ? ENOENT : errno);
  return "";
}

// With -o, puts the batch or the about text of an accepted script in place of the file. Returns
// the exit status.
int WriteOutputFile(const TRun& run, const TScriptPaths& paths, TWatchedFile& partial, const std::string& partialName,
                    const TCheckFindings& found, int status) {
  if (status == 0 && run.Options.Mode == TCheckOptions::TMode::About) partial.Write(found.Result.AboutText);
  return ReplaceOutput(run.Platform, partial, partialName, paths.Output, run.Options.Output, status, run.Err,
                       run.Options.Program);
}

// Without -o, prints the batch or the about text of an accepted script on standard output, and
// nothing when a CI log would take a line of the batch for a workflow command. Returns the exit
// status.
int PrintResult(const TRun& run, const TScriptPaths& paths, TInputFile& script, const TCommandFinder& finder,
                const TCheckFindings& found) {
  const TCheckOptions& options = run.Options;
  if (finder.FirstCommandLine != 0) {
    Say(run.Platform, run.Err, options.Program + ": " + paths.Shown + ": line " + std::to_string(finder.FirstCommandLine) +
                                   " of the batch holds '##' and then '[', which a CI log takes for a workflow command: "
                                   "the batch is not printed; -o FILE writes it");
    return 2;
  }
  if (options.Mode == TCheckOptions::TMode::Batch)
    return PrintBatch(run.Platform, script, run.InstallDir, paths.Shown, run.Out, run.Err, options.Program);
  if (options.Mode == TCheckOptions::TMode::About &&
      (!run.Platform.WriteText(run.Out, LogLines(run.Platform.AnsiToUtf8(found.Result.AboutText))) ||
       std::fflush(run.Out) != 0))
    return 2;
  return 0;
}

// Checks the script that the command line names shownFile ("-" for standard input), hands the
// form what it found and, with --batch or --about, writes the installer's result. Returns the
// exit status.
int RunScript(const TRun& run, const std::string& shownFile) {
  const TCheckOptions& options = run.Options;
  TScriptPaths paths;
  std::unique_ptr<TInputFile> script;
  std::string error = PlaceScript(run, shownFile, paths);
  if (error.empty()) error = OpenScript(run, shownFile == "-", paths, script);
  if (!error.empty()) return Unchecked(run, paths.Shown, error);
  if (!paths.Output.empty() && !CheckOutput(run.Platform, run.Err, options.Program, options.Output, paths.Output, paths.File))
    return 2;

  // With -o the check writes the batch or the about text into a file beside the one asked for,
  // which replaces it only when the script is accepted and all was written. Without it the check
  // writes nothing: it only finds the commands that the installer could not write.
  std::string partialName;
  std::unique_ptr<TWatchedFile> partial;
  if (!paths.Output.empty() && (partial = CreatePartial(run.Platform, paths.Output, partialName)) == nullptr) {
    Say(run.Platform, run.Err, options.Program + ": " + options.Output + ": can't make a file beside it to write");
    return 2;
  }
  // A batch for standard output is looked through as it is made: it is printed only when a CI log
  // takes no line of it for a workflow command.
  TCommandFinder finder;
  TOutputFile* batchFile = options.Mode != TCheckOptions::TMode::Batch ? nullptr
                           : partial != nullptr                       ? static_cast<TOutputFile*>(partial.get())
                                                                      : &finder;
  const TCheckFindings found = CheckScript(run.Platform, *script, paths.File, paths.Data, paths.ShownData,
                                           run.InstallDir, batchFile, options.Disabled);
  const bool outputLost = partial != nullptr && partial->Failed;
  if (found.Result.Outcome == TScriptOutcome::ReadFailed || outputLost) {
    // A failed run leaves FILE as it was, and nothing beside it.
    if (partial != nullptr)
      ReplaceOutput(run.Platform, *partial, partialName, paths.Output, options.Output, 2, run.Err, options.Program);
    return Unchecked(run, paths.Shown, outputLost ? options.Output + ": can't be written" : paths.Shown + ": read error");
  }
  run.Form.Checked(run.Platform, paths.Shown, found);
  const int status = !found.Accepted || (options.Strict && found.Warned) ? 1 : 0;
  if (partial != nullptr) return WriteOutputFile(run, paths, *partial, partialName, found, status);
  if (status != 0) return status;
  return PrintResult(run, paths, *script, finder, found);
}

}  // namespace

int RunCheck(const TCheckOptions& options, TPlatform& platform, std::FILE* in, std::FILE* out, std::FILE* err) {
  const std::unique_ptr<TOutputForm> form = options.Format->Make({out, err, options.Program, options.Files.size() > 1});
  TRun run{options, platform, "", in, out, err, *form};
  if (const std::string error = JudgeInstallDir(platform, options.InstallDir, run.InstallDir);
      !error.empty()) {
    Say(platform, err, options.Program + ": " + error);
    form->RunError(error);
    return 2;
  }
  // Each script is checked on its own, with its own share of diagnostics; the worst result counts:
  // a usage or I/O error over a refusal over an accepted script.
  int status = 0;
  for (const std::string& file : options.Files) status = std::max(status, RunScript(run, file));
  return form->End() ? status : 2;
}
