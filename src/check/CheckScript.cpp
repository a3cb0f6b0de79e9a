/*
 * Checks one script by running it through the same WriteBatch that translates it, with a
 * TScriptCheck standing between the reader and the batch writer. Findings from the folder, the
 * script and the package's tools all go through report into one TDiagnosticList, which is closed
 * at the end to fill the result.
 */
#include "CheckScript.h"

#include "Arguments.h"
#include "ScriptNames.h"
#include "ShadowingTool.h"
#include "SystemTexts.h"
#include "TBatchWriter.h"
#include "TDiagnosticList.h"

TCheckFindings CheckScript(TPlatform& platform, TInputFile& script, const std::string& scriptPath,
                           std::string dataFolder, const std::string& shownData, int ansiCodePage,
                           const std::string& installDir, TOutputFile* batchFile, TSuppressions suppressions) {
  TCheckFindings found;
  TDiagnosticList diagnostics(suppressions);
  const auto report = [&](const TDiagnostic& d) { diagnostics.Add(d); };
  if (!platform.FolderExists(dataFolder)) {
    report({TSeverity::Note, 1, 1, "no data folder " + Quoted(shownData) + ": the inserted files are not checked",
             "no-data-folder"});
    // Must come before check is made, which is given the folder; the empty name goes with the note
    // that inserted files are not checked.
    dataFolder.clear();
  }
  // Without a batchFile the writer still judges the commands but writes nothing.
  TBatchWriter writer = batchFile != nullptr ? TBatchWriter(*batchFile, platform, installDir)
                                             : TBatchWriter(platform, installDir);
  TScriptCheck check(writer, platform, dataFolder, shownData, ansiCodePage, report, suppressions);
  check.CheckCaseClashes();
  found.Result = WriteBatch(script, platform, writer, check, Texts::DefaultAbout);
  if (found.Result.Outcome == TScriptOutcome::Accepted) check.Finish();
  // The package folder is the script's: the installer stops before it reads the script.
  // The player's PATHEXT is not the author's: every extension that a cmd tries by default counts.
  const std::string tool = FindShadowingTool(platform, Beside(scriptPath, "."), "");
  if (!tool.empty())
    report({TSeverity::Error, 1, 1,
            platform.AnsiToUtf8(Quoted(tool) + " beside the script would run in place of impbig.exe, since cmd tries "
                                               "the extensions of PATHEXT in turn (and, when it is not set, .BAT, "
                                               ".COM and .CMD before .EXE): the installer stops with \"" +
                                std::string(Texts::FirstLine(Texts::ShadowingTool(tool))) +
                                "\"; take it out of the package"),
            "shadowing-tool"});
  // Comes after the last report, so that the shadowing tool's error is among the diagnostics too.
  diagnostics.Finish(found.Diagnostics, found.OmittedByCode, found.Warned);
  for (const auto& [code, count] : found.OmittedByCode) found.Omitted += count;
  // A script that translates without refusal is still not accepted when a shadowing tool or a lack
  // of data files would stop the installer. Warnings play no part here; they are told apart
  // through Warned.
  found.Accepted = found.Result.Outcome == TScriptOutcome::Accepted && tool.empty() && !check.LacksDataFiles();
  return found;
}
