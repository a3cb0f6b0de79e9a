// The installer's texts as the tests expect them, written out once, independently of the
// installer, and the package that the suites set up: a folder with impbig.exe and setup.ini, and
// the game's key in the platform's registry.
#pragma once

#include <string>
#include <vector>

#include "TTestPlatform.h"
#include "TestFolder.h"

inline const char GameKey[] = "SOFTWARE\\EA SPORTS\\CORVATH 2005";

// What every run prints first, as the host platform logs it.
inline const std::vector<std::string> Banner = {
    "print Corvath 2005 Patch Installer\n\n", "print Please wait working...\n\n", "print Corvath 2005 Patch Installer\n",
    "print Version 1.0\n", "print Get the latest version at:\n", "print www.corvath-portal.example\n", "flush"};

// The log of a run: the banner, then rest.
inline std::vector<std::string> WithBanner(const std::vector<std::string>& rest) {
  std::vector<std::string> log = Banner;
  log.insert(log.end(), rest.begin(), rest.end());
  return log;
}

// What a run logs of its batch: made anew under a name that nothing runs and held while it is
// written, then put in place under its own name or withdrawn.
inline const std::vector<std::string> BatchStaged = {"remove setup.bat", "remove setup.bat.partial",
                                                     "create setup.bat.partial"};
inline const std::string BatchPutInPlace = "rename setup.bat.partial setup.bat";
inline const std::string BatchWithdrawn = "withdraw setup.bat.partial";

// The typical package's script: every section, two files inserted and one compressed.
inline const std::string TypicalScript =
    "[SPLASH]\nMy mod\n\n[UPDATE]\narchives\\main.big\n\n[INSERT]\nhud.dat\nmenu.dat\n\n[INSERTCOM]\ntex.dat\n\n"
    "[REBUILD]\n\n[INFO]\nMy mod 1.0\n";
// The files of its data folder.
inline const std::vector<std::string> TypicalDataFiles = {"hud.dat", "menu.dat", "tex.dat"};

// A script whose commands act on count game files of length bytes each, "[UPDATE]", the target and
// "[REBUILD]" for each, so that the rebuild of game file n is at line 3n; then more, a script's lines.
inline std::string GameFilesScript(int count, std::size_t length, const std::string& more = "") {
  std::string script;
  for (int n = 0; n < count; ++n) {
    const std::string number = std::to_string(n);
    script += "[UPDATE]\n" + std::string(length - number.size(), 't') + number + "\n[REBUILD]\n";
  }
  return script + more;
}

// The boxes as the host platform logs them.
namespace Box {
inline const std::string GameNotFound =
    "box error Game not found: Corvath 2005 not found.\nPlease install the game first and then run again this installer.";
inline const std::string ImpbigNotFound =
    "box error Critical Error: impbig.exe not found.\n"
    "Please make sure that the file impbig.exe is in the same folder with the installer.";
inline const std::string ScriptNotFound = "box error Critical Error: setup.ini file not found.\nInstallation can't continue.";
inline const std::string ScriptUnreadable =
    "box error Critical Error: setup.ini file can't be read.\nInstallation can't continue.";
inline const std::string BatchUnwritable =
    "box error Critical Error: setup.bat can't be written.\nInstallation can't continue.";
inline const std::string CantStart = "box error Critical Error: setup.bat can't be started.\nInstallation can't continue.";
inline const std::string CantContinue = "box error Critical Error: The installation can't continue.";
inline const std::string DefaultAbout =
    "box information About this MOD.: This installation created using\nCorvath 2005 Patch Installer.\n"
    "For more info visit Corvath Portal.\nwww.corvath-portal.example";
inline std::string Shadowed(const std::string& tool) {
  return "box error Critical Error: " + tool + " would run in place of impbig.exe.\nDelete " + tool +
         ", or unpack the package again into an empty folder.";
}
inline std::string MissingDataFile(const std::string& name) {
  return "box error Critical Error: data\\" + name +
         " is missing from this package.\nUnpack the package again into an empty folder, or get a complete copy from "
         "its author.";
}
inline std::string GameFileUnchangeable(const std::string& path) {
  return "box error Critical Error: " + path +
         " can't be changed.\nCheck that the game's folder is on a drive that may be written and that no program "
         "protects it, then run this installer again.";
}
inline std::string GameFileIsFolder(const std::string& path) {
  return "box error Critical Error: " + path + " is a folder, not a game file.\nAsk the package's author for a "
         "corrected package.";
}
inline std::string GameFileReadOnly(const std::string& path) {
  return "box error Critical Error: " + path +
         " is read-only.\nClear Read-only in the file's Properties, then run this installer again.";
}
inline std::string GameFileInUse(const std::string& path) {
  return "box error Critical Error: " + path + " is in use by another program.\n"
         "Close Corvath 2005 and run this installer again.";
}
inline const std::string ScriptError = "box error Critical Error: Error in setup.ini file.";
inline std::string PossibleLine(int line) { return "box warning Line number: Possible line :" + std::to_string(line); }
inline std::string About(const std::string& text) { return "box information About this MOD.: " + text; }
}  // namespace Box

// Sets the game's key in platform's registry: its installation folder and its folder name.
inline void SetGame(TTestPlatform& platform, TRegistryValue installDir,
                    TRegistryValue folder = {TValueType::String, "Corvath 2005"}) {
  platform.Registry[GameKey] = {{"Install Dir", installDir}, {"Folder", folder}};
}

// Puts a package of script into folder, with dataFiles in its data folder and the game in installDir.
inline void SetUpPackage(const TTestFolder& folder, TTestPlatform& platform, const std::string& script,
                         const std::string& installDir = "C:\\G\\", const std::vector<std::string>& dataFiles = {}) {
  folder.Write("impbig.exe", "");
  folder.Write("setup.ini", script);
  for (const std::string& name : dataFiles) folder.Write("data/" + name, name);
  SetGame(platform, {TValueType::String, installDir});
}
