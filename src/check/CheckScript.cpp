#include "CheckScript.h"

#include "Arguments.h"
#include "ShadowingTool.h"
#include "SystemTexts.h"
#include "TBatchWriter.h"
#include "TDiagnosticList.h"

TCheckFindings CheckScript(TCheckerPlatform& platform, TInputFile& script, const std::string& scriptPath,
                           const std::string& dataFolder, const std::string& shownData,
                           const std::string& installDir, TOutputFile* batchFile, TSuppressions suppressions,
                           std::vector<TLineFix>* fixes) {
  TCheckFindings found;
  TDiagnosticList diagnostics(suppressions);
  const auto report = [&](const TFoundDiagnostic& d) {
    if (fixes != nullptr && d.Fix.Line != 0 && (fixes->empty() || fixes->back().Line < d.Fix.Line))
      fixes->push_back(d.Fix);
    diagnostics.Add(d);
  };
  TBatchWriter writer = batchFile != nullptr ? TBatchWriter(*batchFile, platform, installDir)
                                             : TBatchWriter(platform, installDir);
  TScriptCheck check(platform, dataFolder, shownData, report, suppressions);
  check.CheckCaseClashes();
  found.Result = WriteBatch(script, platform, writer, check, Texts::DefaultAbout);
  if (found.Result.Outcome == TScriptOutcome::Accepted) check.Finish();
  // A missing folder is an error at the first insert; a script that inserts nothing needs none.
  if (dataFolder.empty() || (!check.Inserts() && !platform.FolderExists(dataFolder))) {
    TFinding missing;
    missing.Folder = dataFolder.empty() ? "" : shownData;
    report(Diagnose(TCheckKind::NoDataFolder, 1, 1, missing));
  }
  // The package folder is the script's: the installer stops before it reads the script.
  // The player's PATHEXT is not the author's: every extension that a cmd tries by default counts.
  const std::string tool = FindShadowingTool(platform, Beside(scriptPath, "."), "");
  if (!tool.empty()) {
    TFinding shadowing;
    shadowing.Text = platform.AnsiToUtf8(tool);
    report(Diagnose(TCheckKind::ShadowingTool, 1, 1, shadowing));
  }
  diagnostics.Finish(found.Diagnostics, found.OmittedByCode, found.Warned);
  for (const auto& [code, count] : found.OmittedByCode) found.Omitted += count;
  found.Accepted = found.Result.Outcome == TScriptOutcome::Accepted && tool.empty() && !check.LacksDataFiles();
  return found;
}
