// The installer record: the texts that the stages of a run fill and read, and the run itself.
#pragma once

#include <string>

#include "ScriptNames.h"
#include "TPlatform.h"
#include "TScriptReader.h"

// The game's registry key under HKEY_LOCAL_MACHINE; the installer's unit holds it.
extern const std::string GameKeyPath;

class TMVcorvath2005 {
 public:
  explicit TMVcorvath2005(TPlatform& platform);

  // Locates the game, checks the prerequisites, translates setup.ini into setup.bat, checks that the
  // package can install whole and launches it.
  // Returns false when a stage failed, after that stage has shown its boxes.
  bool Install();

  std::string AboutText;   // the text of the final about box
  std::string InstallDir;  // the game's installation folder, from the registry
  std::string GameFolder;  // the registry value "Folder"

 private:
  bool LocateGame();
  bool CheckPrerequisites();
  bool TranslateScript();
  // Shows the boxes for a translation that did not succeed; returns false.
  bool ReportFailure(TScriptOutcome outcome, int lineNumber);

  TPlatform& Platform;
  TInstallFolderVerdict InstallFolderVerdict = TInstallFolderVerdict::Accepted;
};
