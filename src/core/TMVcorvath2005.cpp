#include "TMVcorvath2005.h"

#include "Maker.h"
#include "ScriptNames.h"
#include "ShadowingTool.h"
#include "TBatchWriter.h"
#include "TScriptReader.h"

namespace {

const char CriticalError[] = "Critical Error";
const char ScriptName[] = "setup.ini";
const char BatchName[] = "setup.bat";

// A string or expandable string value as text; a value of another type counts as missing.
std::string TextOf(const TRegistryValue& value) {
  return value.Type == TValueType::String || value.Type == TValueType::ExpandString ? value.Text : "";
}

}  // namespace

TMVcorvath2005::TMVcorvath2005(TPlatform& platform)
    : AboutText(DefaultAboutText), Platform(platform) {}

bool TMVcorvath2005::Install() { return LocateGame() && CheckPrerequisites() && TranslateScript(); }

bool TMVcorvath2005::LocateGame() {
  TRegistryValue installDir;
  {
    const std::unique_ptr<TRegistry> registry = Platform.CreateRegistry();
    // A key that can't be opened reads as one without values.
    registry->OpenKey(GameKeyPath);
    installDir = registry->ReadValue("Install Dir");
    GameFolder = TextOf(registry->ReadValue("Folder"));
  }
  InstallDir = TextOf(installDir);
  // A folder that the ANSI code page can't name is the game's all the same, but no batch can name
  // it: the translation fails.
  InstallFolderVerdict = JudgeInstallFolder(InstallDir, installDir.Exact);
  if (!GameFolder.empty() && InstallFolderVerdict != TInstallFolderVerdict::GameNotFound) return true;
  Platform.ShowBox(TBoxKind::Error,
                   "Corvath 2005 not found.\nPlease install the game first and then run again this installer.",
                   "Game not found");
  return false;
}

bool TMVcorvath2005::CheckPrerequisites() {
  if (!Platform.FileExists("impbig.exe")) {
    Platform.ShowBox(TBoxKind::Error,
                     "impbig.exe not found.\n"
                     "Please make sure that the file impbig.exe is in the same folder with the installer.",
                     CriticalError);
    return false;
  }
  if (const std::string tool = FindShadowingTool(Platform, "."); !tool.empty()) {
    Platform.ShowBox(TBoxKind::Error, tool + " would run in place of impbig.exe.\nInstallation can't continue.",
                     CriticalError);
    return false;
  }
  if (!Platform.FileExists(ScriptName)) {
    Platform.ShowBox(TBoxKind::Error, "setup.ini file not found.\nInstallation can't continue.", CriticalError);
    return false;
  }
  return true;
}

bool TMVcorvath2005::TranslateScript() {
  if (InstallFolderVerdict == TInstallFolderVerdict::BatchUnwritable) return ReportFailure(TScriptOutcome::ActionFailed, 0);
  std::unique_ptr<TInputFile> script = Platform.OpenForReading(ScriptName);
  if (script == nullptr) return ReportFailure(TScriptOutcome::ReadFailed, 0);
  // A setup.bat left from before would keep its own permissions if it were written over, and the
  // batch runs elevated: it is made anew, so that only administrators can change it while it runs.
  if (!Platform.RemoveFile(BatchName)) return ReportFailure(TScriptOutcome::ActionFailed, 0);
  const std::unique_ptr<TOutputFile> batch = Platform.CreateProtectedFile(BatchName);
  if (batch == nullptr) return ReportFailure(TScriptOutcome::ActionFailed, 0);

  TBatchWriter writer(*batch, Platform, InstallDir);
  const TScriptResult result = WriteBatch(*script, Platform, writer, AboutText);
  script.reset();
  if (result.Outcome != TScriptOutcome::Accepted) return DiscardBatch(*batch, result.Outcome, result.LineNumber);
  AboutText = result.AboutText;
  if (!Platform.OpenWithShell(BatchName)) {
    // Nothing runs it: it must not be left to be started by hand later.
    Platform.RemoveFile(BatchName);
    Platform.ShowBox(TBoxKind::Error, "setup.bat can't be started.\nInstallation can't continue.", CriticalError);
    return false;
  }
  Platform.ShowBox(TBoxKind::Information, AboutText, "About this MOD.");
  return true;
}

bool TMVcorvath2005::DiscardBatch(TOutputFile& batch, TScriptOutcome outcome, int lineNumber) {
  // No half-written batch may be left behind to be started by hand.
  batch.Close();
  Platform.RemoveFile(BatchName);
  return ReportFailure(outcome, lineNumber);
}

bool TMVcorvath2005::ReportFailure(TScriptOutcome outcome, int lineNumber) {
  switch (outcome) {
    case TScriptOutcome::ScriptError:
      Platform.ShowBox(TBoxKind::Error, "Error in setup.ini file.", CriticalError);
      Platform.ShowBox(TBoxKind::Warning, "Possible line :" + std::to_string(lineNumber), "Line number");
      break;
    case TScriptOutcome::ReadFailed:
      Platform.ShowBox(TBoxKind::Error, "setup.ini file can't be read.\nInstallation can't continue.", CriticalError);
      break;
    case TScriptOutcome::Accepted:
    case TScriptOutcome::ActionFailed:
      Platform.ShowBox(TBoxKind::Error, "setup.bat can't be written.\nInstallation can't continue.", CriticalError);
      break;
  }
  return false;
}
