// setupcheck --install-dir: the game's folder that the batch names, by the installer's rule.
#include <gtest/gtest.h>

#include <string>

#include "CheckRun.h"
#include "InstallFolders.h"
#include "TestFolder.h"

namespace {

// --install-dir follows the installer's rule for the game's folder, and outside Windows comes as
// UTF-8 when it is valid UTF-8.
// The installer's own verdict on each game folder: the commands for one it takes, what it would
// show for one it does not.
TEST(InstallFolder, InstallFolder) {
  TTestFolder folder;
  folder.Write("setup.ini", "[UPDATE]\nmain.big\n[REBUILD]\n");
  for (const TInstallFolderCase& c : InstallFolderCases) {
    const TCheckRun run = Check(folder, {"--batch", "--install-dir", c.Folder});
    switch (c.Verdict) {
      case TInstallFolderVerdict::Accepted:
        EXPECT_EQ(run.Status, 0) << c.Name << ": " << run.Err;
        EXPECT_NE(run.Out.find(c.Rebuild + "\r\n"), std::string::npos) << c.Name << ": " << run.Out;
        break;
      case TInstallFolderVerdict::GameNotFound:
        EXPECT_EQ(run.Status, 2) << c.Name;
        EXPECT_NE(run.Err.find("it shows \"Corvath 2005 not found.\" (\"Game not found\")"), std::string::npos)
            << c.Name << ": " << run.Err;
        break;
      case TInstallFolderVerdict::BatchUnwritable:
        EXPECT_EQ(run.Status, 2) << c.Name;
        EXPECT_NE(run.Err.find("the installer shows \"setup.bat can't be written.\""), std::string::npos)
            << c.Name << ": " << run.Err;
        EXPECT_NE(run.Err.find(", which the ANSI code page 1252 lacks, so no batch can name it"), std::string::npos)
            << c.Name << ": " << run.Err;
        break;
    }
    EXPECT_EQ(run.Out.empty(), c.Verdict != TInstallFolderVerdict::Accepted) << c.Name;
  }
  const TCheckRun injected = Check(folder, {"--batch", "--install-dir", "C:\\G\" & calc & \"\\"});
  EXPECT_NE(injected.Err.find("--install-dir: 'C:\\G\" & calc & \"\\' holds '\"', which a Windows file name can't hold"),
            std::string::npos)
      << injected.Err;
  const TCheckRun ansi = Check(folder, {"--batch", "--install-dir", "C:\\Fu\xDF" "ball\\"});
  EXPECT_NE(ansi.Out.find("impbig /r \"C:\\Fu\xE1" "ball\\main.big\""), std::string::npos) << "ANSI bytes stay";
}

}  // namespace
