// Hand-made bad input: each script with the installer's answer, and the memory that reading it
// takes staying bounded by the line limit and the about text, whatever the script's size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HeapPeak.h"
#include "Package.h"
#include "THostPlatform.h"
#include "TScriptReader.h"
#include "TStringFiles.h"
#include "TestFolder.h"
#include "Umv_2005setup.h"

namespace {

// A script made on the fly, so that the test holds none of it: head, then body repeated, then tail.
class TGeneratedInputFile : public TInputFile {
 public:
  TGeneratedInputFile(std::string head, std::string body, std::size_t repeats, std::string tail)
      : Head(std::move(head)), Body(std::move(body)), Repeats(repeats), Tail(std::move(tail)) {}
  bool Read(char* buffer, std::size_t size, std::size_t& got) override {
    got = 0;
    while (got < size) {
      const std::size_t total = Head.size() + Body.size() * Repeats + Tail.size();
      if (Position == total) break;
      buffer[got++] = At(Position++);
    }
    return true;
  }
  bool Rewind() override {
    Position = 0;
    return true;
  }

 private:
  char At(std::size_t i) const {
    if (i < Head.size()) return Head[i];
    i -= Head.size();
    if (i < Body.size() * Repeats) return Body[i % Body.size()];
    return Tail[i - Body.size() * Repeats];
  }
  std::string Head, Body;
  std::size_t Repeats;
  std::string Tail;
  std::size_t Position = 0;
};

class TCountingSink : public TScriptSink {
 public:
  std::size_t Commands = 0;
  TActionResult Act(const TScriptAction& action) override {
    Commands += action.Kind != TActionKind::SetTarget;
    return {};
  }
};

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
    THostPlatform platform(folder.Path());
    SetUpPackage(folder, platform, c.Script, "C:\\G\\", {LongName()});
    RunSetup(platform);
    // The banner, then the batch made.
    std::vector<std::string> expected = BatchStaged;
    expected.insert(expected.end(), c.Boxes.begin(), c.Boxes.end());
    EXPECT_EQ(platform.Log, WithBanner(expected)) << c.Name;
  }
  TTestFolder folder;
  THostPlatform platform(folder.Path());
  SetUpPackage(folder, platform, "[UPDATE]\nmain.big\n[INSERT]\n" + LongName() + "\n", "C:\\G\\", {LongName()});
  ASSERT_EQ(RunSetup(platform), 0);
  const std::string name = LongName();
  EXPECT_NE(folder.Read("setup.bat").find("impbig /i \"C:\\G\\main.big\" " + name + " data\\" + name + "\r\n"),
            std::string::npos);
}

TEST(BadInput, LargeScriptsKeepMemoryBounded) {
  THostPlatform platform("");
  struct TCase {
    const char* Name;
    TGeneratedInputFile Script;
    TScriptOutcome Outcome;
    int Line;
    std::size_t Commands;
    std::size_t AboutSize;
    std::size_t MaxGrowth;
  } cases[] = {
      {"a single line of 10 MB", {"", "x", 10u << 20, "\n"}, TScriptOutcome::ScriptError, 1, 0, 0, 512u << 10},
      {"100,000 headers", {"[UPDATE]\nmain.big\n", "[REBUILD]\n", 100000, ""}, TScriptOutcome::Accepted, 0, 100000,
       13, 512u << 10},
      {"an about text of 1 MB", {"[INFO]\n", std::string(63, 'a') + "\n", 16384, ""}, TScriptOutcome::Accepted, 0, 0,
       1u << 20, 4u << 20},
      {"an about text of 10 MB", {"[INFO]\n", std::string(63, 'a') + "\n", 10u << 14, ""}, TScriptOutcome::ScriptError,
       16386, 0, 0, 4u << 20},
  };
  for (TCase& c : cases) {
    TCountingSink sink;
    HeapPeak::Reset();
    const TScriptResult result = ReadScript(c.Script, platform, sink, "default about");  // 13 bytes
    EXPECT_LE(HeapPeak::Growth(), c.MaxGrowth) << c.Name;
    EXPECT_EQ(result.Outcome, c.Outcome) << c.Name;
    EXPECT_EQ(result.LineNumber, c.Line) << c.Name;
    EXPECT_EQ(sink.Commands, c.Commands) << c.Name;
    EXPECT_EQ(result.AboutText.size(), c.AboutSize) << c.Name;
  }
}

}  // namespace
