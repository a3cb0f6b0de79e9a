// The data folder of a script and its files, found as Windows finds them, with the fix for the
// usual slips, and the names in it that would clash on Windows.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CheckRun.h"
#include "TestFolder.h"

namespace {

TEST(DataFolder, DataFolder) {
  TTestFolder folder;
  folder.Write("setup.ini", "[UPDATE]\nmain.big\n[INSERT]\na.dat\nsub\\b.dat\n[REBUILD]\n");
  EXPECT_EQ(Diagnostics(folder, Check(folder, {}).Err),
            "setup.ini:4:1: error: 'a.dat' is not in the data folder 'data': the package has no such folder, so the "
            "installer refuses it for every player; put the files it inserts in 'data' [missing-data-file]\n")
      << "once, at the first insert";
  folder.MakeFolder("data");
  folder.MakeFolder("data/sub");
  folder.Write("data/sub/b.dat", "");
  EXPECT_EQ(Diagnostics(folder, Check(folder, {}).Err),
            "setup.ini:4:1: error: 'a.dat' is not in the data folder 'data' [missing-data-file]\n");
  folder.MakeFolder("other");
  folder.Write("other/a.dat", "");
  folder.Write("other/sub", "");
  EXPECT_EQ(Diagnostics(folder, Check(folder, {"--data", folder.Path() + "/other"}).Err),
            "setup.ini:1:1: warning: the data folder 'other' holds 1 file that no command inserts ('sub'): the player "
            "never gets it; name it under [INSERT] or [INSERTCOM], or take it out of the package [unused-data-file]\n"
            "setup.ini:5:1: error: 'sub\\b.dat' is not in the data folder 'other' [missing-data-file]\n");
  // A link that leads nowhere is no file that impbig could read.
  std::filesystem::create_symlink("nowhere", folder.Path() + "/data/a.dat");
  EXPECT_EQ(Diagnostics(folder, Check(folder, {}).Err),
            "setup.ini:4:1: error: 'a.dat' is not in the data folder 'data' [missing-data-file]\n");
  // A script named with '\\' has its data folder beside it, as on Windows.
  folder.Write("mymod/setup.ini", "[UPDATE]\nmain.big\n[INSERT]\na.dat\n[REBUILD]\n");
  folder.MakeFolder("mymod/data");
  EXPECT_EQ(Diagnostics(folder, Check(folder, {"mymod\\setup.ini"}).Err),
            "mymod\\setup.ini:4:1: error: 'a.dat' is not in the data folder 'mymod\\data' [missing-data-file]\n");
}

// On Linux the data files are found as Windows finds them: each part without regard to case, the
// script's ANSI names against file names in UTF-8 (or, when a name is no UTF-8, its bytes); in an
// ANSI script, a name whose bytes would read as UTF-8 too is ANSI all the same.
TEST(DataFolder, DataFilesAsWindowsFindsThem) {
  TTestFolder folder;
  folder.MakeFolder("data");
  folder.MakeFolder("data/Sub");
  folder.Write("data/hud.dat", "");
  folder.Write("data/Sub/Menu.DAT", "");
  folder.Write("data/M\xC3\xBCller.dat", "");   // Müller.dat, named in UTF-8
  folder.Write("data/Stra\xDF" "e.dat", "");     // Straße.dat, named in 1252 bytes
  folder.Write("data/tex.dat", "");
  folder.Write("data/TEX.dat", "");
  folder.Write("data/\xC3\x84rger.txt", "");  // Ärger.txt and ärger.txt, in UTF-8, named by no line
  folder.Write("data/\xC3\xA4rger.txt", "");
  folder.Write("data/\xC3\x84\xC2\xA3.dat", "");  // the name of line 13 in 1252, in UTF-8
  folder.Write("setup.ini", "[UPDATE]\nmain.big\n[INSERT]\nHUD.dat\nsub\\menu.dat\nSUB/MENU.dat\nm\xFCller.dat\n"
                            "M\xDCLLER.DAT\nstra\xDF" "e.dat\ntex.dat\nmissing.dat\nhud.dat\\x\n"
                            "\xC4\xA3.dat\n[REBUILD]\n");
  EXPECT_EQ(Diagnostics(folder, Check(folder, {}).Err),
            "setup.ini:1:1: warning: the data folder 'data' holds files that differ only in case ('TEX.dat', "
            "'tex.dat'): Windows holds only one of them, so the package is broken when unpacked there [case-clash]\n"
            "setup.ini:1:1: warning: the data folder 'data' holds files that differ only in case ('\xC3\x84rger.txt', "
            "'\xC3\xA4rger.txt'): Windows holds only one of them, so the package is broken when unpacked there "
            "[case-clash]\n"
            "setup.ini:1:1: warning: the data folder 'data' holds 3 files that no command inserts ('tex.dat', "
            "'\xC3\x84rger.txt', '\xC3\xA4rger.txt'): the player never gets them; name each under [INSERT] or "
            "[INSERTCOM], or take them out of the package [unused-data-file]\n"
            "setup.ini:11:1: error: 'missing.dat' is not in the data folder 'data' [missing-data-file]\n"
            "setup.ini:12:1: error: 'hud.dat\\x' is not in the data folder 'data' [missing-data-file]\n");
}

// A file that the data folder lacks gets the fix for the usual slips: a "data\\" prefix, a folder
// for its files, a file that is only in a subfolder, a comment begun with ';'.
TEST(DataFolder, MissingDataFileHints) {
  TTestFolder folder;
  folder.MakeFolder("data");
  folder.MakeFolder("data/ui");
  folder.MakeFolder("data/Textures");
  for (const char* file : {"menu.dat", "ui/Hud.dat", "Textures/b.fsh", "Textures/a.fsh"})
    folder.Write(std::string("data/") + file, "");
  folder.Write("setup.ini", "[UPDATE]\nmain.big\n[INSERT]\nDATA\\menu.dat\ntextures\nhud.dat\n;hud\nother.dat\n"
                            "data\\other.dat\n[REBUILD]\n");
  EXPECT_EQ(Diagnostics(folder, Check(folder, {}).Err),
            "setup.ini:1:1: warning: the data folder 'data' holds 4 files that no command inserts ('menu.dat', "
            "'Textures\\a.fsh', 'Textures\\b.fsh', ...): the player never gets them; name each under [INSERT] or "
            "[INSERTCOM], or take them out of the package [unused-data-file]\n"
            "setup.ini:4:1: error: 'DATA\\menu.dat' is not in the data folder 'data': names are relative to it, so "
            "did you mean 'menu.dat'? [missing-data-file]\n"
            "setup.ini:5:1: error: 'textures' is a folder of the data folder 'data': name each of its files, such "
            "as 'Textures\\a.fsh' [missing-data-file]\n"
            "setup.ini:6:1: error: 'hud.dat' is not in the data folder 'data': did you mean 'ui\\Hud.dat'? "
            "[missing-data-file]\n"
            "setup.ini:7:1: error: ';hud' is not in the data folder 'data': a comment starts with '#', not ';' "
            "[missing-data-file]\n"
            "setup.ini:8:1: error: 'other.dat' is not in the data folder 'data' [missing-data-file]\n"
            "setup.ini:9:1: error: 'data\\other.dat' is not in the data folder 'data' [missing-data-file]\n");
}

// A file is found through links as Linux follows them: on a path that goes round through links
// (through one that leads back to itself, or through more than 40 in one name) it is missing, and
// the message says why, naming the path as the script wrote it.
TEST(DataFolder, PathsThatGoRoundThroughLinks) {
  TTestFolder folder;
  folder.Write("data/hud.dat", "");
  std::filesystem::create_symlink(".", folder.Path() + "/data/a");
  std::filesystem::create_symlink("loop", folder.Path() + "/data/loop");
  std::string forty, fortyOne;
  for (int i = 0; i < 40; ++i) forty += "A\\";
  fortyOne = forty + "a\\";
  folder.Write("setup.ini", "[UPDATE]\nmain.big\n[INSERT]\n" + forty + "hud.dat\n" + fortyOne + "HUD.DAT\nloop\\hud.dat\n"
                            "a\\b.dat\n[REBUILD]\n");
  const std::string round = ": its path goes round through links, which the system stops following: name the file by "
                            "a path without them [missing-data-file]\n";
  EXPECT_EQ(Diagnostics(folder, Check(folder, {}).Err),
            "setup.ini:5:1: error: '" + fortyOne + "HUD.DAT' is not in the data folder 'data'" + round +
                "setup.ini:6:1: error: 'loop\\hud.dat' is not in the data folder 'data'" + round +
                "setup.ini:7:1: error: 'a\\b.dat' is not in the data folder 'data' [missing-data-file]\n");
}

// A file whose path is longer than the system takes in one name is found all the same; one that
// no command can name is refused for that.
TEST(DataFolder, FilesDeeperThanAPathCanName) {
  TTestFolder folder;
  const std::string outer(250, 'o'), part(200, 'p');
  std::vector<std::string> parts = {outer, "data"};
  std::string script = "[UPDATE]\nmain.big\n[INSERT]\n", name;
  for (const std::size_t depth : {20, 21}) {  // with the folders before: past PATH_MAX, 4,027 and 4,228 bytes
    while (parts.size() < depth + 2) {
      parts.push_back(part);
      name += part + "\\";
    }
    parts.push_back("hud.dat");
    folder.WriteDeep(parts);
    parts.pop_back();
    script += name + "HUD.DAT\n";
  }
  folder.Write("setup.ini", script + "[REBUILD]\n");
  EXPECT_EQ(Diagnostics(folder, Check(folder, {"--data", folder.Path() + "/" + outer + "/data"}).Err),
            "setup.ini:5:1: error: this line's command would be 8505 bytes long in setup.bat, and cmd reads at most "
            "8191 bytes of a line [command-too-long]\n");
}

// Each group of names that clash is reported once, with every name in it, folders too, and
// inside a subfolder; letters that differ in more than case (Omega and Zhe) are no clash.
TEST(DataFolder, SeveralNamesThatClash) {
  TTestFolder folder;
  folder.MakeFolder("data");
  for (const char* sub : {"data/Sub", "data/sub", "data/ui"}) folder.MakeFolder(sub);
  for (const char* file : {"hud.dat", "HUD.dat", "Hud.DAT", "menu.dat", "\xC3\xA9t\xC3\xA9.dat", "\xC3\x89T\xC3\x89.dat",
                           "Sub/x.dat", "sub/x.dat", "sub/y.dat", "\xCE\xA9.dat", "\xD0\x96.dat", "ui/a.dat", "ui/A.dat",
                           "\xCF\x89.dat"})
    folder.Write(std::string("data/") + file, "");
  folder.Write("setup.ini", "[UPDATE]\nmain.big\n[REBUILD]\n");
  const std::string clash = "setup.ini:1:1: warning: the data folder 'data' holds files that differ only in case (";
  const std::string broken = "): Windows holds only one of them, so the package is broken when unpacked there [case-clash]\n";
  EXPECT_EQ(Diagnostics(folder, Check(folder, {"--disable", "unused-data-file"}).Err),
            clash + "'HUD.dat', 'Hud.DAT', 'hud.dat'" + broken + clash + "'Sub/x.dat', 'sub/x.dat'" + broken + clash +
                "'ui/A.dat', 'ui/a.dat'" + broken + clash + "'\xC3\x89T\xC3\x89.dat', '\xC3\xA9t\xC3\xA9.dat'" + broken +
                clash + "'\xCE\xA9.dat', '\xCF\x89.dat'" + broken)
      << "names as the folder holds them, outside the ANSI code page too";
}

}  // namespace
