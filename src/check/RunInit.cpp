#include "RunInit.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Arguments.h"
#include "CheckerPlatform.h"
#include "CheckScript.h"
#include "Escaped.h"
#include "InitScript.h"
#include "OutputFiles.h"
#include "ScriptNames.h"
#include "TBatchWriter.h"
#include "TDiagnosticList.h"
#include "TScriptCheck.h"

int RunInit(const TCheckOptions& options, TCheckerPlatform& platform, std::FILE* out, std::FILE* err) {
  // The script's files are in data beside it, as the check looks for them.
  const std::string shownData = !options.DataFolder.empty() ? options.DataFolder
                                : options.Output.empty()    ? "data"
                                                            : Beside(options.Output, "data");
  std::string data, output, gameFile;
  for (const auto& [path, name] : {std::pair(&shownData, &data), std::pair(&options.Output, &output)}) {
    if (path->empty()) continue;
    TResult<std::string> system = SystemPath(platform, *path);
    if (!system) {
      Say(platform, err, options.Program + ": " + system.Why());
      return 2;
    }
    *name = std::move(*system);
  }
  if (!platform.FolderExists(data)) {
    Say(platform, err, options.Program + ": no data folder " + Quoted(shownData) +
                           ": name the folder of the package's files with --data DIR");
    return 2;
  }
  if (!ArgumentToAnsi(platform, options.GameFile, gameFile)) {
    Say(platform, err, options.Program + ": the game file: " +
                           ExplainLost(platform, options.GameFile) +
                           ": no script can name it");
    return 1;
  }
  const TInitScript made =
      MakeInitScript(platform, gameFile, platform.ListFiles(data), options.Compress);
  for (const std::string& error : made.Errors) Say(platform, err, options.Program + ": " + shownData + ": " + error);
  if (!made.Errors.empty()) return 1;
  // A pattern that matches nothing is most often one that the shell handed on with its quotes.
  bool unmatched = false;
  for (const std::string& pattern : made.Unmatched) {
    TFinding finding;
    finding.Text = pattern;
    finding.Folder = shownData;
    const TDiagnostic d = Shown(Diagnose(TCheckKind::UnmatchedCompress, 1, 1, finding));
    if (options.Disabled.Hides(d.Name)) continue;
    Say(platform, err, options.Program + ": " + SeverityName(d.Severity) + ": " + d.Text + " [" + d.Name + "]");
    unmatched = true;
  }
  if (unmatched) return 1;
  // The script passes --strict, or is not written: the check finds what no name shows alone (a
  // game file such as 'file=x', a tool beside the script), and in the data folder the files that
  // differ only in case. The names came from that folder: the script is checked without looking
  // each of them up again, which would double the time.
  const std::string scriptPath = output.empty() ? "setup.ini" : output;
  TInitScriptFile written(made);
  std::vector<TDiagnostic> found;
  TSuppressions suppressions = options.Disabled;
  TDiagnosticList clashes(suppressions);
  TScriptCheck(platform, data, shownData,
               [&](const TFoundDiagnostic& d) { clashes.Add(d); }, suppressions)
      .CheckCaseClashes();
  std::map<std::string, std::size_t> omitted;
  bool warned = false;
  clashes.Finish(found, omitted, warned);
  for (TDiagnostic& d : CheckScript(platform, written, scriptPath, "", shownData,
                                    DefaultInstallDir, nullptr, options.Disabled).Diagnostics)
    found.push_back(std::move(d));
  bool passes = true;
  for (const TDiagnostic& d : found) {
    if (d.Severity == TSeverity::Note) continue;
    Say(platform, err, options.Program + ": the script would not pass --strict: " + std::string(SeverityName(d.Severity)) +
                           ": " + d.Text + " [" + d.Name + "]");
    passes = false;
  }
  if (!passes) return 1;
  // Written piece by piece, as the check read it.
  written.Rewind();
  const auto copy = [&written](const auto& write) {
    char buffer[1 << 16];
    for (std::size_t got; written.Read(buffer, sizeof buffer, got) && got != 0;)
      if (!write(std::string_view(buffer, got))) return false;
    return true;
  };
  if (output.empty()) {
    if (copy([out](std::string_view bytes) { return std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size(); }) &&
        std::fflush(out) == 0)
      return 0;
    Say(platform, err, options.Program + ": the script can't be written to standard output");
    return 2;
  }
  // Written beside its place and put there whole, under a name that no entry has taken meanwhile.
  const std::string exists = options.Output + ": exists or can't be made; --init never writes over a file";
  if (platform.EntryKind(output, false) != TEntryKind::Missing) {
    Say(platform, err, options.Program + ": " + exists);
    return 2;
  }
  TResult<TPartialFile> partial = CreatePartial(platform, output, options.Output);
  if (!partial) {
    Say(platform, err, options.Program + ": " + partial.Why());
    return 2;
  }
  TWatchedFile& file = *partial->File;
  const bool whole = copy([&file](std::string_view bytes) { return file.Write(bytes); }) && file.Close();
  if (whole && platform.Move(partial->Name, output, false)) return 0;
  file.Close();
  platform.RemoveFile(partial->Name);
  Say(platform, err, options.Program + ": " + (whole ? exists : options.Output + ": can't be written"));
  return 2;
}
