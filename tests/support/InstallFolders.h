// Game folders as the registry or setupcheck --install-dir gives them, in UTF-8, with what the
// installer does with each: the installer's tests and the checker's run the one table.
#pragma once

#include <string>
#include <vector>

#include "ScriptNames.h"

struct TInstallFolderCase {
  const char* Name;
  std::string Folder;
  TInstallFolderVerdict Verdict;
  std::string Rebuild;  // Accepted: the command line that rebuilds main.big, as setup.bat holds it
};

inline const std::vector<TInstallFolderCase> InstallFolderCases = {
    {"a plain folder", "C:\\Games\\Corvath 2005\\", TInstallFolderVerdict::Accepted,
     "impbig /r \"C:\\Games\\Corvath 2005\\main.big\""},
    {"a folder without its final backslash", "C:\\Games\\Corvath 2005", TInstallFolderVerdict::Accepted,
     "impbig /r \"C:\\Games\\Corvath 2005\\main.big\""},
    {"a letter of both code pages", "C:\\Spiele\\Fu\xC3\x9F" "ball 2005\\", TInstallFolderVerdict::Accepted,
     "impbig /r \"C:\\Spiele\\Fu\xE1" "ball 2005\\main.big\""},
    {"a quote and an ampersand", "C:\\G\" & calc & \"\\", TInstallFolderVerdict::GameNotFound, ""},
    {"a control character", "C:\\G\x01\\", TInstallFolderVerdict::GameNotFound, ""},
    // Read through the ANSI code page, the Omega would come back as an O: another folder.
    {"a letter the ANSI code page lacks", "C:\\Games\\\xCE\xA9mega\\", TInstallFolderVerdict::BatchUnwritable, ""},
};
