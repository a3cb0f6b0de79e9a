// The host platform is as strict as Windows where the programs depend on it: names found
// without regard to case, "\" a separator, and no open file removed or moved.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "THostPlatform.h"
#include "TestFolder.h"

namespace {

TEST(HostPlatform, FindsNamesAsWindowsDoes) {
  TTestFolder folder;
  folder.MakeFolder("Data");
  folder.Write("Data/Hud.DAT", "hud");
  folder.Write("IMPBIG.EXE", "");
  THostPlatform platform(folder.Path());
  struct TCase {
    const char* Name;
    bool Found;
  } cases[] = {
      {"impbig.exe", true}, {"data\\hud.dat", true}, {"DATA/HUD.dat", true}, {"data", false}, {"hud.dat", false},
      {"data\\hud", false},
  };
  for (const TCase& c : cases) EXPECT_EQ(platform.FileExists(c.Name), c.Found) << c.Name;
  EXPECT_TRUE(platform.FolderExists("DATA"));
  std::unique_ptr<TInputFile> file = platform.OpenForReading("data\\HUD.dat");
  ASSERT_NE(file, nullptr);
  EXPECT_FALSE(platform.CreateNewFile("data/hud.dat")) << "a file of that name in another case exists";
  ASSERT_TRUE(platform.RemoveFile("impbig.EXE"));
  EXPECT_FALSE(folder.Exists("IMPBIG.EXE"));
}

// Windows removes no file that is open, for reading or for writing, and moves none, nor over one.
TEST(HostPlatform, RefusesToRemoveOrMoveAnOpenFile) {
  TTestFolder folder;
  folder.Write("setup.ini", "x");
  folder.Write("other.txt", "y");
  THostPlatform platform(folder.Path());
  {
    const std::unique_ptr<TInputFile> reading = platform.OpenForReading("setup.ini");
    const std::unique_ptr<TOutputFile> writing = platform.CreateNewFile("new.txt");
    EXPECT_FALSE(platform.RemoveFile("SETUP.INI"));
    EXPECT_FALSE(platform.MoveOver("new.txt", "other.txt"));
    EXPECT_FALSE(platform.MoveOver("other.txt", "setup.ini"));
    EXPECT_EQ(platform.Log, (std::vector<std::string>{
                                "create new.txt", "remove SETUP.INI", "refused remove SETUP.INI: it is open",
                                "move new.txt other.txt", "refused move new.txt: it is open",
                                "move other.txt setup.ini", "refused move over setup.ini: it is open"}));
  }
  EXPECT_TRUE(platform.MoveOver("new.txt", "other.txt"));
  EXPECT_TRUE(platform.RemoveFile("setup.ini"));
  EXPECT_FALSE(folder.Exists("setup.ini"));
  EXPECT_EQ(folder.Read("other.txt"), "");
}

}  // namespace
