// Hand-made bad input: each script with the installer's answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Package.h"
#include "TTestPlatform.h"
#include "TestFolder.h"
#include "Umv_2005setup.h"

namespace {

// A name of 300 characters in two parts: no file system holds a part that long.
std::string LongName() { return std::string(150, 'n') + "/" + std::string(149, 'n'); }

TEST(BadInput, InstallerAnswers) {
  std::string garbage;
  for (unsigned seed = 12345; garbage.size() < 4096;) {
    seed = seed * 1103515245 + 12345;
    const char c = static_cast<char>(seed >> 16);
    if (c != '\n' && c != '#' && c != '\x1A' && c != '\0') garbage += c;
  }
  const std::string utf16 = std::string("\xFF\xFE[\0U\0P\0D\0A\0T\0E\0]\0\r\0\n\0", 22);
  struct TCase {
    const char* Name;
    std::string Script;
    std::vector<std::string> Boxes;  // what follows the banner and the batch's making
  } cases[] = {
      {"binary garbage", garbage,
       {BatchWithdrawn, Box::ScriptError, Box::PossibleLine(1),
        Box::CantContinue}},
      {"UTF-16 with its byte order mark", utf16,
       {BatchWithdrawn, Box::ScriptError, Box::PossibleLine(1),
        Box::CantContinue}},
      {"a file of NUL bytes", std::string(1000, '\0'),
       {BatchPutInPlace, "launch setup.bat",
        Box::DefaultAbout}},
      {"a name of 300 characters", "[UPDATE]\nmain.big\n[INSERT]\n" + LongName() + "\n[INFO]\nok\n",
       {BatchPutInPlace, "launch setup.bat", Box::About("ok\n")}},
  };
  for (const TCase& c : cases) {
    TTestFolder folder;
    TTestPlatform platform(folder.Path());
    SetUpPackage(folder, platform, c.Script, "C:\\G\\", {LongName()});
    RunSetup(platform);
    // The banner, then the batch made.
    std::vector<std::string> expected = BatchStaged;
    expected.insert(expected.end(), c.Boxes.begin(), c.Boxes.end());
    EXPECT_EQ(platform.Log, WithBanner(expected)) << c.Name;
  }
  TTestFolder folder;
  TTestPlatform platform(folder.Path());
  SetUpPackage(folder, platform, "[UPDATE]\nmain.big\n[INSERT]\n" + LongName() + "\n", "C:\\G\\", {LongName()});
  ASSERT_EQ(RunSetup(platform), 0);
  const std::string name = LongName();
  EXPECT_NE(folder.Read("setup.bat").find("impbig /i \"C:\\G\\main.big\" " + name + " data\\" + name + "\r\n"),
            std::string::npos);
}

}  // namespace
