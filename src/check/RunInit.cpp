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
#include "ScriptNames.h"
#include "TBatchWriter.h"
#include "TDiagnosticList.h"
#include "TScriptCheck.h"
#include "TStringFiles.h"

int RunInit(const TCheckOptions& options, TPlatform& platform, std::FILE* out, std::FILE* err) {
  // The script's files are in data beside it, as the check looks for them.
  const std::string shownData = !options.DataFolder.empty() ? options.DataFolder
                                : options.Output.empty()    ? "data"
                                                            : Beside(options.Output, "data");
  std::string data, output, gameFile;
  for (const auto& [path, name] : {std::pair(&shownData, &data), std::pair(&options.Output, &output)}) {
    if (path->empty()) continue;
    if (const std::string error = ToSystemPath(platform, *path, *name); !error.empty()) {
      Say(platform, err, options.Program + ": " + error);
      return 2;
    }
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
  // The script passes --strict, or is not written: the check finds what no name shows alone (a
  // game file such as 'file=x', a tool beside the script), and in the data folder the files that
  // differ only in case. The names came from that folder: the script is checked without looking
  // each of them up again, which would double the time.
  const std::string scriptPath = output.empty() ? "setup.ini" : output;
  TStringInputFile written(made.Text);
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
  if (output.empty()) {
    if (std::fwrite(made.Text.data(), 1, made.Text.size(), out) == made.Text.size() && std::fflush(out) == 0) return 0;
    Say(platform, err, options.Program + ": the script can't be written to standard output");
    return 2;
  }
  const std::unique_ptr<TOutputFile> file = platform.CreateNewFile(output);
  if (file == nullptr) {
    Say(platform, err, options.Program + ": " + options.Output + ": exists or can't be made; --init never writes over a file");
    return 2;
  }
  if (file->Write(made.Text) && file->Close()) return 0;
  file->Close();
  platform.RemoveFile(output);
  Say(platform, err, options.Program + ": " + options.Output + ": can't be written");
  return 2;
}
