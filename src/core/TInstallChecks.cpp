#include "TInstallChecks.h"

#include "PackageFiles.h"
#include "SystemTexts.h"

namespace {

// How long a file that another program holds is waited for: a virus scanner may hold a file for a moment.
constexpr int InUseWaitMilliseconds = 2000;
constexpr int InUseRetryMilliseconds = 100;

}  // namespace

TInstallChecks::TInstallChecks(TPlatform& platform, std::string installDir)
    : Platform(platform), InstallDir(std::move(installDir)) {}

TActionResult TInstallChecks::Admit(const TScriptAction& action) { return GameFiles.Admit(action); }

void TInstallChecks::Written(const TScriptAction& action) {
  if ((action.Kind == TActionKind::Insert || action.Kind == TActionKind::InsertCompressed) && MissingFile.empty() &&
      !HoldsDataFile(Platform, "data", action.Name))
    MissingFile = std::string(action.Name);
}

std::string TInstallChecks::Refusal() {
  if (!MissingFile.empty()) return Texts::MissingDataFile(MissingFile);
  for (const std::string& target : GameFiles.Targets())
    if (std::string refusal = CheckGameFile(GameFilePath(InstallDir, target)); !refusal.empty()) return refusal;
  return "";
}

std::string TInstallChecks::CheckGameFile(const std::string& path) {
  TChangeAccess access = Platform.ProbeChange(path);
  for (int waited = 0; access == TChangeAccess::InUse && waited < InUseWaitMilliseconds;
       waited += InUseRetryMilliseconds) {
    Platform.Pause(InUseRetryMilliseconds);
    access = Platform.ProbeChange(path);
  }
  switch (access) {
    case TChangeAccess::Missing:
    case TChangeAccess::Granted: return "";
    case TChangeAccess::ReadOnly: return Texts::GameFileReadOnly(path);
    case TChangeAccess::InUse: return Texts::GameFileInUse(path);
    case TChangeAccess::Folder: return Texts::GameFileIsFolder(path);
    case TChangeAccess::Refused: break;
  }
  return Texts::GameFileUnchangeable(path);
}
