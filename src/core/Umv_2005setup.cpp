#include "Umv_2005setup.h"

#include "SystemTexts.h"

const std::string GameKeyPath = "\\SOFTWARE\\EA SPORTS\\CORVATH 2005";

std::unique_ptr<TMVcorvath2005> Installer;

int RunSetup(TPlatform& platform) {
  Installer = std::make_unique<TMVcorvath2005>(platform);
  for (const std::string& write : Texts::BannerWrites) platform.Print(write);
  // Shown before the first box even when standard output is a pipe or a file.
  platform.FlushOutput();
  if (Installer->Install()) return 0;
  platform.ShowBox(TBoxKind::Error, Texts::CantContinue, Texts::CriticalErrorCaption);
  return 1;
}
