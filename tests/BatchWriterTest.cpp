// The batch writer: the exact bytes of setup.bat, and the escaping that keeps outside text
// from changing what cmd runs.
#include <gtest/gtest.h>

#include <string>

#include "GoldenBatch.h"
#include "HeapPeak.h"
#include "TBatchWriter.h"
#include "THostPlatform.h"
#include "TStringFiles.h"

namespace {

TEST(BatchWriter, TypicalPackage) {
  THostPlatform platform("");
  TStringOutputFile file;
  TBatchWriter writer(file, platform, "C:\\Games\\Corvath 2005\\");
  writer.Begin();
  writer.SetTarget("archives\\main.big");
  ASSERT_TRUE(writer.Insert("hud.dat"));
  ASSERT_TRUE(writer.InsertCompressed("hud.dat"));
  ASSERT_TRUE(writer.Rebuild());
  ASSERT_TRUE(writer.Finish());
  EXPECT_TRUE(file.Closed);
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
    writer.SetTarget(c.Target);
    ASSERT_TRUE(writer.Insert(c.File)) << c.Name;
    ASSERT_TRUE(writer.InsertCompressed(c.File)) << c.Name;
    ASSERT_TRUE(writer.Finish()) << c.Name;
    EXPECT_EQ(file.Bytes, std::string(c.Insert) + "\r\n" + c.Insert + " /c\r\n" + GoldenBatchTrailer) << c.Name;
  }
}

TEST(BatchWriter, WritesTheOemCodePage) {
  THostPlatform platform("");
  TStringOutputFile file;
  TBatchWriter writer(file, platform, "C:\\Spiele\\Fu\xDF" "ball 2005\\");
  writer.SetTarget("\xE9t\xE9.big");
  ASSERT_TRUE(writer.Rebuild());
  ASSERT_TRUE(writer.Finish());
  EXPECT_EQ(file.Bytes, "impbig /r \"C:\\Spiele\\Fu\xE1" "ball 2005\\\x82t\x82.big\"\r\n" + GoldenBatchTrailer);
}

TEST(BatchWriter, ConvertsNamesToTheOemCodePage) {
  THostPlatform platform("");
  TStringOutputFile file;
  TBatchWriter writer(file, platform, "C:\\G\\");
  writer.SetTarget("main.big");
  ASSERT_TRUE(writer.Insert("Fu\xDF" "ball \xE9t\xE9.dat"));
  ASSERT_TRUE(writer.Finish());
  EXPECT_EQ(file.Bytes, "impbig /i \"C:\\G\\main.big\" \"Fu\xE1" "ball \x82t\x82.dat\" \"data\\Fu\xE1" "ball \x82t\x82.dat\"\r\n" +
                            GoldenBatchTrailer);
}

// Each command names its own target's archive, also when the target changes back and forth.
TEST(BatchWriter, SeveralTargets) {
  THostPlatform platform("");
  TStringOutputFile file;
  TBatchWriter writer(file, platform, "C:\\G\\");
  writer.SetTarget("a.big");
  ASSERT_TRUE(writer.Insert("x"));
  writer.SetTarget("b.big");
  ASSERT_TRUE(writer.Insert("y"));
  ASSERT_TRUE(writer.Rebuild());
  writer.SetTarget("a.big");
  ASSERT_TRUE(writer.Rebuild());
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
    if (i % 10000 == 0) writer.SetTarget(i < 10000 ? "a.big" : "b.big");
    ASSERT_TRUE(writer.Insert(name));
    expected += "impbig /i \"C:\\G\\" + std::string(i < 10000 ? "a" : "b") + ".big\" " + name + " data\\" + name + "\r\n";
  }
  ASSERT_TRUE(writer.Finish());
  ASSERT_GT(expected.size(), 8u << 16);
  EXPECT_TRUE(file.Bytes == expected + GoldenBatchTrailer) << "the batch of " << file.Bytes.size() << " bytes differs";

  TDiscardingFile discarded;
  TBatchWriter bounded(discarded, platform, "C:\\G\\");
  HeapPeak::Reset();
  bounded.SetTarget("archives\\main.big");
  for (int i = 0; i < 200000; ++i) ASSERT_TRUE(bounded.Insert("textures\\file_0000000_hd.dat"));
  ASSERT_TRUE(bounded.Finish());
  EXPECT_LE(HeapPeak::Growth(), 256u << 10) << "for a batch of about 18 MB";
}

TEST(BatchWriter, FailsOnACharacterTheOemCodePageLacks) {
  THostPlatform platform("");
  TStringOutputFile file;
  TBatchWriter writer(file, platform, "C:\\G\\");
  writer.SetTarget("price\x80.big");  // the euro sign
  EXPECT_FALSE(writer.Rebuild());
  writer.SetTarget("main.big");
  EXPECT_FALSE(writer.Rebuild());  // nothing more after a failure
  EXPECT_FALSE(writer.Finish());
  EXPECT_EQ(file.Bytes, "");
}

}  // namespace
