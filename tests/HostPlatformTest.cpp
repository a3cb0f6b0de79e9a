// The host platform is as strict as Windows where the programs depend on it: names found
// without regard to case, "\" a separator, and no open file removed or moved.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "TFolderCursor.h"
#include "THostPlatform.h"
#include "TTestPlatform.h"
#include "TestFolder.h"

namespace {

// A host whose file system gives no d_type, as some network and older file systems do, and lists
// a folder in the other order: what is found must hang on neither.
class TNoTypePlatform : public THostPlatform {
 public:
  using THostPlatform::THostPlatform;

 protected:
  void ListFolder(int folder, const TFolderEntries& each) override {
    std::vector<std::string> names;
    THostPlatform::ListFolder(folder, [&](const TListedEntry& entry) { names.emplace_back(entry.Name); });
    for (auto name = names.rbegin(); name != names.rend(); ++name) each({*name, DT_UNKNOWN});
  }
};

// A host that counts the readings of each folder, known by its device and inode.
class TCountingPlatform : public THostPlatform {
 public:
  using THostPlatform::THostPlatform;
  std::map<std::pair<dev_t, ino_t>, int> Reads;

 protected:
  void ListFolder(int folder, const TFolderEntries& each) override {
    struct stat status;
    if (fstat(folder, &status) == 0) ++Reads[{status.st_dev, status.st_ino}];
    THostPlatform::ListFolder(folder, each);
  }
};

// s repeated count times.
std::string Repeated(const std::string& s, std::size_t count) {
  std::string all;
  for (std::size_t i = 0; i < count; ++i) all += s;
  return all;
}

// A folder is one folder, whatever the links that reach it: it is read once, and a name through
// them is found as the name has it. A name through more links than Linux follows (40), or through
// a link that leads round in a circle, is not found, and the platform tells why.
TEST(HostPlatform, ReadsAFolderOnceWhateverTheLinksToIt) {
  TTestFolder folder;
  for (const char* file : {"data/Sub/x.dat", "data/Sub/c.dat", "data/Sub/C.dat"}) folder.Write(file, "");
  const std::string data = folder.Path() + "/data/";
  for (const auto& [link, target] :
       {std::pair("a", "."), {"b", "."}, {"s", "Sub"}, {"xl.dat", "Sub/x.dat"}, {"loop1", "loop2"}, {"loop2", "loop1"}})
    std::filesystem::create_symlink(target, data + link);
  TCountingPlatform platform(folder.Path());
  struct TCase {
    const char* Name;
    std::string Sought;
    std::string Found;
    bool Round;
  } cases[] = {
      {"through two links to the folder itself", "a\\B\\sub\\x.dat", "a/b/Sub/x.dat", false},
      {"through them in another order, and a link to a folder", "b\\a\\S\\X.DAT", "b/a/s/x.dat", false},
      {"through 40 links", Repeated("a\\", 40) + "sub\\x.dat", Repeated("a/", 40) + "Sub/x.dat", false},
      {"through 41 links", Repeated("a\\", 40) + "s\\x.dat", "", true},
      {"through 40 links to a link to the file", Repeated("a\\", 40) + "xl.dat", "", true},
      {"through a link that leads round in a circle", "loop1\\x.dat", "", true},
      {"a link that leads round in a circle", "loop2", "", true},
      {"a file that is not there", "a\\sub\\y.dat", "", false},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(platform.FindFile("data", c.Sought), c.Found) << c.Name;
    EXPECT_EQ(platform.GoesRoundThroughLinks("data", c.Sought), c.Round) << c.Name;
  }
  EXPECT_EQ(platform.Reads.size(), 2u) << "data and Sub";
  for (const auto& [folderId, reads] : platform.Reads) EXPECT_EQ(reads, 1) << "a folder read again";
  EXPECT_EQ(platform.FindCaseClashes("data"), (std::vector<std::vector<std::string>>{{"Sub/C.dat", "Sub/c.dat"}}));
}

// A walk goes back up to the folder that it came from even when the folder it is in was moved
// meanwhile, whose ".." is then another folder.
TEST(HostPlatform, WalksBackUpToTheFolderItCameFrom) {
  TTestFolder folder;
  folder.Write("a/b/x.dat", "");
  folder.Write("a/y.dat", "");
  folder.MakeFolder("c");
  const auto identity = [&](const std::string& path) {
    const int descriptor = open((folder.Path() + "/" + path).c_str(), O_RDONLY | O_DIRECTORY);
    TFolderId id;
    EXPECT_TRUE(descriptor != -1 && IdentityOf(descriptor, id)) << path;
    close(descriptor);
    return id;
  };
  TFolderCursor cursor;
  ASSERT_TRUE(cursor.Start(folder.Path()));
  ASSERT_TRUE(cursor.Down("a", identity("a"), false));
  ASSERT_TRUE(cursor.Down("b", identity("a/b"), false));
  std::filesystem::rename(folder.Path() + "/a/b", folder.Path() + "/c/b");
  cursor.Up();
  TFolderId held;
  ASSERT_TRUE(IdentityOf(cursor.Descriptor(), held));
  EXPECT_TRUE(held == identity("a"));
}

// A file deeper than a path can name is found by every walk, which holds a few descriptors
// whatever the depth.
TEST(HostPlatform, WalksFoldersDeeperThanAPathCanName) {
  constexpr std::size_t Depth = 2100;  // 4,200 bytes of "d/": past PATH_MAX
  TTestFolder folder;
  std::vector<std::string> parts = {"data"};
  parts.insert(parts.end(), Depth, "d");
  for (const char* file : {"Bottom.dat", "BOTTOM.DAT"}) {
    parts.push_back(file);
    folder.WriteDeep(parts);
    parts.pop_back();
  }
  rlimit limit;
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
  rlimit few = limit;
  few.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &few), 0);
  THostPlatform platform(folder.Path());
  const std::string path = Repeated("d/", Depth);
  const std::string found = platform.FindFile("data", Repeated("D\\", Depth) + "bottom.dat");
  const std::vector<std::string> listed = platform.ListFiles("data");
  const std::vector<std::vector<std::string>> clashes = platform.FindCaseClashes("data");
  setrlimit(RLIMIT_NOFILE, &limit);
  EXPECT_EQ(found, path + "BOTTOM.DAT");
  EXPECT_EQ(listed, (std::vector<std::string>{path + "BOTTOM.DAT", path + "Bottom.dat"}));
  EXPECT_EQ(clashes, (std::vector<std::vector<std::string>>{{path + "BOTTOM.DAT", path + "Bottom.dat"}}));
}

// Each change made through the platform shows in every way it finds names at once, whether the
// file system gives the type of an entry or not; links count as what they lead to, and a link to
// a folder is followed in a name but not entered when folders are walked.
TEST(HostPlatform, SeesItsOwnChanges) {
  struct TCase {
    const char* Name;
    std::function<void(THostPlatform&)> Change;
    const char* Sought;  // in data
    std::string Found;
    std::vector<std::string> Listed;
  } cases[] = {
      {"nothing changed", [](THostPlatform&) {}, "sub\\B.DAT", "Sub/b.dat",
       {"SUB/c.dat", "Sub/b.dat", "a.dat", "link.dat"}},
      {"a folder that differs only in case is the same folder", [](THostPlatform&) {}, "sub/c.dat", "SUB/c.dat",
       {"SUB/c.dat", "Sub/b.dat", "a.dat", "link.dat"}},
      {"create then find", [](THostPlatform& p) { p.CreateNewFile("DATA\\sub\\New.dat")->Close(); }, "SUB\\NEW.DAT",
       "SUB/New.dat", {"SUB/New.dat", "SUB/c.dat", "Sub/b.dat", "a.dat", "link.dat"}},
      {"remove then find", [](THostPlatform& p) { EXPECT_TRUE(p.RemoveFile("data\\A.DAT")); }, "a.dat", "",
       {"SUB/c.dat", "Sub/b.dat"}},
      {"move then find", [](THostPlatform& p) { EXPECT_TRUE(p.Move("data\\sub\\b.dat", "data\\B.new", true)); },
       "b.NEW", "B.new", {"B.new", "SUB/c.dat", "a.dat", "link.dat"}},
      {"what was moved is gone", [](THostPlatform& p) { EXPECT_TRUE(p.Move("data\\sub\\b.dat", "data\\B.new", true)); },
       "sub\\b.dat", "", {"B.new", "SUB/c.dat", "a.dat", "link.dat"}},
      {"a dangling link is no file", [](THostPlatform&) {}, "GONE.DAT", "", {"SUB/c.dat", "Sub/b.dat", "a.dat", "link.dat"}},
      {"a link to a file is one", [](THostPlatform&) {}, "LINK.dat", "link.dat",
       {"SUB/c.dat", "Sub/b.dat", "a.dat", "link.dat"}},
      {"a link to a folder is followed in a name", [](THostPlatform&) {}, "loop\\loop\\a.dat", "Loop/Loop/a.dat",
       {"SUB/c.dat", "Sub/b.dat", "a.dat", "link.dat"}},
  };
  for (const bool typed : {true, false})
    for (const TCase& c : cases) {
      const std::string name = std::string(c.Name) + (typed ? "" : ", without d_type");
      TTestFolder folder;
      for (const char* sub : {"data", "data/Sub", "data/SUB"}) folder.MakeFolder(sub);
      for (const char* file : {"data/a.dat", "data/Sub/b.dat", "data/SUB/c.dat"}) folder.Write(file, "x");
      std::filesystem::create_symlink("a.dat", folder.Path() + "/data/link.dat");
      std::filesystem::create_symlink("missing.dat", folder.Path() + "/data/gone.dat");
      std::filesystem::create_symlink(".", folder.Path() + "/data/Loop");
      THostPlatform host(folder.Path());
      TNoTypePlatform untyped(folder.Path());
      THostPlatform& platform = typed ? host : untyped;
      // Every folder is read before the change.
      EXPECT_EQ(platform.FindFile("data", "sub\\b.dat"), "Sub/b.dat") << name;
      EXPECT_EQ(platform.ListFiles("data").size(), 4u) << name;
      c.Change(platform);
      EXPECT_EQ(platform.FindFile("data", c.Sought), c.Found) << name;
      EXPECT_EQ(platform.FileExists(std::string("data/") + c.Sought), !c.Found.empty()) << name;
      EXPECT_EQ(platform.ListFiles("data"), c.Listed) << name;
      EXPECT_EQ(platform.FindCaseClashes("data"), std::vector<std::vector<std::string>>{}) << name;
    }
}

// Names are one to Windows as CompareStringOrdinal ignoring case takes them: each UTF-16 code unit
// in upper case, whatever the ANSI code page, and a name that is no UTF-8 is read as ANSI bytes.
TEST(HostPlatform, NamesThatDifferOnlyInCase) {
  struct TCase {
    const char* Name;
    int CodePage;
    std::vector<std::string> Files;  // in data, as the file system names them
    bool Clash;
  } cases[] = {
      {"ASCII", 1252, {"hud.dat", "HUD.dat"}, true},
      {"omega and zhe", 1252, {"\xCE\xA9.dat", "\xD0\x96.dat"}, false},
      {"omega and zhe where the code page has zhe", 1251, {"\xCE\xA9.dat", "\xD0\x96.dat"}, false},
      {"omega in both cases where the code page lacks it", 1252, {"\xCF\x89.dat", "\xCE\xA9.dat"}, true},
      {"omega in both cases where the code page has it", 1253, {"\xCF\x89.dat", "\xCE\xA9.dat"}, true},
      {"y with diaeresis whose capital the code page lacks", 437, {"\xC3\xBF.dat", "\xC5\xB8.dat"}, true},
      {"micro and capital mu", 1252, {"\xC2\xB5.dat", "\xCE\x9C.dat"}, true},
      {"sharp s has no simple upper case", 1252, {"stra\xC3\x9F" "e.dat", "STRASSE.dat"}, false},
      {"a name in ANSI bytes and one in UTF-8", 1252, {"\xE9t\xE9.dat", "\xC3\x89T\xC3\x89.dat"}, true},
      {"beyond U+FFFF no case", 1252, {"\xF0\x90\x90\xA8.dat", "\xF0\x90\x90\x80.dat"}, false},
  };
  for (const TCase& c : cases) {
    TTestFolder folder;
    folder.MakeFolder("data");
    for (const std::string& file : c.Files) folder.Write("data/" + file, "");
    THostPlatform platform(folder.Path(), c.CodePage);
    EXPECT_EQ(platform.FindCaseClashes("data").size(), c.Clash ? 1u : 0u) << c.Name;
  }
}

// A script's name, in the ANSI code page, finds a file named in UTF-8 in any case, and its path
// comes back in that code page, its folders' names too.
TEST(HostPlatform, FindsAnAnsiNameInAnyCase) {
  TTestFolder folder;
  folder.MakeFolder("data");
  folder.Write("data/\xCF\x89mega.dat", "");  // ωmega.dat
  folder.Write("data/\xCE\xA9.dat", "");      // Ω.dat
  folder.Write("data/\xCE\xA9/a.dat", "");    // Ω/a.dat
  EXPECT_EQ(THostPlatform(folder.Path(), 1253).FindFile("data", "\xD9MEGA.DAT"), "\xF9mega.dat") << "1253: Omega is 0xD9";
  EXPECT_EQ(THostPlatform(folder.Path(), 1253).FindFile("data", "\xD9\\A.DAT"), "\xD9/a.dat") << "a folder's name too";
  EXPECT_EQ(THostPlatform(folder.Path(), 1252).FindFile("data", "?.dat"), "") << "1252 lacks Omega";
}

TEST(HostPlatform, FindsNamesAsWindowsDoes) {
  TTestFolder folder;
  folder.MakeFolder("Data");
  folder.Write("Data/Hud.DAT", "hud");
  folder.MakeFolder("Data/HUD.DAT");  // of the file's name but for case: it hides the file from no lookup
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
  EXPECT_TRUE(THostPlatform(folder.Path() + "/Data").FileExists("..\\impbig.exe")) << "above the folder names start in";
  std::unique_ptr<TInputFile> file = platform.OpenForReading("data\\HUD.dat");
  ASSERT_NE(file, nullptr);
  EXPECT_FALSE(platform.CreateNewFile("data/hud.dat")) << "a file of that name in another case exists";
  ASSERT_TRUE(platform.RemoveFile("impbig.EXE"));
  EXPECT_FALSE(folder.Exists("IMPBIG.EXE"));
}

// A move that must not replace takes only a free name: never one that a file or a link holds,
// even a link that leads nowhere.
TEST(HostPlatform, MovesToAFreeNameOnlyWhenAsked) {
  TTestFolder folder;
  folder.Write("new.txt", "new");
  folder.Write("taken.txt", "old");
  std::filesystem::create_symlink("nowhere.txt", folder.Path() + "/dangling.txt");
  THostPlatform platform(folder.Path());
  EXPECT_FALSE(platform.Move("new.txt", "taken.txt", false));
  EXPECT_FALSE(platform.Move("new.txt", "dangling.txt", false));
  EXPECT_EQ(folder.Read("taken.txt"), "old");
  EXPECT_TRUE(std::filesystem::is_symlink(folder.Path() + "/dangling.txt"));
  EXPECT_TRUE(platform.Move("new.txt", "free.txt", false));
  EXPECT_EQ(folder.Read("free.txt"), "new");
  EXPECT_TRUE(platform.Move("free.txt", "taken.txt", true));
  EXPECT_EQ(folder.Read("taken.txt"), "new");
}

// Windows removes no file that is open, for reading or for writing, and moves none, nor over one.
TEST(HostPlatform, RefusesToRemoveOrMoveAnOpenFile) {
  TTestFolder folder;
  folder.Write("setup.ini", "x");
  folder.Write("other.txt", "y");
  TTestPlatform platform(folder.Path());
  {
    const std::unique_ptr<TInputFile> reading = platform.OpenForReading("setup.ini");
    const std::unique_ptr<TOutputFile> writing = platform.CreateNewFile("new.txt");
    EXPECT_FALSE(platform.RemoveFile("SETUP.INI"));
    EXPECT_FALSE(platform.Move("new.txt", "other.txt", true));
    EXPECT_FALSE(platform.Move("other.txt", "setup.ini", true));
    EXPECT_EQ(platform.Log, (std::vector<std::string>{
                                "create new.txt", "remove SETUP.INI", "refused remove SETUP.INI: it is open",
                                "move new.txt other.txt", "refused move new.txt: it is open",
                                "move other.txt setup.ini", "refused move over setup.ini: it is open"}));
  }
  EXPECT_TRUE(platform.Move("new.txt", "other.txt", true));
  EXPECT_TRUE(platform.RemoveFile("setup.ini"));
  EXPECT_FALSE(folder.Exists("setup.ini"));
  EXPECT_EQ(folder.Read("other.txt"), "");
}

// A staged file is held open until it goes in place, which it does under a name that nothing
// holds in any case, a link that leads nowhere included, or until it is withdrawn.
TEST(HostPlatform, PutsAStagedFileInPlaceUnderAFreeNameOnly) {
  struct TCase {
    const char* Name;
    std::function<void(const TTestFolder&)> Arrange;
    bool InPlace;
  } cases[] = {
      {"nothing there", [](const TTestFolder&) {}, true},
      {"a file", [](const TTestFolder& f) { f.Write("setup.bat", "planted"); }, false},
      {"a file in another case", [](const TTestFolder& f) { f.Write("SETUP.BAT", "planted"); }, false},
      {"a link that leads nowhere",
       [](const TTestFolder& f) { std::filesystem::create_symlink(f.Path() + "/nowhere", f.Path() + "/setup.bat"); },
       false},
  };
  for (const TCase& c : cases) {
    TTestFolder folder;
    c.Arrange(folder);
    THostPlatform platform(folder.Path());
    const std::unique_ptr<TStagedFile> staged = platform.CreateStagedFile("setup.bat.partial");
    ASSERT_NE(staged, nullptr) << c.Name;
    EXPECT_TRUE(staged->Write("batch") && staged->Close()) << c.Name;
    EXPECT_FALSE(platform.RemoveFile("setup.bat.partial")) << c.Name << ": it is held";
    EXPECT_EQ(staged->PutInPlace("setup.bat"), c.InPlace) << c.Name;
    if (!c.InPlace) {
      EXPECT_TRUE(staged->Withdraw()) << c.Name;
    } else {
      EXPECT_EQ(folder.Read("setup.bat"), "batch") << c.Name;
    }
    EXPECT_FALSE(folder.Exists("setup.bat.partial")) << c.Name;
  }
}

}  // namespace
