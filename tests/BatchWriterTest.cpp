// The batch writer: the exact bytes of setup.bat, and the escaping that keeps outside text
// from changing what cmd runs.
#include <gtest/gtest.h>

#include <string>

#include "GoldenBatch.h"
#include "SameBytes.h"
#include "TBatchWriter.h"
#include "THostPlatform.h"
#include "TStringFiles.h"

namespace {

constexpr TScriptOutcome Accepted = TScriptOutcome::Accepted;

// The writer's one way in, the actions as the reader hands them over: each command carries the
// target that the last SetTarget set.
std::string Target;

void SetTarget(TBatchWriter& writer, std::string_view target) {
  Target = target;
  writer.Act({TActionKind::SetTarget, 1, target, {}, CharactersOf(target)});
}

TScriptOutcome Insert(TBatchWriter& writer, std::string_view name, TActionKind kind = TActionKind::Insert) {
  return writer.Act({kind, 1, Target, name, CharactersOf(name)}).Outcome;
}

TScriptOutcome Rebuild(TBatchWriter& writer) { return writer.Act({TActionKind::Rebuild, 1, Target, {}, 0}).Outcome; }

TEST(BatchWriter, TypicalPackage) {
  THostPlatform platform("");
  TStringOutputFile file;
  TBatchWriter writer(file, platform, "C:\\Games\\Corvath 2005\\");
  // The order a batch needs: Begin writes the header, a target comes before the commands that use
  // it, and Finish writes the trailer and closes the file.
  writer.Begin();
  SetTarget(writer, "archives\\main.big");
  ASSERT_EQ(Insert(writer, "hud.dat"), Accepted);
  ASSERT_EQ(Insert(writer, "hud.dat", TActionKind::InsertCompressed), Accepted);
  ASSERT_EQ(Rebuild(writer), Accepted);
  ASSERT_TRUE(writer.Finish());
  EXPECT_TRUE(file.Closed);
  // The archive path is the install folder joined to the target, in quotes. The name comes twice,
  // as the entry in the archive and as the source below data, and the compressed insert differs
  // only by its final " /c".
  EXPECT_EQ(file.Bytes, GoldenBatchHeader +
                            "impbig /i \"C:\\Games\\Corvath 2005\\archives\\main.big\" hud.dat data\\hud.dat\r\n"
                            "impbig /i \"C:\\Games\\Corvath 2005\\archives\\main.big\" hud.dat data\\hud.dat /c\r\n"
                            "impbig /r \"C:\\Games\\Corvath 2005\\archives\\main.big\"\r\n" +
                            GoldenBatchTrailer);
}

TEST(BatchWriter, NoActions) {
  THostPlatform platform("");
  TStringOutputFile file;
  TBatchWriter writer(file, platform, "C:\\G\\");
  writer.Begin();
  ASSERT_TRUE(writer.Finish());
  EXPECT_EQ(file.Bytes, GoldenBatchHeader + GoldenBatchTrailer);
}

// The archive path is quoted in each case, a file name only when it holds a character such as a
// space, "&" or "^". A percent sign is doubled even inside quotes, since cmd still expands
// variables there and reads "%%" in a batch as one "%". So "100%.dat" becomes "100%%.dat", in both
// places where the command names it.
TEST(BatchWriter, CommandLines) {
  struct TCase {
    const char* Name;
    const char* InstallDir;
    const char* Target;
    const char* File;
    const char* Insert;  // the insert command line, without its line end
  } cases[] = {
      {"ordinary names are bare", "C:\\G\\", "main.big", "a.dat", "impbig /i \"C:\\G\\main.big\" a.dat data\\a.dat"},
      {"a folder without its backslash", "C:\\Games\\Corvath 2005", "archives\\main.big", "a.dat",
       "impbig /i \"C:\\Games\\Corvath 2005\\archives\\main.big\" a.dat data\\a.dat"},
      {"percent in a name", "C:\\G\\", "main.big", "100%.dat", "impbig /i \"C:\\G\\main.big\" 100%%.dat data\\100%%.dat"},
      {"percent in the folder and target", "C:\\%OS%\\", "m%1.big", "a.dat",
       "impbig /i \"C:\\%%OS%%\\m%%1.big\" a.dat data\\a.dat"},
      {"a space in a name", "C:\\G\\", "main.big", "my file.dat",
       "impbig /i \"C:\\G\\main.big\" \"my file.dat\" \"data\\my file.dat\""},
      {"an ampersand in a name", "C:\\G\\", "main.big", "a&b.dat",
       "impbig /i \"C:\\G\\main.big\" \"a&b.dat\" \"data\\a&b.dat\""},
      {"a caret and a percent in a name", "C:\\G\\", "main.big", "a^b%.dat",
       "impbig /i \"C:\\G\\main.big\" \"a^b%%.dat\" \"data\\a^b%%.dat\""},
      {"operators in the target stay quoted", "C:\\G\\", "a&b c.big", "x", "impbig /i \"C:\\G\\a&b c.big\" x data\\x"},
  };
  for (const TCase& c : cases) {
    THostPlatform platform("");
    TStringOutputFile file;
    TBatchWriter writer(file, platform, c.InstallDir);
    SetTarget(writer, c.Target);
    ASSERT_EQ(Insert(writer, c.File), Accepted) << c.Name;
    ASSERT_EQ(Insert(writer, c.File, TActionKind::InsertCompressed), Accepted) << c.Name;
    ASSERT_TRUE(writer.Finish()) << c.Name;
    // Begin was not called, so the bytes start with the first command, while Finish still adds the
    // trailer.
    EXPECT_EQ(file.Bytes, std::string(c.Insert) + "\r\n" + c.Insert + " /c\r\n" + GoldenBatchTrailer) << c.Name;
  }
}

TEST(BatchWriter, WritesTheOemCodePage) {
  THostPlatform platform("");
  TStringOutputFile file;
  // The literal is split after \xDF because "ba" would otherwise be read as more hex digits of the
  // escape. Sharp s is 0xDF in code page 1252 and 0xE1 in 437, and e with acute goes from 0xE9 to
  // 0x82. Both the folder and the target are converted.
  TBatchWriter writer(file, platform, "C:\\Spiele\\Fu\xDF" "ball 2005\\");
  SetTarget(writer, "\xE9t\xE9.big");
  ASSERT_EQ(Rebuild(writer), Accepted);
  ASSERT_TRUE(writer.Finish());
  EXPECT_EQ(file.Bytes, "impbig /r \"C:\\Spiele\\Fu\xE1" "ball 2005\\\x82t\x82.big\"\r\n" + GoldenBatchTrailer);
}

TEST(BatchWriter, ConvertsNamesToTheOemCodePage) {
  THostPlatform platform("");
  TStringOutputFile file;
  TBatchWriter writer(file, platform, "C:\\G\\");
  SetTarget(writer, "main.big");
  // The name is converted in both of its places in the command, and the space in it puts quotes
  // around each.
  ASSERT_EQ(Insert(writer, "Fu\xDF" "ball \xE9t\xE9.dat"), Accepted);
  ASSERT_TRUE(writer.Finish());
  EXPECT_EQ(file.Bytes, "impbig /i \"C:\\G\\main.big\" \"Fu\xE1" "ball \x82t\x82.dat\" \"data\\Fu\xE1" "ball \x82t\x82.dat\"\r\n" +
                            GoldenBatchTrailer);
}

// Each command names its own target's archive, also when the target changes back and forth.
TEST(BatchWriter, SeveralTargets) {
  THostPlatform platform("");
  TStringOutputFile file;
  TBatchWriter writer(file, platform, "C:\\G\\");
  SetTarget(writer, "a.big");
  ASSERT_EQ(Insert(writer, "x"), Accepted);
  // A new target holds for the commands after it and leaves those already given alone: x stays
  // with a.big, while y and the next rebuild go to b.big.
  SetTarget(writer, "b.big");
  ASSERT_EQ(Insert(writer, "y"), Accepted);
  ASSERT_EQ(Rebuild(writer), Accepted);
  SetTarget(writer, "a.big");
  ASSERT_EQ(Rebuild(writer), Accepted);
  ASSERT_TRUE(writer.Finish());
  EXPECT_EQ(file.Bytes, "impbig /i \"C:\\G\\a.big\" x data\\x\r\nimpbig /i \"C:\\G\\b.big\" y data\\y\r\n"
                        "impbig /r \"C:\\G\\b.big\"\r\nimpbig /r \"C:\\G\\a.big\"\r\n" + GoldenBatchTrailer);
}

// A batch many times the size of the writer's block: every byte once, in order, and the writer's
// memory stays that of a block whatever the batch's length.
TEST(BatchWriter, LargeBatch) {
  THostPlatform platform("");
  TStringOutputFile file;
  TBatchWriter writer(file, platform, "C:\\G\\");
  writer.Begin();
  std::string expected = GoldenBatchHeader;
  for (int i = 0; i < 20000; ++i) {
    const std::string name = "file" + std::to_string(i) + ".dat";
    if (i % 10000 == 0) SetTarget(writer, i < 10000 ? "a.big" : "b.big");
    ASSERT_EQ(Insert(writer, name), Accepted);
    expected += "impbig /i \"C:\\G\\" + std::string(i < 10000 ? "a" : "b") + ".big\" " + name + " data\\" + name + "\r\n";
  }
  ASSERT_TRUE(writer.Finish());
  ASSERT_GT(expected.size(), 8u << 16);
  EXPECT_PRED_FORMAT2(SameBytes, file.Bytes, expected + GoldenBatchTrailer);
}

// cmd cuts a line after 8,191 bytes and runs what is left: a longer command is refused whole,
// and the one that fits exactly is written whole.
TEST(BatchWriter, LongestCommands) {
  struct TCase {
    const char* Name;
    std::string Target;
    std::size_t NameBytes;  // of the inserted name; 0: a rebuild
    std::string Line;       // the command written, or "" when it is refused
  };
  const std::string fits(4081, 'a');
  const TCase cases[] = {
      {"an insert of 8,191 bytes", "m.big", 4081, "impbig /i \"C:\\G\\m.big\" " + fits + " data\\" + fits},
      {"an insert of 8,192 bytes", "mm.big", 4081, ""},
      {"a name of 40,000 bytes", "m.big", 40000, ""},
      {"a name of 65,536 bytes", "m.big", 65536, ""},
      {"a rebuild of 8,191 bytes", std::string(8174, 't'), 0, "impbig /r \"C:\\G\\" + std::string(8174, 't') + "\""},
      {"a rebuild of 8,192 bytes", std::string(8175, 't'), 0, ""},
  };
  for (const TCase& c : cases) {
    THostPlatform platform("");
    TStringOutputFile file;
    TBatchWriter writer(file, platform, "C:\\G\\");
    SetTarget(writer, c.Target);
    const std::string name(c.NameBytes, 'a');
    const TActionResult acted = writer.Act({c.NameBytes == 0 ? TActionKind::Rebuild : TActionKind::Insert, 1,
                                            c.Target, name, CharactersOf(name)});
    EXPECT_EQ(acted.Outcome, c.Line.empty() ? TScriptOutcome::ScriptError : Accepted) << c.Name;
    if (c.Line.empty()) {
      EXPECT_EQ(acted.Kind, TRefusalKind::CommandTooLong) << c.Name;
      EXPECT_GT(acted.Number, MaxBatchLineBytes) << c.Name;
    } else
      EXPECT_EQ(c.Line.size(), MaxBatchLineBytes) << c.Name;
    // A refused command leaves nothing behind, and the writer goes on.
    SetTarget(writer, "m.big");
    ASSERT_EQ(Rebuild(writer), Accepted) << c.Name;
    ASSERT_TRUE(writer.Finish()) << c.Name;
    EXPECT_PRED_FORMAT2(SameBytes, file.Bytes,
                        (c.Line.empty() ? "" : c.Line + "\r\n") + "impbig /r \"C:\\G\\m.big\"\r\n" + GoldenBatchTrailer)
        << c.Name;
  }
}

TEST(BatchWriter, FailsOnACharacterTheOemCodePageLacks) {
  THostPlatform platform("");
  TStringOutputFile file;
  TBatchWriter writer(file, platform, "C:\\G\\");
  // Code page 437 has no euro sign, so the target can't be written for cmd. The failure is looked
  // for at the rebuild, the first command that needs the target.
  SetTarget(writer, "price\x80.big");  // the euro sign
  EXPECT_EQ(Rebuild(writer), TScriptOutcome::ActionFailed);
  // A good target doesn't clear the failure, unlike the refusal of an overlong command, after
  // which the writer goes on.
  SetTarget(writer, "main.big");
  EXPECT_EQ(Rebuild(writer), TScriptOutcome::ActionFailed);  // nothing more after a failure
  EXPECT_FALSE(writer.Finish());
  // Neither part of a command nor the trailer reaches the file, though Finish was called.
  EXPECT_EQ(file.Bytes, "");
}

}  // namespace
