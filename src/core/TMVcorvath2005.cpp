#include "TMVcorvath2005.h"

#include "ScriptNames.h"
#include "ShadowingTool.h"
#include "SystemTexts.h"
#include "TBatchWriter.h"
#include "TInstallChecks.h"
#include "TScriptReader.h"

namespace {

const std::string& CriticalError = Texts::CriticalErrorCaption;
const char ScriptName[] = "setup.ini";
const char BatchName[] = "setup.bat";
// The name the batch is made under: nothing runs a file of it, should one ever be left.
const char StagedBatchName[] = "setup.bat.partial";

// A string or expandable string value as text; a value of another type counts as missing.
std::string TextOf(const TRegistryValue& value) {
  return value.Type == TValueType::String || value.Type == TValueType::ExpandString ? value.Text : "";
}

}  // namespace

TMVcorvath2005::TMVcorvath2005(TPlatform& platform)
    : AboutText(Texts::DefaultAbout), Platform(platform) {}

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
  Platform.ShowBox(TBoxKind::Error, Texts::GameNotFound, Texts::GameNotFoundCaption);
  return false;
}

bool TMVcorvath2005::CheckPrerequisites() {
  if (!Platform.FileExists("impbig.exe")) {
    Platform.ShowBox(TBoxKind::Error, Texts::ImpbigNotFound, CriticalError);
    return false;
  }
  if (const std::string tool = FindShadowingTool(Platform, ".", Platform.EnvironmentValue("PATHEXT")); !tool.empty()) {
    Platform.ShowBox(TBoxKind::Error, Texts::ShadowingTool(tool), CriticalError);
    return false;
  }
  if (!Platform.FileExists(ScriptName)) {
    Platform.ShowBox(TBoxKind::Error, Texts::ScriptNotFound, CriticalError);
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
  // One that a run cut short left half made goes the same way.
  if (!Platform.RemoveFile(BatchName) || !Platform.RemoveFile(StagedBatchName))
    return ReportFailure(TScriptOutcome::ActionFailed, 0);
  // Held with no sharing until it is whole and checked: no program can start or keep it before.
  const std::unique_ptr<TStagedFile> batch = Platform.CreateStagedFile(StagedBatchName);
  if (batch == nullptr) return ReportFailure(TScriptOutcome::ActionFailed, 0);

  TBatchWriter writer(*batch, Platform, InstallDir);
  TInstallChecks checks(Platform, InstallDir);
  const TScriptResult result = WriteBatch(*script, Platform, writer, checks, AboutText);
  script.reset();
  if (result.Outcome != TScriptOutcome::Accepted) {
    batch->Withdraw();
    return ReportFailure(result.Outcome, result.LineNumber);
  }
  AboutText = result.AboutText;
  // A package that can't install whole changes nothing.
  if (const std::string refusal = checks.Refusal(); !refusal.empty()) {
    batch->Withdraw();
    Platform.ShowBox(TBoxKind::Error, refusal, CriticalError);
    return false;
  }
  if (!batch->PutInPlace(BatchName)) {
    batch->Withdraw();
    return ReportFailure(TScriptOutcome::ActionFailed, 0);
  }
  // Nothing runs it: it must not be left to be started by hand later.
  if (!Platform.OpenWithShell(BatchName)) {
    Platform.RemoveFile(BatchName);
    Platform.ShowBox(TBoxKind::Error, Texts::BatchUnstartable, CriticalError);
    return false;
  }
  Platform.ShowBox(TBoxKind::Information, AboutText, Texts::AboutCaption);
  return true;
}

bool TMVcorvath2005::ReportFailure(TScriptOutcome outcome, int lineNumber) {
  switch (outcome) {
    case TScriptOutcome::ScriptError:
      Platform.ShowBox(TBoxKind::Error, Texts::ScriptError, CriticalError);
      Platform.ShowBox(TBoxKind::Warning, Texts::PossibleLine(lineNumber), Texts::LineNumberCaption);
      break;
    case TScriptOutcome::ReadFailed:
      Platform.ShowBox(TBoxKind::Error, Texts::ScriptUnreadable, CriticalError);
      break;
    case TScriptOutcome::Accepted:
    case TScriptOutcome::ActionFailed:
      Platform.ShowBox(TBoxKind::Error, Texts::BatchUnwritable, CriticalError);
      break;
  }
  return false;
}
