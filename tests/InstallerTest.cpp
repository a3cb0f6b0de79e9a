// Whole runs of the installer on the host platform: the banner, every box in its order, the
// launch, the exit code, and the setup.bat left in the working folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "GoldenBatch.h"
#include "InstallFolders.h"
#include "Package.h"
#include "SameBytes.h"
#include "TFaultPlatform.h"
#include "TestFolder.h"
#include "Umv_2005setup.h"

namespace {

using TLog = std::vector<std::string>;

// The final backslash matters: TypicalPackage expects this text with archives\main.big straight
// after it. A folder given without one is a case of its own in
// RefusesAPackageThatCantInstallWhole.
const char GameDir[] = "C:\\Games\\Corvath 2005\\";

using namespace Box;

// The log comes by value, so shared constants such as BatchStaged stay as they are and calls can
// be nested to build up an expected log step by step.
TLog Then(TLog log, const TLog& rest) {
  log.insert(log.end(), rest.begin(), rest.end());
  return log;
}

// setup.bat made whole, then put in place.
const TLog BatchMade = Then(BatchStaged, {BatchPutInPlace});
// The batch made, then deleted because the translation failed.
const TLog BatchDiscarded = Then(BatchStaged, {BatchWithdrawn});

// One run's working folder and platform.
struct TRun {
  // The member hides the free function of the same name, hence the :: in its body. The default
  // gives a game whose Folder value is present, so a test that passes only installDir varies just
  // that. Failures passes {} to leave a value missing, and makes no call at all to leave out the
  // game's key.
  void SetGame(TRegistryValue installDir, TRegistryValue folder = {TValueType::String, "Corvath 2005"}) {
    ::SetGame(Platform, installDir, folder);
  }
  // Writes no data files and no registry values. A script that inserts a file needs it put under
  // data/ by the test as well, or the run ends with the missing data file's box instead of the
  // launch.
  void SetPackage(const std::string& script) {
    Folder.Write("impbig.exe", "stub");
    Folder.Write("setup.ini", script);
  }
  // Sets the game's registry values and the data files along with the script, so a test that
  // starts here installs without a call of SetGame.
  void SetTypical() { SetUpPackage(Folder, Platform, TypicalScript, GameDir, TypicalDataFiles); }
  // The typical package with file beside it, and PATHEXT set when pathExt is given.
  void SetTypicalBeside(const char* file, const char* pathExt = nullptr) {
    // The package must install by itself, so that the extra file is the one thing that can change
    // the outcome.
    SetTypical();
    // An empty file is enough, as these cases turn on the file's name and not on its content.
    Folder.Write(file, "");
    // A null pathExt leaves the variable unset, which is not the same case as a list: impbig.bat
    // is refused when PATHEXT is unset but harmless when it stands after .EXE.
    if (pathExt != nullptr) Platform.Environment["PATHEXT"] = pathExt;
  }

  // Must stay declared before Platform: members are initialized in order of declaration, and
  // Platform's initializer takes this folder's path. The folder is also destroyed after the
  // platform that works in it.
  TTestFolder Folder;
  TFaultPlatform Platform{Folder.Path()};
};

TEST(Installer, TypicalPackage) {
  TRun r;
  r.SetTypical();
  EXPECT_EQ(RunSetup(r.Platform), 0);
  // The logs are compared whole, so an extra box, a missing one or a change of order fails the
  // test, not just a wrong text.
  EXPECT_EQ(r.Platform.Log, WithBanner(Then(BatchMade, {"launch setup.bat", Box::About("My mod 1.0\n")})));
  const std::string path = "\"C:\\Games\\Corvath 2005\\archives\\main.big\"";
  // One command goes out for each inserted file and one /r for the rebuild, in the script's order.
  // Only tex.dat carries /c. The batch can still be read here because a run that launches it
  // leaves it in the folder.
  EXPECT_EQ(r.Folder.Read("setup.bat"), GoldenBatchHeader + "impbig /i " + path + " hud.dat data\\hud.dat\r\n" +
                                          "impbig /i " + path + " menu.dat data\\menu.dat\r\n" +
                                          "impbig /i " + path + " tex.dat data\\tex.dat /c\r\n" +
                                          "impbig /r " + path + "\r\n" + GoldenBatchTrailer);
}

// A script without a single command is no error: the batch holds just its header and trailer, and
// is put in place and launched like any other.
TEST(Installer, EmptyScriptShowsTheDefaultAboutText) {
  TRun r;
  r.SetGame({TValueType::String, GameDir});
  r.SetPackage("");
  EXPECT_EQ(RunSetup(r.Platform), 0);
  EXPECT_EQ(r.Platform.Log, WithBanner(Then(BatchMade, {"launch setup.bat", DefaultAbout})));
  EXPECT_EQ(r.Folder.Read("setup.bat"), GoldenBatchHeader + GoldenBatchTrailer);
}

// An expandable registry value holds variable names, so %GAMES% has to be replaced before the path
// is judged or written. With GAMES set to D:\Games the batch names D:\Games\Corvath 2005\main.big,
// and no percent sign is left for cmd to read.
TEST(Installer, ExpandsAnExpandableInstallFolder) {
  TRun r;
  r.SetGame({TValueType::ExpandString, "%GAMES%\\Corvath 2005\\"});
  r.Platform.Environment["GAMES"] = "D:\\Games";
  r.SetPackage("[UPDATE]\nmain.big\n[REBUILD]\n");
  EXPECT_EQ(RunSetup(r.Platform), 0);
  EXPECT_EQ(r.Folder.Read("setup.bat"), GoldenBatchHeader + "impbig /r \"D:\\Games\\Corvath 2005\\main.big\"\r\n" + GoldenBatchTrailer);
}

// The game folder as the installer judges it: the one table that the checker's tests run too.
TEST(Installer, InstallFolders) {
  // Each case gets its own TRun, so neither a batch nor log entries of one folder can reach the
  // next.
  for (const TInstallFolderCase& c : InstallFolderCases) {
    TRun r;
    const std::string ansi = r.Platform.Utf8ToAnsi(c.Folder);
    // The registry value carries the folder's ANSI form. Converting that back and comparing it
    // with the table's UTF-8 shows whether the code page held every character; when it did not,
    // the third field is false, as in the Failures case of a folder that the ANSI code page can't
    // name.
    r.SetGame({TValueType::String, ansi, r.Platform.AnsiToUtf8(ansi) == c.Folder});
    r.SetPackage("[UPDATE]\nmain.big\n[REBUILD]\n");
    const int status = RunSetup(r.Platform);
    switch (c.Verdict) {
      case TInstallFolderVerdict::Accepted:
        EXPECT_EQ(status, 0) << c.Name;
        EXPECT_EQ(r.Folder.Read("setup.bat"), GoldenBatchHeader + c.Rebuild + "\r\n" + GoldenBatchTrailer) << c.Name;
        break;
      case TInstallFolderVerdict::GameNotFound:
        // No staging step stands in the log: a folder that is not accepted ends the run before a
        // batch is begun.
        EXPECT_EQ(r.Platform.Log, WithBanner({GameNotFound, CantContinue})) << c.Name;
        break;
      case TInstallFolderVerdict::BatchUnwritable:
        EXPECT_EQ(r.Platform.Log, WithBanner({BatchUnwritable, CantContinue})) << c.Name;
        break;
    }
  }
}

// The batch runs elevated: one left from before, read-only or not, and one that a run cut short
// left half made, are replaced by a new file that only its owner may change, and one that appears
// after the removal is never written through or replaced.
TEST(Installer, MakesTheBatchAnew) {
  TRun r;
  r.SetTypical();
  // Both names are occupied at once: the final one, and the one under which the batch is built.
  // The read-only mark on each must not stop the run from replacing it.
  for (const char* left : {"setup.bat", "setup.bat.partial"}) {
    r.Folder.Write(left, "echo planted\r\n");
    std::filesystem::permissions(r.Folder.Path() + "/" + left, std::filesystem::perms::owner_read);
  }
  EXPECT_EQ(RunSetup(r.Platform), 0);
  // rfind with position 0 can match only at the start, so this asks whether the file begins with
  // the golden header, which the planted text does not.
  EXPECT_EQ(r.Folder.Read("setup.bat").rfind(GoldenBatchHeader, 0), 0u);
  EXPECT_FALSE(r.Folder.Exists("setup.bat.partial"));
  // Equality, not a test of single bits: the owner reads and writes, everyone else only reads. A
  // mode taken over from the read-only leftover would fail here, as would one that lets the group
  // write.
  EXPECT_EQ(std::filesystem::status(r.Folder.Path() + "/setup.bat").permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                std::filesystem::perms::group_read | std::filesystem::perms::others_read);

  // Another program puts a file there right after its removal.
  struct TPlantingPlatform : TTestPlatform {
    // Keeps a reference to the folder, which therefore has to outlive the platform; the loop below
    // declares it first for that reason.
    TPlantingPlatform(const TTestFolder& folder, std::string planted)
        : TTestPlatform(folder.Path()), Folder(folder), Planted(std::move(planted)) {}
    // The real removal comes first and its result is passed on unchanged, so the installer
    // believes the name is free while a file already stands there again. Only the one planted name
    // is treated so; other removals behave as usual.
    bool RemoveFile(std::string_view name) override {
      const bool removed = TTestPlatform::RemoveFile(name);
      if (name == Planted) Folder.Write(Planted, "echo planted\r\n");
      return removed;
    }
    const TTestFolder& Folder;
    std::string Planted;
  };
  // With setup.bat planted, the batch is built and the move to its final name fails, so the
  // partial file is withdrawn. With setup.bat.partial planted, the run stops earlier, with nothing
  // of its own to put in place or withdraw, hence the empty log.
  struct TCase {
    const char* Planted;
    TLog Log;  // after the batch is made
  } cases[] = {
      {"setup.bat", {BatchPutInPlace, BatchWithdrawn}},
      {"setup.bat.partial", {}},
  };
  for (const TCase& c : cases) {
    TTestFolder folder;
    TPlantingPlatform planting(folder, c.Planted);
    SetUpPackage(folder, planting, TypicalScript, GameDir, TypicalDataFiles);
    EXPECT_EQ(RunSetup(planting), 1) << c.Planted;
    EXPECT_EQ(planting.Log, WithBanner(Then(Then(BatchStaged, c.Log), {BatchUnwritable, CantContinue}))) << c.Planted;
    // The planted bytes must survive in both cases: the installer may neither write into a file it
    // did not create nor delete it on its way out.
    EXPECT_EQ(folder.Read(c.Planted), "echo planted\r\n") << c.Planted;
    // Exactly one of the two must hold. After setup.bat was planted no partial file may remain;
    // after the partial file was planted it is still there, being the other program's.
    EXPECT_NE(std::string(c.Planted) == "setup.bat", folder.Exists("setup.bat.partial")) << c.Planted;
  }
}

// cmd tries the extensions of PATHEXT in order: only those before .EXE can take the tool's place.
TEST(Installer, ToolsTriedAfterImpbigExeChangeNothing) {
  // In ".COM;.EXE;.BAT;.CMD" the .EXE comes before .BAT and .CMD, so cmd settles on impbig.exe
  // first. The same impbig.com that is refused in Failures is harmless here because ".EXE;.COM"
  // puts it second.
  struct TCase {
    const char* Name;
    const char* File;
    const char* PathExt;  // null: not set
  } cases[] = {
      {"impbig.bat after .EXE", "impbig.bat", ".COM;.EXE;.BAT;.CMD"},
      {"impbig.cmd after .EXE", "impbig.cmd", ".COM;.EXE;.BAT;.CMD"},
      {"impbig without an extension", "impbig", nullptr},
      {"impbig.com when PATHEXT lists .EXE first", "impbig.com", ".EXE;.COM"},
  };
  for (const TCase& c : cases) {
    TRun r;
    r.SetTypicalBeside(c.File, c.PathExt);
    EXPECT_EQ(RunSetup(r.Platform), 0) << c.Name;
    EXPECT_EQ(r.Platform.Log, WithBanner(Then(BatchMade, {"launch setup.bat", Box::About("My mod 1.0\n")})))
        << c.Name;
  }
}

// A command of exactly 8,191 bytes is written whole.
TEST(Installer, TheLongestCommandCmdReads) {
  TRun r;
  r.SetGame({TValueType::String, "C:\\G\\"});
  // Windows drops the "." parts: no file system need hold a name that long.
  std::string name;
  // The name is 2000 × 2 + 81 = 4081 bytes and occurs twice in the command. With 23 bytes for
  // impbig /i "C:\G\m.big" and its space, and 6 for the space and data\, that makes 23 + 4081 + 6
  // + 4081 = 8191.
  for (int i = 0; i < 2000; ++i) name += ".\\";
  name += std::string(81, 'a');
  r.SetPackage("[UPDATE]\nm.big\n[INSERT]\n" + name + "\n");
  // Only the last part of the name is a real file. It must exist, or the run would be refused for
  // a missing data file before the launch.
  r.Folder.Write("data/" + std::string(81, 'a'), "");
  EXPECT_EQ(RunSetup(r.Platform), 0);
  const std::string line = "impbig /i \"C:\\G\\m.big\" " + name + " data\\" + name;
  // Checks the test's own arithmetic first: if the path or the form of the command changes, the
  // test stops here instead of passing with a line that is no longer at the limit. The Failures
  // case with 4075 letters gives 8199 bytes and is refused.
  ASSERT_EQ(line.size(), 8191u);
  EXPECT_PRED_FORMAT2(SameBytes, r.Folder.Read("setup.bat"), GoldenBatchHeader + line + "\r\n" + GoldenBatchTrailer);
}

// A setup.bat left from before that is a link goes as a name: what it leads to, and every other
// link of its file, keep their bytes and their read-only mark.
TEST(Installer, RemovesTheOldBatchAsAName) {
  namespace fs = std::filesystem;
  // A read-only mark belongs to the file, not to one of its names. For a symbolic link it is the
  // target's, so the link can go. For a hard link, clearing it would clear it for other.bat too,
  // so that run is expected to end with the batch unwritable.
  struct TCase {
    const char* Name;
    bool Symbolic;
    bool ReadOnly;
    bool Installs;
  } cases[] = {
      {"a symbolic link", true, false, true},
      {"a symbolic link to a read-only file", true, true, true},
      {"a hard link", false, false, true},
      {"a read-only hard link", false, true, false},
  };
  for (const TCase& c : cases) {
    TRun r;
    r.SetTypical();
    // Stands for a place outside the package, so that a change made through the link shows up in a
    // file the installer has no business with.
    TTestFolder elsewhere;
    const std::string other = elsewhere.Path() + "/other.bat";
    elsewhere.Write("other.bat", "echo mine\r\n");
    if (c.ReadOnly) fs::permissions(other, fs::perms::owner_read);
    if (c.Symbolic) fs::create_symlink(other, r.Folder.Path() + "/setup.bat");
    else fs::create_hard_link(other, r.Folder.Path() + "/setup.bat");
    EXPECT_EQ(RunSetup(r.Platform), c.Installs ? 0 : 1) << c.Name;
    EXPECT_EQ(r.Platform.Log,
              WithBanner(c.Installs ? Then(BatchMade, {"launch setup.bat", Box::About("My mod 1.0\n")})
                                    : TLog{"remove setup.bat", BatchUnwritable, CantContinue}))
        << c.Name;
    EXPECT_EQ(elsewhere.Read("other.bat"), "echo mine\r\n") << c.Name;
    // Compares two truth values, so it covers both kinds of case: a file marked read-only must
    // still be so, and one that was not must not have become so.
    EXPECT_EQ(fs::status(other).permissions() == fs::perms::owner_read, c.ReadOnly) << c.Name;
  }
}

// The cases also fix the order of the checks: with everything missing only the game's box appears,
// and impbig.exe is asked for before setup.ini. Causes found before the batch is begun log their
// box alone. Those found while it is written log BatchDiscarded first, and a failed launch logs
// the removal of the finished setup.bat.
TEST(Installer, Failures) {
  const TRegistryValue dir{TValueType::String, GameDir};
  struct TCase {
    const char* Name;
    // Starts from an empty TRun, so each case builds just as much of a package as it needs to
    // reach its failure. The lambdas that use dir capture it by reference, which holds because the
    // table is used up within this test.
    std::function<void(TRun&)> Arrange;
    TLog Log;  // what the platform saw after the banner, the closing box left out
  } cases[] = {
      {"no game key", [](TRun& r) { r.SetPackage(TypicalScript); }, {GameNotFound}},
      {"Install Dir missing", [](TRun& r) { r.SetGame({}); r.SetPackage(TypicalScript); }, {GameNotFound}},
      {"Install Dir empty", [](TRun& r) { r.SetGame({TValueType::String, ""}); r.SetPackage(TypicalScript); },
       {GameNotFound}},
      {"Install Dir of another type", [](TRun& r) { r.SetGame({TValueType::Other, ""}); r.SetPackage(TypicalScript); },
       {GameNotFound}},
      {"Install Dir that no path can be",
       [](TRun& r) { r.SetGame({TValueType::String, "C:\\G\" & calc & \"\\"}); r.SetPackage(TypicalScript); },
       {GameNotFound}},
      {"Folder missing", [&](TRun& r) { r.SetGame(dir, {}); r.SetPackage(TypicalScript); }, {GameNotFound}},
      {"Folder empty", [&](TRun& r) { r.SetGame(dir, {TValueType::String, ""}); r.SetPackage(TypicalScript); },
       {GameNotFound}},
      {"all three missing", [](TRun&) {}, {GameNotFound}},
      {"impbig.exe missing", [&](TRun& r) { r.SetGame(dir); r.Folder.Write("setup.ini", TypicalScript); },
       {ImpbigNotFound}},
      {"impbig.com but no impbig.exe",
       [&](TRun& r) { r.SetGame(dir); r.Folder.Write("impbig.com", ""); r.Folder.Write("setup.ini", TypicalScript); },
       {ImpbigNotFound}},
      {"impbig.exe a folder",
       [&](TRun& r) { r.SetGame(dir); r.Folder.MakeFolder("impbig.exe"); r.Folder.Write("setup.ini", ""); },
       {ImpbigNotFound}},
      {"setup.ini missing", [&](TRun& r) { r.SetGame(dir); r.Folder.Write("impbig.exe", ""); }, {ScriptNotFound}},
      {"setup.ini a folder",
       [&](TRun& r) { r.SetGame(dir); r.Folder.Write("impbig.exe", ""); r.Folder.MakeFolder("setup.ini"); },
       {ScriptNotFound}},
      {"setup.ini unreadable", [](TRun& r) { r.SetTypical(); r.Platform.FailEvery = {TOperation::Open}; }, {ScriptUnreadable}},
      {"setup.bat a folder", [](TRun& r) { r.SetTypical(); r.Folder.MakeFolder("setup.bat"); },
       {"remove setup.bat", BatchUnwritable}},
      {"setup.bat loses a write", [](TRun& r) { r.SetTypical(); r.Platform.FailEvery = {TOperation::Write}; },
       Then(BatchDiscarded, {BatchUnwritable})},
      {"a folder the ANSI code page can't name",
       [](TRun& r) { r.SetGame({TValueType::String, "C:\\?\\", false}); r.SetPackage(TypicalScript); },
       {BatchUnwritable}},
      {"a folder the OEM code page can't write",
       [](TRun& r) { r.SetGame({TValueType::String, "C:\\\x80\\"}); r.SetPackage(TypicalScript); },
       Then(BatchDiscarded, {BatchUnwritable})},
      {"impbig.com beside impbig.exe", [](TRun& r) { r.SetTypicalBeside("impbig.com"); }, {Shadowed("impbig.com")}},
      {"IMPBIG.COM beside impbig.exe", [](TRun& r) { r.SetTypicalBeside("IMPBIG.COM"); }, {Shadowed("IMPBIG.COM")}},
      {"impbig.bat when PATHEXT lists .BAT first", [](TRun& r) { r.SetTypicalBeside("impbig.bat", ".BAT;.EXE"); },
       {Shadowed("impbig.bat")}},
      {"impbig.cmd when PATHEXT lists no .EXE", [](TRun& r) { r.SetTypicalBeside("impbig.cmd", ".BAT;.CMD"); },
       {Shadowed("impbig.cmd")}},
      // Windows' cmd then tries .COM;.EXE;.BAT;.CMD, Wine's .BAT;.COM;.CMD;.EXE.
      {"impbig.bat when PATHEXT is not set", [](TRun& r) { r.SetTypicalBeside("impbig.bat"); }, {Shadowed("impbig.bat")}},
      {"impbig.cmd when PATHEXT is not set", [](TRun& r) { r.SetTypicalBeside("impbig.cmd"); }, {Shadowed("impbig.cmd")}},
      {"a folder impbig.com", [](TRun& r) { r.SetTypical(); r.Folder.MakeFolder("impbig.com"); },
       {Shadowed("impbig.COM")}},
      {"the shell can't start setup.bat", [](TRun& r) { r.SetTypical(); r.Platform.FailLaunch = true; },
       Then(BatchMade, {"launch setup.bat", "remove setup.bat", CantStart})},
      {"a command longer than cmd reads",
       [&](TRun& r) { r.SetGame(dir); r.SetPackage("[UPDATE]\nmain.big\n[INSERT]\na.dat\n" + std::string(4075, 'b') + "\n"); },
       Then(BatchDiscarded, {Box::ScriptError, Box::PossibleLine(5)})},
      {"a script error",
       [&](TRun& r) { r.SetGame(dir); r.SetPackage("[UPDATE]\nmain.big\n[INSERT]\na.dat\nb[1].dat\n"); },
       Then(BatchDiscarded, {Box::ScriptError, Box::PossibleLine(5)})},
      // No script can make the installer keep or check more game files than a package needs.
      {"a command on game file 10,001", [&](TRun& r) { r.SetGame(dir); r.SetPackage(GameFilesScript(10001, 6)); },
       Then(BatchDiscarded, {Box::ScriptError, Box::PossibleLine(30003)})},
      {"a command on a game file whose path passes 1 MiB of them",
       [&](TRun& r) { r.SetGame(dir); r.SetPackage(GameFilesScript(4096, 256, "[UPDATE]\nx\n[INSERT]\na.dat\n")); },
       Then(BatchDiscarded, {Box::ScriptError, Box::PossibleLine(12292)})},
  };
  // The script errors name the line whose command fails. 10,001 game files at three lines each
  // give 30003. 4096 files take 12288 lines, and the a.dat that follows is the fourth line after
  // them, 12292.
  for (const TCase& c : cases) {
    TRun r;
    c.Arrange(r);
    TLog expected = c.Log;
    // Every failure ends with this same box, so it is added here once and the table lists only
    // what differs.
    expected.push_back(CantContinue);
    EXPECT_EQ(RunSetup(r.Platform), 1) << c.Name;
    EXPECT_EQ(r.Platform.Log, WithBanner(expected)) << c.Name;
    // Asks for a file and not merely a name, since one case puts a folder called setup.bat there.
    EXPECT_FALSE(r.Platform.FileExists("setup.bat")) << c.Name << ": a setup.bat is left";
    EXPECT_FALSE(r.Platform.FileExists("setup.bat.partial")) << c.Name << ": a setup.bat.partial is left";
  }
}

// A package that can't install whole is refused once its batch is written, before the launch:
// the first inserted file that data\ lacks, then the first game file that can't be changed.
TEST(Installer, RefusesAPackageThatCantInstallWhole) {
  // Picks up where BatchStaged ends. The refusals below start with BatchWithdrawn instead of
  // BatchPutInPlace: the package is checked while the batch still has its temporary name, so a
  // refused one never appears as setup.bat.
  const TLog Launched = {BatchPutInPlace, "launch setup.bat", DefaultAbout};
  // The two cases of a held game file mark the limit of the waiting. With InUseProbes at 20 the
  // run pauses 20 times and then launches; with 21 it pauses the same 20 times, finds the file
  // still held and gives up.
  struct TCase {
    const char* Name;
    std::string Script;
    std::vector<std::string> DataFiles;
    std::function<void(TRun&)> Arrange;
    TLog Log;  // what the platform logged after the batch was made, the closing box left out
    // Comes last with a default, so that only the case of a folder without its final backslash has
    // to name one.
    std::string Game = "C:\\G\\";
  } cases[] = {
      {"every file there", "[UPDATE]\nmain.big\n[INSERT]\nhud.dat\nsub\\menu.dat\n", {"hud.dat", "sub/menu.dat"},
       [](TRun&) {}, Launched},
      {"files found without regard to case, through '.' parts", "[UPDATE]\nmain.big\n[INSERT]\nHUD.dat\n.\\Sub//./menu.DAT\n",
       {"hud.DAT", "sub/Menu.dat"}, [](TRun&) {}, Launched},
      {"a file missing", "[UPDATE]\nmain.big\n[INSERT]\nhud.dat\n[INSERTCOM]\nsub/menu.dat\n", {"hud.dat"},
       [](TRun&) {}, {BatchWithdrawn, MissingDataFile("sub/menu.dat")}},
      {"the first of two missing", "[UPDATE]\nmain.big\n[INSERT]\na.dat\nhud.dat\nb.dat\n", {"hud.dat"},
       [](TRun&) {}, {BatchWithdrawn, MissingDataFile("a.dat")}},
      {"a folder for a file", "[UPDATE]\nmain.big\n[INSERT]\nhud.dat\n", {},
       [](TRun& r) { r.Folder.MakeFolder("data"); r.Folder.MakeFolder("data/hud.dat"); },
       {BatchWithdrawn, MissingDataFile("hud.dat")}},
      {"a missing file before a game file that can't be changed", "[UPDATE]\nmain.big\n[INSERT]\nhud.dat\n", {},
       [](TRun& r) { r.Folder.MakeFolder("C:/G/main.big"); }, {BatchWithdrawn, MissingDataFile("hud.dat")}},
      {"a game file that is there", "[UPDATE]\narchives\\main.big\n[INSERT]\nhud.dat\n", {"hud.dat"},
       [](TRun& r) { r.Folder.Write("C:/G/archives/main.big", "game"); }, Launched},
      {"a game file that is a folder", "[UPDATE]\narchives\\main.big\n[REBUILD]\n", {},
       [](TRun& r) { r.Folder.MakeFolder("C:/G/archives/main.big"); },
       {BatchWithdrawn, GameFileIsFolder("C:\\G\\archives\\main.big")}},
      {"a read-only game file", "[UPDATE]\nmain.big\n[REBUILD]\n", {},
       [](TRun& r) {
         r.Folder.Write("C:/G/main.big", "game");
         std::filesystem::permissions(r.Folder.Path() + "/C:/G/main.big", std::filesystem::perms::owner_read);
       },
       {BatchWithdrawn, GameFileReadOnly("C:\\G\\main.big")}},
      {"a read-only game file of a folder without its final backslash", "[UPDATE]\nmain.big\n[REBUILD]\n", {},
       [](TRun& r) {
         // Same file as in the case before, but the game folder is given as C:\G. The box must
         // still name C:\G\main.big: joined without a backslash, the path would be C:\Gmain.big
         // and the read-only file would go unnoticed.
         r.Folder.Write("C:/G/main.big", "game");
         std::filesystem::permissions(r.Folder.Path() + "/C:/G/main.big", std::filesystem::perms::owner_read);
       },
       {BatchWithdrawn, GameFileReadOnly("C:\\G\\main.big")}, "C:\\G"},
      {"a game file held for a moment", "[UPDATE]\nmain.big\n[REBUILD]\n", {},
       [](TRun& r) { r.Folder.Write("C:/G/main.big", "game"); r.Platform.InUseProbes = 20; },
       Then(TLog(20, "pause 100"), Launched)},
      {"a game file held throughout", "[UPDATE]\nmain.big\n[REBUILD]\n", {},
       [](TRun& r) { r.Folder.Write("C:/G/main.big", "game"); r.Platform.InUseProbes = 21; },
       Then(TLog(20, "pause 100"), {BatchWithdrawn, GameFileInUse("C:\\G\\main.big")})},
      {"a game file that can't be opened", "[UPDATE]\nmain.big\n[REBUILD]\n", {},
       [](TRun& r) { r.Folder.Write("C:/G/main.big", "game"); r.Platform.FailEvery = {TOperation::Probe}; },
       {BatchWithdrawn, GameFileUnchangeable("C:\\G\\main.big")}},
      {"the first game file that can't be changed", "[UPDATE]\na.big\n[REBUILD]\n[UPDATE]\nb.big\n[REBUILD]\n[UPDATE]\nc.big\n[REBUILD]\n", {},
       [](TRun& r) { r.Folder.Write("C:/G/a.big", ""); r.Folder.MakeFolder("C:/G/b.big"); r.Folder.MakeFolder("C:/G/c.big"); },
       {BatchWithdrawn, GameFileIsFolder("C:\\G\\b.big")}},
  };
  for (const TCase& c : cases) {
    TRun r;
    SetUpPackage(r.Folder, r.Platform, c.Script, c.Game, c.DataFiles);
    // Runs after the package is in place, unlike in Failures, because here it alters a package
    // that is otherwise ready to install.
    c.Arrange(r);
    // None of these scripts has an about text, so a run that installs ends with the default one.
    // That makes the last entry of the expected log enough to tell the two outcomes apart.
    const bool installs = c.Log.back() == DefaultAbout;
    EXPECT_EQ(RunSetup(r.Platform), installs ? 0 : 1) << c.Name;
    EXPECT_EQ(r.Platform.Log, WithBanner(Then(Then(BatchStaged, c.Log), installs ? TLog{} : TLog{CantContinue}))) << c.Name;
    // A refused package must leave no setup.bat that a user could start by hand.
    EXPECT_EQ(r.Folder.Exists("setup.bat"), installs) << c.Name;
  }
}

// Up to the bound, every game file is checked, each once whatever its case.
TEST(Installer, GameFilesUpToTheBound) {
  // Both scripts sit exactly on a bound: 10,000 files, and 4096 names of 256 bytes, which is
  // 1,048,576 bytes or 1 MiB. Failures goes one file beyond each. The added TTTTT1 must count as a
  // file already listed, or it would be number 10,001.
  for (const std::string& script : {GameFilesScript(10000, 6, "[UPDATE]\nTTTTT1\n[REBUILD]\n"), GameFilesScript(4096, 256)}) {
    TRun r;
    SetUpPackage(r.Folder, r.Platform, script, "C:\\G\\");
    EXPECT_EQ(RunSetup(r.Platform), 0) << script.size();
    // The default about text as the last entry also shows that no closing box of a failure came
    // after it.
    EXPECT_EQ(r.Platform.Log.back(), DefaultAbout) << script.size();
  }
}

// Each game file is checked once, however the script writes its case; the check changes none.
TEST(Installer, ChecksEachGameFileOnceAndChangesNothing) {
  TRun r;
  // main.big and MAIN.BIG are one file under Windows' rules and share a single probe. x.big is
  // named as a target but gets no command, so it must not add a second.
  SetUpPackage(r.Folder, r.Platform, "[UPDATE]\nmain.big\n[REBUILD]\n[UPDATE]\nMAIN.BIG\n[REBUILD]\n[UPDATE]\nx.big\n",
               "C:\\G\\");
  r.Folder.Write("C:/G/main.big", "game bytes");
  const std::string path = r.Folder.Path() + "/C:/G/main.big";
  // A fixed time, 40 years of 365 days past the clock's epoch, and not the time of the run, so
  // that a write during the run would be seen.
  const auto written = std::filesystem::file_time_type{} + std::chrono::hours(24 * 365 * 40);
  // Set after the file is written, because that write sets the time itself.
  std::filesystem::last_write_time(path, written);
  EXPECT_EQ(RunSetup(r.Platform), 0);
  EXPECT_EQ(std::count(r.Platform.Seen.begin(), r.Platform.Seen.end(), TOperation::Probe), 1);
  EXPECT_EQ(r.Folder.Read("C:/G/main.big"), "game bytes");
  // The bytes alone would not reveal a file rewritten with the same content; the time does.
  EXPECT_EQ(std::filesystem::last_write_time(path), written);
}

}  // namespace
