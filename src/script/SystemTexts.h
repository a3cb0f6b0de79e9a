// The system's own texts, written once: the product's and the game's names, the maker's web
// address, the banner, every box of the installer with its caption, and setup.bat's header and
// trailer. The installer shows them, the batch writer writes them and the checker quotes them.
#pragma once

#include <string>
#include <string_view>

namespace Texts {

inline const std::string GameName = "Corvath 2005";
inline const std::string ProductName = GameName + " Patch Installer";
inline const std::string MakerWebAddress = "www.corvath-portal.example";

// What the installer prints on its console, one write each.
inline const std::string BannerWrites[] = {ProductName + "\n\n", "Please wait working...\n\n", ProductName + "\n",
                                           "Version 1.0\n", "Get the latest version at:\n", MakerWebAddress + "\n"};

// The about text shown when a package has no [INFO] section.
inline const std::string DefaultAbout = "This installation created using\n" + ProductName +
                                        ".\nFor more info visit Corvath Portal.\n" + MakerWebAddress;

// setup.bat's first and last lines, CR LF and all.
inline const std::string BatchHeader = "@ECHO OFF\r\ntitle " + ProductName + "\r\nECHO.\r\nECHO.\r\nECHO " +
                                       ProductName + ".\r\nECHO Working Please wait...\r\nECHO.\r\nECHO.\r\n";
inline const std::string BatchTrailer = "\r\nECHO.\r\nECHO.\r\nECHO Installer created with:\r\nECHO " + ProductName +
                                        ".\r\nECHO Visit Corvath Portal and download it free.\r\nECHO " +
                                        MakerWebAddress + "\r\nPAUSE\r\nDEL setup.bat\r\n";

// The captions.
inline const std::string GameNotFoundCaption = "Game not found";
inline const std::string CriticalErrorCaption = "Critical Error";
inline const std::string LineNumberCaption = "Line number";
inline const std::string AboutCaption = "About this MOD.";

// The box texts; a line feed starts a new line of the box.
inline const std::string CantContinueLine = "Installation can't continue.";
inline const std::string GameNotFound =
    GameName + " not found.\nPlease install the game first and then run again this installer.";
inline const std::string ImpbigNotFound =
    "impbig.exe not found.\nPlease make sure that the file impbig.exe is in the same folder with the installer.";
inline const std::string ScriptNotFound = "setup.ini file not found.\n" + CantContinueLine;
inline const std::string ScriptUnreadable = "setup.ini file can't be read.\n" + CantContinueLine;
inline const std::string BatchUnwritable = "setup.bat can't be written.\n" + CantContinueLine;
inline const std::string BatchUnstartable = "setup.bat can't be started.\n" + CantContinueLine;
inline const std::string ScriptError = "Error in setup.ini file.";
inline const std::string CantContinue = "The installation can't continue.";

inline std::string ShadowingTool(std::string_view tool) {
  const std::string name(tool);
  return name + " would run in place of impbig.exe.\nDelete " + name +
         ", or unpack the package again into an empty folder.";
}
inline std::string PossibleLine(int line) { return "Possible line :" + std::to_string(line); }
// name: as the script writes it.
inline std::string MissingDataFile(std::string_view name) {
  return "data\\" + std::string(name) +
         " is missing from this package.\nUnpack the package again into an empty folder, or get a complete copy "
         "from its author.";
}
// path: the game file, its folder included.
inline std::string GameFileUnchangeable(std::string_view path) {
  return std::string(path) +
         " can't be changed.\nCheck that the game's folder is on a drive that may be written and that no program "
         "protects it, then run this installer again.";
}
inline std::string GameFileIsFolder(std::string_view path) {
  return std::string(path) + " is a folder, not a game file.\nAsk the package's author for a corrected package.";
}
inline std::string GameFileReadOnly(std::string_view path) {
  return std::string(path) + " is read-only.\nClear Read-only in the file's Properties, then run this installer again.";
}
inline std::string GameFileInUse(std::string_view path) {
  return std::string(path) + " is in use by another program.\nClose " + GameName + " and run this installer again.";
}

// The first line of a box text, as a message that quotes the box gives it.
inline std::string_view FirstLine(std::string_view text) { return text.substr(0, text.find('\n')); }

}  // namespace Texts
