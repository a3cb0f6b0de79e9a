// setupcheck -o (OutputFiles): the file written in the check's pass and put in place only when
// all is well, and the files that it must never write.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CheckRun.h"
#include "TFaultPlatform.h"
#include "TestFolder.h"

namespace {

// -o writes its file in the same pass as the check, and puts it in place only when all is well.
TEST(OutputFiles, OutputFile) {
  const std::string accepted = "[UPDATE]\nmain.big\n[INSERT]\na.dat\n[REBUILD]\n[INFO]\nabout\n";
  TTestFolder folder;
  folder.MakeFolder("data");
  folder.Write("data/a.dat", "");
  folder.Write("setup.ini", accepted);
  folder.Write("setup.bat", "old");
  const TCheckRun batch = Check(folder, {"--batch", "-o", "setup.bat"});
  EXPECT_EQ(batch.Status, 0) << batch.Err;
  EXPECT_EQ(batch.Out, "");
  EXPECT_EQ(folder.Read("setup.bat"), Check(folder, {"--batch"}).Out);
  EXPECT_EQ(Check(folder, {"--about", "-o", "about.txt"}).Status, 0);
  EXPECT_EQ(folder.Read("about.txt"), "about\n");

  folder.Write("setup.ini", accepted);
  folder.Write("setup.bat", "old");
  const TCheckRun full = Check(folder, {"--batch", "-o", "setup.bat"}, {TOperation::Write});
  EXPECT_EQ(full.Status, 2);
  EXPECT_NE(full.Err.find("setup.bat: can't be written"), std::string::npos) << full.Err;
  EXPECT_EQ(folder.Read("setup.bat"), "old");
  const TCheckRun unmoved = Check(folder, {"--batch", "-o", "setup.bat"}, {TOperation::Move});
  EXPECT_EQ(unmoved.Status, 2);
  EXPECT_NE(unmoved.Err.find("setup.bat: can't be written"), std::string::npos) << unmoved.Err;
  EXPECT_EQ(folder.Read("setup.bat"), "old");
  folder.Write("setup.ini", accepted + "[FOO]\n");
  EXPECT_EQ(Check(folder, {"--batch", "-o", "setup.bat"}).Status, 1);
  EXPECT_EQ(folder.Read("setup.bat"), "old");
  for (const char* left : {"setup.bat.partial", "about.txt.partial"}) EXPECT_FALSE(folder.Exists(left)) << left;

  // Partial files that earlier runs left beside FILE stay as they are; with every name for one
  // taken, FILE is kept and the run says why.
  folder.Write("setup.ini", accepted);
  std::vector<std::string> stale = {"setup.bat.partial"};
  for (int n = 1; n < 9; ++n) stale.push_back("setup.bat.partial" + std::to_string(n));
  for (const std::string& name : stale) folder.Write(name, "stale");
  const TCheckRun besideStale = Check(folder, {"--batch", "-o", "setup.bat"});
  EXPECT_EQ(besideStale.Status, 0) << besideStale.Err;
  EXPECT_EQ(folder.Read("setup.bat"), Check(folder, {"--batch"}).Out);
  stale.push_back("setup.bat.partial9");
  folder.Write(stale.back(), "stale");
  folder.Write("setup.bat", "old");
  const TCheckRun allTaken = Check(folder, {"--batch", "-o", "setup.bat"});
  EXPECT_EQ(allTaken.Status, 2);
  EXPECT_NE(allTaken.Err.find("setup.bat: can't make a file beside it to write"), std::string::npos) << allTaken.Err;
  EXPECT_EQ(folder.Read("setup.bat"), "old");
  for (const std::string& name : stale) EXPECT_EQ(folder.Read(name), "stale") << name;
}

// -o writes only a regular file, and never the script itself, whatever the path says: each of
// these is refused with nothing changed.
TEST(OutputFiles, OutputFileThatMustNotBeWritten) {
  namespace fs = std::filesystem;
  const std::string script = "[UPDATE]\nmain.big\n[REBUILD]\n";
  struct TCase {
    const char* Name;
    const char* Output;
    const char* Refusal;
  } cases[] = {
      {"the script itself", "setup.ini", "setup.ini: is the script itself"},
      {"the script by another path", "./data/../setup.ini", "setup.ini: is the script itself"},
      {"a hard link to the script", "hard.ini", "hard.ini: is the script itself"},
      {"a symbolic link", "link.bat", "link.bat: is not a regular file"},
      {"a folder", "data", "data: is not a regular file"},
      {"a device", "/dev/null", "/dev/null: is not a regular file"},
  };
  for (const TCase& c : cases) {
    TTestFolder folder;
    folder.MakeFolder("data");
    folder.Write("setup.ini", script);
    folder.Write("elsewhere.bat", "mine");
    fs::create_hard_link(folder.Path() + "/setup.ini", folder.Path() + "/hard.ini");
    fs::create_symlink(folder.Path() + "/elsewhere.bat", folder.Path() + "/link.bat");
    for (const char* mode : {"--batch", "--about"}) {
      const TCheckRun run = Check(folder, {mode, "-o", c.Output});
      EXPECT_EQ(run.Status, 2) << c.Name;
      EXPECT_NE(run.Err.find(c.Refusal), std::string::npos) << c.Name << ": " << run.Err;
    }
    EXPECT_EQ(folder.Read("setup.ini"), script) << c.Name;
    EXPECT_EQ(folder.Read("elsewhere.bat"), "mine") << c.Name;
    EXPECT_TRUE(fs::is_symlink(folder.Path() + "/link.bat")) << c.Name;
    EXPECT_FALSE(folder.Exists(std::string(c.Output) + ".partial")) << c.Name;
  }
}

}  // namespace
