// The heap that each program holds stays bounded, whatever the size of its input: the reader by
// the line limit and the about text, the writer by its block, the checker by the diagnostics it
// shows. The heap is counted by HeapPeak's own operator new, so this program is built apart from
// the other tests and not under a sanitizer, which needs new and delete for itself.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "CheckOptions.h"
#include "HeapPeak.h"
#include "SetupCheck.h"
#include "TBatchWriter.h"
#include "THostPlatform.h"
#include "TScriptReader.h"
#include "TestFolder.h"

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

TEST(Memory, LargeScripts) {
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

TEST(Memory, LargeBatch) {
  THostPlatform platform("");
  TBatchWriter writer(platform, "C:\\G\\");
  const std::string_view target = "archives\\main.big", name = "textures\\file_0000000_hd.dat";
  HeapPeak::Reset();
  writer.Act({TActionKind::SetTarget, 1, target, {}, CharactersOf(target)});
  for (int i = 0; i < 200000; ++i)
    ASSERT_EQ(writer.Act({TActionKind::Insert, 1, {}, name, CharactersOf(name)}).Outcome, TScriptOutcome::Accepted);
  ASSERT_TRUE(writer.Finish());
  EXPECT_LE(HeapPeak::Growth(), 256u << 10) << "for a batch of about 18 MB";
}

TEST(Memory, MillionDiagnostics) {
  TTestFolder folder;
  folder.MakeFolder("data");
  std::string hostile;
  for (int i = 0; i < 1000000; ++i) hostile += "[\n";
  folder.Write("setup.ini", hostile);
  hostile = std::string();
  TCheckOptions options;
  ASSERT_EQ(ParseCheckOptions({folder.Path() + "/setup.ini"}, options), "");
  THostPlatform platform(folder.Path());
  std::FILE* in = std::tmpfile();
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  HeapPeak::Reset();
  EXPECT_EQ(RunSetupCheck(options, platform, in, out, err), 1);
  EXPECT_LE(HeapPeak::Growth(), 16u << 20) << "for a million diagnostics";
  for (std::FILE* file : {in, out, err}) std::fclose(file);
}

// --init holds the names of its data folder once: the script is read from them, for the check that
// it must pass and for its writing, and the search for names that clash keeps a hash of each.
TEST(Memory, InitHoldsItsNamesOnce) {
  constexpr std::size_t Files = 2000, NameBytes = 250;
  TTestFolder folder;
  folder.MakeFolder("data");
  for (std::size_t i = 0; i < Files; ++i)
    folder.Write("data/" + std::to_string(100000 + i) + std::string(NameBytes - 10, 'x') + ".dat", "");
  TCheckOptions options;
  ASSERT_EQ(ParseCheckOptions({"--init", "main.big", "--data", folder.Path() + "/data"}, options), "");
  THostPlatform platform(folder.Path());
  std::FILE* in = std::tmpfile();
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  HeapPeak::Reset();
  EXPECT_EQ(RunSetupCheck(options, platform, in, out, err), 0);
  EXPECT_LE(HeapPeak::Growth(), Files * NameBytes * 2) << "for 500 KB of names";
  for (std::FILE* file : {in, out, err}) std::fclose(file);
}

// A script read from standard input is held as a file is: a scratch file keeps what is beyond
// a small part of it.
TEST(Memory, LargeStandardInput) {
  TTestFolder folder;
  std::FILE* in = std::tmpfile();
  const std::string line = "textures\\kit_0000000.fsh\n";
  std::fputs("[UPDATE]\nmain.big\n[INSERT]\n", in);
  for (int i = 0; i < 1000000; ++i) std::fputs(line.c_str(), in);
  std::fputs("[insert]\n", in);
  std::rewind(in);
  TCheckOptions options;
  ASSERT_EQ(ParseCheckOptions({"-"}, options), "");
  THostPlatform platform(folder.Path());
  std::FILE* err = std::tmpfile();
  HeapPeak::Reset();
  EXPECT_EQ(RunSetupCheck(options, platform, in, stdout, err), 1);
  EXPECT_LE(HeapPeak::Growth(), 4u << 20) << "for a script of 25 MB";
  std::rewind(err);
  char said[2][200] = {};
  for (char* text : said) EXPECT_NE(std::fgets(text, sizeof said[0], err), nullptr);
  EXPECT_EQ(std::string(said[1]), "-:1000004:1: error: '[insert]' is not a header: headers are upper case, [INSERT] "
                                  "[header-case]\n");
  for (std::FILE* file : {in, err}) std::fclose(file);
}

// A run that can't get the memory it needs says so and ends with status 2, never aborted.
TEST(Memory, OutOfMemory) {
  TTestFolder folder;
  folder.MakeFolder("data");
  std::string hostile;
  for (int i = 0; i < 100000; ++i) hostile += "[\n";
  folder.Write("setup.ini", hostile);
  TCheckOptions options;
  ASSERT_EQ(ParseCheckOptions({folder.Path() + "/setup.ini"}, options), "");
  THostPlatform platform(folder.Path());
  std::FILE* err = std::tmpfile();
  HeapPeak::Reset();
  HeapPeak::Limit(64u << 10);
  const int status = RunSetupCheck(options, platform, stdin, stdout, err);
  HeapPeak::Limit(0);
  EXPECT_EQ(status, 2);
  std::rewind(err);
  char said[200] = "";
  EXPECT_NE(std::fgets(said, sizeof said, err), nullptr);
  EXPECT_EQ(std::string(said), "setupcheck: out of memory\n");
  std::fclose(err);
}

// The json and sarif forms write as each script is checked: ten times the scripts take no more.
TEST(Memory, ManyScripts) {
  TTestFolder folder;
  folder.MakeFolder("data");
  folder.Write("data/hud.dat", "");
  std::string warnings = "[UPDATE]\nmain.big\n[INSERT]\nhud.dat\n[REBUILD]\n\n";
  for (int i = 0; i < 1000; ++i) warnings += "hud.dat\n";
  folder.Write("setup.ini", warnings);
  THostPlatform platform(folder.Path());
  for (const char* form : {"json", "sarif"}) {
    std::size_t growth[2] = {};
    for (const int scripts : {10, 100}) {
      std::vector<std::string> arguments = {"--format", form};
      arguments.insert(arguments.end(), scripts, folder.Path() + "/setup.ini");
      TCheckOptions options;
      ASSERT_EQ(ParseCheckOptions(arguments, options), "");
      std::FILE* out = std::fopen("/dev/null", "w");
      HeapPeak::Reset();
      EXPECT_EQ(RunSetupCheck(options, platform, stdin, out, stderr), 0) << form;
      growth[scripts == 100] = HeapPeak::Growth();
      std::fclose(out);
    }
    EXPECT_LE(growth[1], growth[0] + (256u << 10)) << form << ": " << growth[0] << " for 10 scripts, " << growth[1]
                                                    << " for 100";
  }
}

}  // namespace
