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
  if (!Platform.RemoveFile(BatchName)) return ReportFailure(TScriptOutcome::ActionFailed, 0);
  const std::unique_ptr<TOutputFile> batch = Platform.CreateProtectedFile(BatchName);
  if (batch == nullptr) return ReportFailure(TScriptOutcome::ActionFailed, 0);

  TBatchWriter writer(*batch, Platform, InstallDir);
  TInstallChecks checks(writer, Platform, InstallDir);
  const TScriptResult result = WriteBatch(*script, Platform, writer, checks, AboutText);
  script.reset();
  if (result.Outcome != TScriptOutcome::Accepted) return DiscardBatch(*batch, result.Outcome, result.LineNumber);
  AboutText = result.AboutText;
  // A package that can't install whole changes nothing.
  if (const std::string refusal = checks.Refusal(); !refusal.empty()) return Withdraw(refusal);
  // Nothing runs it: it must not be left to be started by hand later.
  if (!Platform.OpenWithShell(BatchName)) return Withdraw(Texts::BatchUnstartable);
  Platform.ShowBox(TBoxKind::Information, AboutText, Texts::AboutCaption);
  return true;
}

bool TMVcorvath2005::Withdraw(const std::string& text) {
  Platform.RemoveFile(BatchName);
  Platform.ShowBox(TBoxKind::Error, text, CriticalError);
  return false;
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
