#include "Umv_2005setup.h"

#include "Maker.h"

const std::string GameKeyPath = "\\SOFTWARE\\EA SPORTS\\CORVATH 2005";

std::unique_ptr<TMVcorvath2005> Installer;

int RunSetup(TPlatform& platform) {
  Installer = std::make_unique<TMVcorvath2005>(platform);
  platform.Print("Corvath 2005 Patch Installer\n\n");
  platform.Print("Please wait working...\n\n");
  platform.Print("Corvath 2005 Patch Installer\n");
  platform.Print("Version 1.0\n");
  platform.Print("Get the latest version at:\n");
  platform.Print(std::string(MakerWebAddress) + "\n");
  // Shown before the first box even when standard output is a pipe or a file.
  platform.FlushOutput();
  if (Installer->Install()) return 0;
  platform.ShowBox(TBoxKind::Error, "The installation can't continue.", "Critical Error");
  return 1;
}
