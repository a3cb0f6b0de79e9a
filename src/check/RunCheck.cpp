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
#include "PackageFolders.h"
#include "ScriptFixes.h"
#include "ScriptNames.h"
#include "SettingsFile.h"
#include "SystemTexts.h"
#include "TBatchWriter.h"
#include "TStdioFile.h"
#include "TStringFiles.h"
#include "UnifiedDiff.h"

namespace {

// The game folder of the commands, in the ANSI code page, or what the installer would show when
// it would take no such folder.
TResult<std::string> JudgeInstallDir(TPlatform& platform, const std::string& argument) {
  std::string installDir;
  const bool namable = ArgumentToAnsi(platform, argument, installDir);
  switch (JudgeInstallFolder(installDir, namable)) {
    case TInstallFolderVerdict::Accepted: return installDir;
    case TInstallFolderVerdict::GameNotFound: {
      // The folder's character that no path can hold, said as the script's names have it said.
      TFinding forbidden;
      forbidden.Text = platform.AnsiToUtf8(installDir);
      const std::size_t at = RefuseInstallFolder(installDir);
      if (at != std::string::npos) forbidden.Character = installDir[at];
      const std::string why = at == std::string::npos ? "" : DiagnosticOf(TRefusalKind::ForbiddenCharacter).Message(forbidden);
      return TFailure{"--install-dir: " + why + ": the installer takes no such folder for the game's: it shows \"" +
                      std::string(Texts::FirstLine(Texts::GameNotFound)) + "\" (\"" + Texts::GameNotFoundCaption +
                      "\")"};
    }
    case TInstallFolderVerdict::BatchUnwritable:
      return TFailure{"--install-dir: " + ExplainLost(platform, argument) + ", so no batch can name it: the installer "
                      "shows \"" + std::string(Texts::FirstLine(Texts::BatchUnwritable)) + "\""};
  }
  return installDir;
}

// The -o file is replaced only by a whole, accepted result, and never when it is the script
// itself or anything but a regular file. False, having said why, when it must not be written.
bool CheckOutput(TCheckerPlatform& platform, std::FILE* err, const std::string& program, const std::string& shown,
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
int PrintBatch(TCheckerPlatform& platform, TInputFile& script, const std::string& installDir, const std::string& shownFile,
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
TResult<std::unique_ptr<TInputFile>> ReadStandardInput(std::FILE* in) {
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
      if (file == nullptr) return TFailure{"standard input: no temporary file can be made to hold more than 1 MiB of it"};
      scratch = std::make_unique<TStdioInputFile>(file);
    }
    if (!spill()) return TFailure{unkept + std::strerror(errno)};
  }
  if (std::ferror(in) != 0) return TFailure{"standard input: read error"};
  if (scratch == nullptr) return std::unique_ptr<TInputFile>(std::make_unique<TStringInputFile>(std::move(bytes)));
  if (!spill() || std::fflush(scratch->Stream()) != 0 || !scratch->Rewind())
    return TFailure{unkept + std::strerror(errno)};
  return std::unique_ptr<TInputFile>(std::move(scratch));
}

// What the scripts of one run share.
struct TRun {
  const TCheckOptions& Options;
  TCheckerPlatform& Platform;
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

// The script of the package folder folder, as the command line names it.
std::string PackageScript(const std::string& folder) {
  if (folder.back() == '/' || folder.back() == '\\') return folder + "setup.ini";
  return folder + (folder.find('\\') != std::string::npos ? "\\" : "/") + "setup.ini";
}

// The paths of the script that the command line names shownFile ("-" for standard input, a
// package folder for its setup.ini): its data and package folders are beside the path that
// --stdin-name gives standard input's, or nowhere without one. "" or why a path can't be named.
std::string PlaceScript(const TRun& run, const std::string& shownFile, TScriptPaths& paths) {
  const TCheckOptions& options = run.Options;
  std::string placed = shownFile == "-" ? options.StdinName : shownFile;
  if (shownFile != "-" && !placed.empty())
    if (const TResult<std::string> folder = SystemPath(run.Platform, placed); folder && run.Platform.FolderExists(*folder))
      placed = PackageScript(placed);
  paths.Shown = placed.empty() ? shownFile : placed;
  paths.ShownData = !options.DataFolder.empty() ? options.DataFolder : placed.empty() ? "" : Beside(placed, "data");
  const std::string& shownData = paths.ShownData;
  const std::string& script = placed;
  for (const auto& [path, name] : {std::pair(&script, &paths.File), std::pair(&shownData, &paths.Data),
                                   std::pair(&options.Output, &paths.Output)}) {
    if (path->empty()) continue;
    TResult<std::string> system = SystemPath(run.Platform, *path);
    if (!system) return system.Why();
    *name = std::move(*system);
  }
  return "";
}

// Opens the script: standard input, or its file; or why it can't be read.
TResult<std::unique_ptr<TInputFile>> OpenScript(const TRun& run, bool fromInput, const TScriptPaths& paths) {
  if (fromInput) return ReadStandardInput(run.In);
  // A device or a pipe could be read for ever, and a folder not at all; a link to a file is read.
  const TEntryKind kind = run.Platform.EntryKind(paths.File, true);
  if (kind == TEntryKind::Other) return TFailure{paths.Shown + ": is not a regular file"};
  std::unique_ptr<TInputFile> script = kind == TEntryKind::Missing ? nullptr : run.Platform.OpenForReading(paths.File);
  if (script == nullptr)
    return TFailure{paths.Shown + ": can't be read: " + std::strerror(kind == TEntryKind::Missing ? ENOENT : errno)};
  return script;
}

// With -o, puts the batch or the about text of an accepted script in place of the file. Returns
// the exit status.
int WriteOutputFile(const TRun& run, const TScriptPaths& paths, TPartialFile& partial, const TCheckFindings& found,
                    int status) {
  if (status == 0 && run.Options.Mode == TCheckOptions::TMode::About) partial.File->Write(found.Result.AboutText);
  return ReplaceOutput(run.Platform, partial, paths.Output, run.Options.Output, status, run.Err, run.Options.Program);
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

// Reads all of script; false on a read error.
bool ReadScriptBytes(TInputFile& script, std::string& bytes) {
  char buffer[1 << 16];
  std::size_t got = 0;
  do {
    if (!script.Read(buffer, sizeof buffer, got)) return false;
    bytes.append(buffer, got);
  } while (got != 0);
  return true;
}

// How many of found's diagnostics are of severity, shown or not: "2 errors".
std::string Counted(const TCheckFindings& found, TSeverity severity) {
  std::size_t count = 0;
  for (const TDiagnostic& d : found.Diagnostics) count += d.Severity == severity;
  for (const auto& [code, omitted] : found.OmittedByCode)
    count += FindDiagnosticCode(code)->Severity == severity ? omitted : 0;
  const std::string name = SeverityName(severity);
  return std::to_string(count) + " " + name + (count == 1 ? "" : "s");
}

// --fix and --diff: the script with its certain fixes written in place of the file, or printed as
// a diff on standard output; the form gets the diagnostics that the fixed script still has, which
// are the original's less the fixed ones. Returns the exit status: with --fix that of the fixed
// script, with --diff that of the script as it is.
int FixScript(const TRun& run, const TScriptPaths& paths, std::unique_ptr<TInputFile> script) {
  const TCheckOptions& options = run.Options;
  const bool rewrite = options.Mode == TCheckOptions::TMode::Fix;
  // The file is replaced by a new one, as -o's is: never through a link or over something else.
  if (rewrite && run.Platform.EntryKind(paths.File, false) != TEntryKind::RegularFile)
    return Unchecked(run, paths.Shown, paths.Shown + ": is not a regular file (a link, a folder or a device): --fix "
                                                     "writes over none of those");
  std::string bytes;
  if (!ReadScriptBytes(*script, bytes)) return Unchecked(run, paths.Shown, paths.Shown + ": read error");
  script.reset();  // Windows replaces no file that is open
  std::vector<TLineFix> fixes;
  TStringInputFile original(bytes);
  const TCheckFindings before = CheckScript(run.Platform, original, paths.File, paths.Data, paths.ShownData,
                                            run.InstallDir, nullptr, options.Disabled, &fixes);
  const TFixedScript fixed = ApplyFixes(bytes, fixes, run.Platform);
  TStringInputFile after(fixed.Bytes);
  const TCheckFindings left = CheckScript(run.Platform, after, paths.File, paths.Data, paths.ShownData, run.InstallDir,
                                          nullptr, options.Disabled);
  const std::string diff = rewrite ? "" : UnifiedDiff(paths.Shown, bytes, fixed.Bytes, fixed.Lines);
  if (const int unsafe = FirstUnsafeLine(diff); unsafe != 0) {
    run.Form.Checked(run.Platform, paths.Shown, before, original);
    Say(run.Platform, run.Err, options.Program + ": " + paths.Shown + ": line " + std::to_string(unsafe) +
                                   " of the diff holds a control character or what a CI log takes for a workflow "
                                   "command: the diff is not printed; --fix writes the fixes");
    return 2;
  }
  if (rewrite && !fixed.Lines.empty()) {
    TResult<TPartialFile> made = CreatePartial(run.Platform, paths.File, paths.Shown);
    if (!made) return Unchecked(run, paths.Shown, made.Why());
    TPartialFile& partial = *made;
    partial.File->Write(fixed.Bytes);
    if (ReplaceOutput(run.Platform, partial, paths.File, paths.Shown, 0, run.Err, options.Program) != 0) {
      run.Form.Unchecked(run.Platform, paths.Shown, paths.Shown + ": can't be written");
      return 2;
    }
  }
  run.Form.Checked(run.Platform, paths.Shown, left, after);
  if (std::fwrite(diff.data(), 1, diff.size(), run.Out) != diff.size() || std::fflush(run.Out) != 0) return 2;
  const std::size_t count = fixed.Lines.size();
  Say(run.Platform, run.Err, options.Program + ": " + paths.Shown + ": " +
                                 (count == 0 ? std::string("nothing to fix")
                                             : (rewrite ? "fixed " : "the diff fixes ") + std::to_string(count) +
                                                   (count == 1 ? " line" : " lines")) +
                                 "; left to fix by hand: " + Counted(left, TSeverity::Error) + " and " +
                                 Counted(left, TSeverity::Warning));
  const TCheckFindings& judged = rewrite ? left : before;
  return !judged.Accepted || (options.Strict && judged.Warned) ? 1 : 0;
}

// The folder of path, "." for none.
std::string FolderOf(const std::string& path) {
  const std::size_t separator = path.find_last_of("/\\");
  if (separator == std::string::npos) return ".";
  return separator == 0 ? path.substr(0, 1) : path.substr(0, separator);
}

// Reads into options the settings file of the script at paths (standard input's is in the
// working folder, unless --stdin-name places it), and sets shown to its name. "" or what is wrong
// with it.
std::string ReadSettings(const TRun& run, const TScriptPaths& paths, TCheckOptions& options, std::string& shown) {
  if (options.NoRc) return "";
  TSettingsFile file;
  if (!options.RcFile.empty()) {
    file.Shown = options.RcFile;
    TResult<std::string> path = SystemPath(run.Platform, options.RcFile);
    if (!path) return path.Why();
    file.Path = std::move(*path);
  } else {
    const bool placed = !paths.File.empty();
    file = FindSettingsFile(run.Platform, placed ? FolderOf(paths.File) : ".", placed ? FolderOf(paths.Shown) : ".");
    if (file.Path.empty()) return "";
  }
  shown = file.Shown;
  return ApplySettingsFile(run.Platform, file, options);
}

// Checks the script at paths with the run's options, as RunScript says.
int RunPlaced(const TRun& run, bool fromInput, const TScriptPaths& paths) {
  const TCheckOptions& options = run.Options;
  TResult<std::unique_ptr<TInputFile>> opened = OpenScript(run, fromInput, paths);
  if (!opened) return Unchecked(run, paths.Shown, opened.Why());
  std::unique_ptr<TInputFile> script = std::move(*opened);
  if (options.Mode == TCheckOptions::TMode::Fix || options.Mode == TCheckOptions::TMode::Diff)
    return FixScript(run, paths, std::move(script));
  if (!paths.Output.empty() && !CheckOutput(run.Platform, run.Err, options.Program, options.Output, paths.Output, paths.File))
    return 2;

  // With -o the check writes the batch or the about text into a file beside the one asked for,
  // which replaces it only when the script is accepted and all was written. Without it the check
  // writes nothing: it only finds the commands that the installer could not write.
  TPartialFile partial;
  if (!paths.Output.empty()) {
    TResult<TPartialFile> made = CreatePartial(run.Platform, paths.Output, options.Output);
    if (!made) {
      Say(run.Platform, run.Err, options.Program + ": " + made.Why());
      return 2;
    }
    partial = std::move(*made);
  }
  // A batch for standard output is looked through as it is made: it is printed only when a CI log
  // takes no line of it for a workflow command.
  TCommandFinder finder;
  TOutputFile* batchFile = options.Mode != TCheckOptions::TMode::Batch ? nullptr
                           : partial.File != nullptr                  ? static_cast<TOutputFile*>(partial.File.get())
                                                                      : &finder;
  const TCheckFindings found = CheckScript(run.Platform, *script, paths.File, paths.Data, paths.ShownData,
                                           run.InstallDir, batchFile, options.Disabled);
  const bool outputLost = partial.File != nullptr && partial.File->Failed;
  if (found.Result.Outcome == TScriptOutcome::ReadFailed || outputLost) {
    // A failed run leaves FILE as it was, and nothing beside it.
    if (partial.File != nullptr)
      ReplaceOutput(run.Platform, partial, paths.Output, options.Output, 2, run.Err, options.Program);
    return Unchecked(run, paths.Shown, outputLost ? options.Output + ": can't be written" : paths.Shown + ": read error");
  }
  run.Form.Checked(run.Platform, paths.Shown, found, *script);
  const int status = !found.Accepted || (options.Strict && found.Warned) ? 1 : 0;
  if (partial.File != nullptr) return WriteOutputFile(run, paths, partial, found, status);
  if (status != 0) return status;
  return PrintResult(run, paths, *script, finder, found);
}

// Checks the script that the command line names shownFile ("-" for standard input) with the
// options of the command line over those of its settings file, hands the form what it found and,
// with --batch or --about, writes the installer's result. Returns the exit status.
int RunScript(const TRun& run, const std::string& shownFile) {
  TScriptPaths paths;
  TCheckOptions options = run.Options;
  std::string settings;
  std::string error = PlaceScript(run, shownFile, paths);
  if (error.empty()) error = ReadSettings(run, paths, options, settings);
  if (!error.empty()) return Unchecked(run, paths.Shown, error);
  if (options.AnsiCodePage == run.Options.AnsiCodePage && options.OemCodePage == run.Options.OemCodePage)
    return RunPlaced({options, run.Platform, run.InstallDir, run.In, run.Out, run.Err, run.Form}, shownFile == "-", paths);
  // A settings file that names other code pages has its script read in them.
  TResult<std::unique_ptr<TCheckerPlatform>> made = CreateCheckerPlatform(options);
  if (!made) return Unchecked(run, paths.Shown, settings + ": " + made.Why());
  TCheckerPlatform& platform = **made;
  TRun own{options, platform, "", run.In, run.Out, run.Err, run.Form};
  TResult<std::string> installDir = JudgeInstallDir(platform, options.InstallDir);
  if (!installDir) return Unchecked(run, paths.Shown, installDir.Why());
  own.InstallDir = std::move(*installDir);
  return RunPlaced(own, shownFile == "-", paths);
}

// What the command line names: a script to check, or why a folder of --recursive gives none.
struct TNamedScript {
  std::string File;
  std::string Error;
};

// The scripts that the command line names; with --recursive, each folder stands for the scripts of
// the packages below it, named with the folder's path before them ("." for none).
std::vector<TNamedScript> NamedScripts(const TCheckOptions& options, TCheckerPlatform& platform) {
  std::vector<TNamedScript> named;
  for (const std::string& file : options.Files) {
    const TResult<std::string> folder =
        !options.Recursive || file.empty() || file == "-" ? TFailure{} : SystemPath(platform, file);
    if (!folder || !platform.FolderExists(*folder)) {
      named.push_back({file, ""});
      continue;
    }
    const std::vector<std::string> scripts = FindPackageScripts(platform, *folder);
    if (scripts.empty()) named.push_back({file, file + ": no folder below it holds a setup.ini: it holds no package"});
    const bool separated = file.back() == '/' || file.back() == '\\';
    for (const std::string& script : scripts)
      named.push_back({file == "." ? script : file + (separated ? "" : "/") + script, ""});
  }
  return named;
}

}  // namespace

int RunCheck(const TCheckOptions& options, TCheckerPlatform& platform, std::FILE* in, std::FILE* out, std::FILE* err) {
  const std::vector<TNamedScript> scripts = NamedScripts(options, platform);
  const std::unique_ptr<TOutputForm> form = options.Format->Make({out, err, options.Program, scripts.size() > 1,
                                                                      options.Color == TCheckOptions::TColor::Always});
  TRun run{options, platform, "", in, out, err, *form};
  TResult<std::string> installDir = JudgeInstallDir(platform, options.InstallDir);
  if (!installDir) {
    Say(platform, err, options.Program + ": " + installDir.Why());
    form->RunError(installDir.Why());
    return 2;
  }
  run.InstallDir = std::move(*installDir);
  // Each script is checked on its own, with its own share of diagnostics; the worst result counts:
  // a usage or I/O error over a refusal over an accepted script.
  int status = 0;
  for (const TNamedScript& script : scripts)
    status = std::max(status, script.Error.empty() ? RunScript(run, script.File) : Unchecked(run, script.File, script.Error));
  return form->End() ? status : 2;
}
