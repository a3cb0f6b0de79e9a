// What the installer checks once the translation is accepted, before it launches the batch: that
// the package holds every file that the batch inserts, and that each game file it changes can
// be changed now. The checks learn the commands as they pass from the reader to the writer.
#pragma once

#include <string>

#include "TGameFiles.h"
#include "TBatchWriter.h"
#include "TPlatform.h"

class TInstallChecks : public TBatchObserver {
 public:
  // installDir: the game's installation folder, as the registry gave it.
  TInstallChecks(TPlatform& platform, std::string installDir);

  // Refuses, as a script error, a command on a game file past the bound of TGameFiles.
  TActionResult Admit(const TScriptAction& action) override;
  void Written(const TScriptAction& action) override;

  // The text of the box that stops the installation, or "" when the package can install whole:
  // the first inserted file, in script order, that data\ lacks; else the first game file, in the
  // order of their first commands, that can't be changed now.
  std::string Refusal();

 private:
  std::string CheckGameFile(const std::string& path);

  TPlatform& Platform;
  std::string InstallDir;
  std::string MissingFile;  // the first insert's name that data\ lacks, as the script writes it
  TGameFiles GameFiles;
};
