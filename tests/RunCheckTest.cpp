// setupcheck's run of the check (RunCheck): several scripts, standard input, the script that is no
// file or can't be read, and with --batch or --about the installer's own result.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "CheckRun.h"
#include "Package.h"
#include "SetupCheck.h"
#include "TTestPlatform.h"
#include "TStringFiles.h"
#include "TestFolder.h"
#include "Umv_2005setup.h"

namespace {

// Several scripts are checked each on its own, with its own data folder and its own share of
// diagnostics; the worst result is the exit status. JSON holds one document for each, SARIF one
// run for all.
TEST(RunCheck, SeveralScripts) {
  TTestFolder folder;
  folder.MakeFolder("good");
  folder.MakeFolder("good/data");
  folder.Write("good/data/a.dat", "");
  folder.Write("good/setup.ini", "[UPDATE]\nmain.big\n[INSERT]\na.dat\n[REBUILD]\n");
  folder.MakeFolder("warned");
  folder.MakeFolder("warned/data");
  folder.Write("warned/setup.ini", "[INFO]\na\n\n[INFO]\nb\n");
  folder.MakeFolder("refused");
  std::string many;
  for (int i = 0; i < 1005; ++i) many += "[\n";
  folder.Write("refused/setup.ini", many);
  const TCheckRun run = Check(folder, {"good/setup.ini", "warned/setup.ini", "refused/setup.ini"});
  EXPECT_EQ(run.Status, 1);
  const std::string said = Diagnostics(folder, run.Err);
  EXPECT_EQ(said.find("good/"), std::string::npos) << "no note: its data folder is beside it";
  EXPECT_EQ(said.rfind("warned/setup.ini:1:1: warning: the script writes no command", 0), 0u) << said.substr(0, 300);
  EXPECT_NE(said.find("\nwarned/setup.ini:4:1: warning: this [INFO] section replaces the one at line 1"), std::string::npos);
  EXPECT_NE(said.find("\nrefused/setup.ini:999:1: error: "), std::string::npos);
  const std::string closing = "\nsetupcheck: 5 more stray-bracket errors and 1 more no-data-folder note not shown\n";
  EXPECT_EQ(said.substr(said.size() - std::min(said.size(), closing.size())), closing) << "the last script's count";

  EXPECT_EQ(Check(folder, {"good/setup.ini", "warned/setup.ini"}).Status, 0);
  EXPECT_EQ(Check(folder, {"good/setup.ini", "warned/setup.ini", "--strict"}).Status, 1);
  const TCheckRun missing = Check(folder, {"missing/setup.ini", "refused/setup.ini", "good/setup.ini"});
  EXPECT_EQ(missing.Status, 2) << "an I/O error over a refusal";
  EXPECT_NE(missing.Err.find("missing/setup.ini: can't be read: No such file or directory\n"), std::string::npos);
  EXPECT_NE(missing.Err.find("refused/setup.ini:1:1: error: "), std::string::npos) << "the others are checked still";

  const TCheckRun json = Check(folder, {"--format", "json", "warned/setup.ini", "missing/setup.ini", "refused/setup.ini"});
  EXPECT_EQ(json.Status, 2);
  const nlohmann::json document = nlohmann::json::parse(json.Out);
  ASSERT_EQ(document.size(), 1u) << json.Out.substr(0, 300);
  ASSERT_EQ(document["files"].size(), 3u);
  EXPECT_EQ(document["files"][0]["file"], folder.Path() + "/warned/setup.ini");
  EXPECT_EQ(document["files"][0]["accepted"], true);
  EXPECT_EQ(document["files"][0]["diagnostics"].size(), 2u);
  EXPECT_EQ(document["files"][1]["error"], folder.Path() + "/missing/setup.ini: can't be read: No such file or directory");
  EXPECT_EQ(document["files"][2]["accepted"], false);
  EXPECT_EQ(document["files"][2]["diagnostics"].size(), 1000u);
  EXPECT_EQ(document["files"][2]["omitted"], 6);

  const nlohmann::json sarif =
      nlohmann::json::parse(Check(folder, {"--format", "sarif", "warned/setup.ini", "refused/setup.ini"}).Out);
  ASSERT_EQ(sarif["runs"].size(), 1u);
  std::set<std::string> uris;
  for (const nlohmann::json& result : sarif["runs"][0]["results"])
    uris.insert(result["locations"][0]["physicalLocation"]["artifactLocation"]["uri"]);
  EXPECT_EQ(uris.size(), 2u);
  EXPECT_EQ(sarif["runs"][0]["results"].size(), 1002u);
}

// "-" reads the script from standard input; --stdin-name names it and puts its data and package
// folder beside that path, as an editor needs for a buffer not yet saved.
TEST(RunCheck, StandardInput) {
  TTestFolder folder;
  folder.MakeFolder("mod");
  folder.MakeFolder("mod/data");
  folder.Write("mod/data/a.dat", "");
  const std::string script = "[UPDATE]\nmain.big\n[INSERT]\na.dat\n[REBUILD]\n[insert]\n";
  const TCheckRun named = Check(folder, {"--stdin-name", folder.Path() + "/mod/setup.ini", "-"}, {}, script);
  EXPECT_EQ(named.Status, 1);
  EXPECT_EQ(Diagnostics(folder, named.Err),
            "mod/setup.ini:6:1: error: '[insert]' is not a header: headers are upper case, [INSERT] [header-case]\n");
  // Without a place, no data folder: not even one in the working folder, which is not the script's.
  folder.MakeFolder("data");
  const TCheckRun plain = Check(folder, {"-"}, {}, "[UPDATE]\nmain.big\n[INSERT]\na.dat\n[REBUILD]\n");
  EXPECT_EQ(plain.Status, 0);
  EXPECT_EQ(plain.Err, "-:1:1: note: standard input has no data folder: the inserted files are not checked; "
                       "--stdin-name PATH places the script, with its data folder beside PATH [no-data-folder]\n");
  const TCheckRun given = Check(folder, {"--data", folder.Path() + "/data", "-"}, {}, "[UPDATE]\nmain.big\n[INSERT]\na.dat\n[REBUILD]\n");
  EXPECT_EQ(given.Status, 1) << "--data names the folder";
  EXPECT_NE(given.Err.find("-:4:1: error: 'a.dat' is not in the data folder"), std::string::npos) << given.Err;

  const std::string good = "[UPDATE]\nmain.big\n[INSERT]\na.dat\n[REBUILD]\n";
  const TCheckRun batch = Check(folder, {"--batch", "--stdin-name", folder.Path() + "/mod/setup.ini", "-"}, {}, good);
  EXPECT_EQ(batch.Status, 0);
  EXPECT_EQ(batch.Err, "");
  EXPECT_NE(batch.Out.find("impbig /i \"C:\\Games\\Corvath 2005\\main.big\" a.dat data\\a.dat\r\n"), std::string::npos)
      << batch.Out;

  folder.Write("mod/impbig.com", "");
  const TCheckRun shadowed = Check(folder, {"--stdin-name", folder.Path() + "/mod/setup.ini", "-"}, {}, good);
  EXPECT_EQ(shadowed.Status, 1);
  EXPECT_NE(shadowed.Err.find("[shadowing-tool]"), std::string::npos) << shadowed.Err;

  // A script too large to keep in memory is kept in a scratch file, read twice for --batch, and
  // closed, so removed, at the end.
  std::string large = "[UPDATE]\nmain.big\n[INSERT]\n";
  for (int i = 0; i < 100000; ++i) large += "textures\\kit_" + std::to_string(1000000 + i) + ".fsh\n";
  const auto open = [] { return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}); };
  const auto before = open();
  const TCheckRun spilled = Check(folder, {"--batch", "-"}, {}, large + "[REBUILD]\n");
  EXPECT_EQ(open(), before) << "a file left open";
  EXPECT_GT(large.size(), 2u << 20);
  EXPECT_EQ(spilled.Status, 0) << spilled.Err;
  EXPECT_NE(spilled.Out.find("data\\textures\\kit_1099999.fsh\r\nimpbig /r"), std::string::npos)
      << spilled.Out.substr(spilled.Out.size() - 300);
  const TCheckRun refused = Check(folder, {"-"}, {}, large + "[insert]\n");
  EXPECT_EQ(refused.Status, 1);
  EXPECT_NE(refused.Err.find("-:100004:1: error: '[insert]'"), std::string::npos) << refused.Err;
}

// --about shows the about text to people, in UTF-8, and no line of it can act on a terminal or a
// CI log; with -o it writes the box's exact bytes.
TEST(RunCheck, AboutForPeople) {
  TTestFolder folder;
  folder.MakeFolder("data");
  folder.Write("data/a.dat", "");
  const std::string about = "Caf\xE9 \x1B[2J\x07\n::error::forged\n  ::add-mask::x\nfine :: here\n";
  folder.Write("setup.ini", "[UPDATE]\nmain.big\n[INSERT]\na.dat\n[REBUILD]\n[INFO]\n" + about);
  const TCheckRun shown = Check(folder, {"--about"});
  EXPECT_EQ(shown.Status, 0) << shown.Err;
  EXPECT_EQ(shown.Out, "Caf\xC3\xA9 \\x1b[2J\\x07\n\\x3a:error::forged\n  \\x3a:add-mask::x\nfine :: here\n");
  EXPECT_EQ(Check(folder, {"--about", "-o", "about.txt"}).Status, 0);
  EXPECT_EQ(folder.Read("about.txt"), about);
}

TEST(RunCheck, BatchIsTheInstallersOwn) {
  const std::string script =
      "[SPLASH]\r\nSample MOD\r\n\r\n[UPDATE]\r\narchives\\main.big\r\n\r\n[INSERT]\r\nhud.dat\r\nmy file.dat\r\n"
      "100%.dat\r\n\r\n[INSERTCOM]\r\ntextures.dat\r\n\r\n[REBUILD]\r\n\r\n[INFO]\r\nSample MOD 1.0\r\n";
  TTestFolder installed;
  TTestPlatform platform(installed.Path());
  SetUpPackage(installed, platform, script, "D:\\Corvath\\", {"hud.dat", "my file.dat", "100%.dat", "textures.dat"});
  ASSERT_EQ(RunSetup(platform), 0);

  TTestFolder checked;
  checked.Write("setup.ini", script);
  checked.MakeFolder("data");
  for (const char* file : {"hud.dat", "my file.dat", "100%.dat", "textures.dat"}) checked.Write(std::string("data/") + file, "");
  const TCheckRun batch = Check(checked, {"--batch", "--install-dir", "D:\\Corvath\\"});
  EXPECT_EQ(batch.Status, 0);
  EXPECT_EQ(batch.Out, installed.Read("setup.bat"));

  const TCheckRun about = Check(checked, {"--about"});
  EXPECT_EQ(about.Status, 0);
  EXPECT_EQ(about.Out, "Sample MOD 1.0\n");
}

TEST(RunCheck, RefusedBatchPrintsNothing) {
  TTestFolder folder;
  folder.Write("setup.ini", "[UPDATE]\nmain.big\n[INSERT]\na.dat\nb.dat\n[FOO]\n");
  const TCheckRun run = Check(folder, {"--batch"});
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Out, "");
  EXPECT_NE(run.Err.find("setup.ini:6:1: error: "), std::string::npos) << run.Err;
}

// A script that an editor saves anew once the check has read it: the translation for standard
// output reads other bytes.
class TChangingScriptPlatform : public THostPlatform {
 public:
  TChangingScriptPlatform(std::string checked, std::string translated)
      : THostPlatform(""), Checked(std::move(checked)), Translated(std::move(translated)) {}
  std::unique_ptr<TInputFile> OpenForReading(std::string_view) override {
    return std::make_unique<TChangingFile>(Checked, Translated);
  }
  TEntryKind EntryKind(std::string_view, bool) override { return TEntryKind::RegularFile; }

 private:
  class TChangingFile : public TStringInputFile {
   public:
    TChangingFile(std::string checked, std::string translated)
        : TStringInputFile(std::move(checked)), Translated(std::move(translated)) {}
    bool Rewind() override {
      // The first rewind ends the check's look at the encoding; the second starts the translation.
      if (++Rewinds == 2) static_cast<TStringInputFile&>(*this) = TStringInputFile(Translated);
      return TStringInputFile::Rewind();
    }

   private:
    std::string Translated;
    int Rewinds = 0;
  };

  std::string Checked, Translated;
};

TEST(RunCheck, BatchOutputFailures) {
  const std::string script = "[UPDATE]\nmain.big\n[INSERT]\na.dat\n[REBUILD]\n";
  TTestFolder data;
  data.Write("a.dat", "");
  TCheckOptions options;
  options.Mode = TCheckOptions::TMode::Batch;
  options.DataFolder = data.Path();
  options.NoRc = true;  // the platform takes every name for the script
  {
    TChangingScriptPlatform platform(script, "[UPDATE]\nmain.big\n[FOO]\n");
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    EXPECT_EQ(RunSetupCheck(options, platform, stdin, out, err), 2);
    EXPECT_EQ(ReadAll(out), "");
    EXPECT_NE(ReadAll(err).find("setup.ini: changed while it was read"), std::string::npos);
  }
  {
    TChangingScriptPlatform platform(script, script);
    std::FILE* out = std::fopen("/dev/full", "w");
    ASSERT_NE(out, nullptr);
    std::FILE* err = std::tmpfile();
    EXPECT_EQ(RunSetupCheck(options, platform, stdin, out, err), 2);
    std::fclose(out);
    EXPECT_NE(ReadAll(err).find("the batch can't be written to standard output"), std::string::npos);
  }
}

// The script must be a regular file, or a link to one: anything else is refused before a byte is read.
TEST(RunCheck, ScriptThatIsNoFile) {
  namespace fs = std::filesystem;
  TTestFolder folder;
  folder.Write("real.ini", "[UPDATE]\nmain.big\n[REBUILD]\n");
  fs::create_symlink(folder.Path() + "/real.ini", folder.Path() + "/linked.ini");
  fs::create_symlink("/dev/zero", folder.Path() + "/zero.ini");
  folder.MakeFolder("folder.ini");
  folder.MakeFolder("folder.ini/setup.ini");  // the script of the package folder folder.ini
  ASSERT_EQ(mkfifo((folder.Path() + "/fifo.ini").c_str(), 0600), 0);
  EXPECT_EQ(Check(folder, {"linked.ini"}).Status, 0);
  for (const char* file : {"zero.ini", "folder.ini", "fifo.ini"}) {
    const TCheckRun run = Check(folder, {file});
    EXPECT_EQ(run.Status, 2) << file;
    EXPECT_NE(run.Err.find(std::string(file) + (file[0] == 'f' && file[1] == 'o' ? "/setup.ini" : "") +
                           ": is not a regular file"),
              std::string::npos)
        << run.Err;
  }
}

// A package folder given for the script stands for its setup.ini, named so in the diagnostics,
// with its data folder beside it.
TEST(RunCheck, PackageFolder) {
  struct TCase {
    const char* Argument;
    int Status;
    std::string Err;
  } cases[] = {
      {"mymod", 1, "mymod/setup.ini:4:1: error: 'a.dat' is not in the data folder 'mymod/data' [missing-data-file]\n"},
      {"mymod/", 1, "mymod/setup.ini:4:1: error: 'a.dat' is not in the data folder 'mymod/data' [missing-data-file]\n"},
      {"mymod\\", 1,
       "mymod\\setup.ini:4:1: error: 'a.dat' is not in the data folder 'mymod\\data' [missing-data-file]\n"},
      {"sub\\mymod", 1,
       "sub\\mymod\\setup.ini:4:1: error: 'a.dat' is not in the data folder 'sub\\mymod\\data' [missing-data-file]\n"},
      {"empty", 2, "setupcheck: empty/setup.ini: can't be read: No such file or directory\n"},
  };
  TTestFolder folder;
  for (const char* package : {"mymod", "sub", "sub/mymod", "empty"}) folder.MakeFolder(package);
  for (const char* package : {"mymod", "sub/mymod"}) {
    folder.MakeFolder(std::string(package) + "/data");
    folder.Write(std::string(package) + "/setup.ini", "[UPDATE]\nmain.big\n[INSERT]\na.dat\n[REBUILD]\n");
  }
  for (const TCase& c : cases) {
    const TCheckRun run = Check(folder, {c.Argument});
    EXPECT_EQ(run.Status, c.Status) << c.Argument;
    EXPECT_EQ(Diagnostics(folder, run.Err), c.Err) << c.Argument;
  }
}

// --recursive checks every package below a folder, each with its own data folder: not those in
// .git, in another repository (a folder that holds .git, a folder or a file) or in a package's
// data folder, where a setup.ini is a file of the package.
TEST(RunCheck, Recursive) {
  struct TCase {
    std::vector<std::string> Arguments;
    int Status;
    std::string Checked;  // the scripts whose diagnostics were given, in their order
    std::string Err = "";  // the run's own message, if any
  } cases[] = {
      {{"--recursive"}, 0, "./a/b/SETUP.INI ./a/setup.ini ./c d/setup.ini ./data2/setup.ini ./setup.ini"},
      {{"-r", "a"}, 0, "a/b/SETUP.INI a/setup.ini"},
      {{"-r", "a/", "setup.ini"}, 0, "a/b/SETUP.INI a/setup.ini setup.ini"},
      {{"-r", "notes", "a/b"}, 2, "a/b/SETUP.INI", "setupcheck: notes: no folder below it holds a setup.ini: it holds no package\n"},
      {{"a", "a/b"}, 0, "a/setup.ini a/b/setup.ini"},
  };
  TTestFolder folder;
  for (const char* sub : {"data", "data/sub", "a", "a/b", "c d", "data2", "notes", "other", "other/x", "nested",
                          "nested/.git", "nested/x", ".git", "a/b/data"})
    folder.MakeFolder(sub);
  // Each package's script gives one warning and no more: no-command, of its own path.
  for (const char* script : {"setup.ini", "a/setup.ini", "a/b/SETUP.INI", "c d/setup.ini", "data2/setup.ini",
                             "data/sub/setup.ini", "other/setup.ini", "other/x/setup.ini", "nested/x/setup.ini",
                             ".git/setup.ini", "a/b/data/setup.ini"})
    folder.Write(script, "[INFO]\nx\n");
  for (const char* file : {"other/.git", "nested/.git/HEAD", "notes/readme.txt", "a/b/data/x.dat"}) folder.Write(file, "");
  for (const TCase& c : cases) {
    std::string name;
    for (const std::string& argument : c.Arguments) name += argument + " ";
    const TCheckRun run = Check(folder, c.Arguments, {}, "");
    EXPECT_EQ(run.Status, c.Status) << name;
    std::string checked, own;
    std::istringstream lines(Diagnostics(folder, run.Err));
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("setupcheck: ", 0) == 0) {
        own += line + "\n";
        continue;
      }
      const std::string file = line.substr(0, line.find(":1:1: "));
      if (line.find("[no-command]") != std::string::npos) checked += (checked.empty() ? "" : " ") + file;
    }
    EXPECT_EQ(checked, c.Checked) << name;
    EXPECT_EQ(own, c.Err) << name;
  }
  EXPECT_NE(SetupCheckUsage("setupcheck").find("--recursive (-r)"), std::string::npos);
}

TEST(RunCheck, UnreadableFile) {
  TTestFolder folder;
  const TCheckRun run = Check(folder, {"missing.ini"});
  EXPECT_EQ(run.Status, 2);
  EXPECT_NE(run.Err.find("missing.ini: can't be read"), std::string::npos) << run.Err;
}

}  // namespace
