// setupcheck --init (InitScript, RunInit): the script made from a data folder, which the check then
// passes with --strict, each name that it refuses, and the names that --compress matches.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include <string>
#include <vector>

#include "CheckRun.h"
#include "InitScript.h"
#include "TFaultPlatform.h"
#include "THostPlatform.h"
#include "TestFolder.h"

namespace {

// The text of a script made, as --init writes it.
std::string TextOf(const TInitScript& made) {
  TInitScriptFile file(made);
  std::string text;
  char buffer[7];  // small, so that pieces are read across several reads
  for (std::size_t got; file.Read(buffer, sizeof buffer, got) && got != 0;) text.append(buffer, got);
  return text;
}

// --init lists every file of the data folder, and setupcheck then finds nothing in the script
// beyond a note of the names that the batch must quote or escape: it passes --strict.
TEST(InitScript, Init) {
  TTestFolder folder;
  folder.MakeFolder("data");
  folder.MakeFolder("data/my textures");
  for (const char* file : {"hud.dat", "my file.dat", "100%.dat", "my textures/sky.FSH", "my textures/b.dat"})
    folder.Write(std::string("data/") + file, "");
  const TCheckRun made = Check(folder, {"--init", "archives\\main.big", "--compress", "*.fsh", "-o", "setup.ini"});
  ASSERT_EQ(made.Status, 0) << made.Err;
  const std::string script = folder.Read("setup.ini");
  EXPECT_NE(script.find("[UPDATE]\r\narchives\\main.big\r\n\r\n[INSERT]\r\n100%.dat\r\nhud.dat\r\nmy file.dat\r\n"
                        "my textures\\b.dat\r\n\r\n[INSERTCOM]\r\nmy textures\\sky.FSH\r\n\r\n[REBUILD]\r\n"),
            std::string::npos)
      << script;
  const TCheckRun strict = Check(folder, {"--strict"});
  EXPECT_EQ(strict.Status, 0);
  EXPECT_EQ(Diagnostics(folder, strict.Err),
            "setup.ini:12:4: note: setup.bat quotes or escapes 4 names for cmd, the first at line 12 ('100%.dat', for "
            "its '%'): the installer does so itself, nothing to change [needs-escaping]\n");
  const std::string batch = Check(folder, {"--batch"}).Out;
  std::size_t inserts = 0, rebuilds = 0;
  for (std::size_t at = 0; (at = batch.find("impbig /", at)) != std::string::npos; ++at)
    ++(batch[at + 8] == 'i' ? inserts : rebuilds);
  EXPECT_EQ(inserts, 5u);
  EXPECT_EQ(rebuilds, 1u);

  const TCheckRun again = Check(folder, {"--init", "main.big", "-o", "setup.ini"});
  EXPECT_EQ(again.Status, 2);
  EXPECT_NE(again.Err.find("--init never writes over a file"), std::string::npos) << again.Err;
  EXPECT_EQ(folder.Read("setup.ini"), script);

  folder.Write("data/my textures/a[1].dat", "");
  folder.Write("data/aux.dat", "");
  const TCheckRun refused = Check(folder, {"--init", "main.big", "-o", "new.ini"});
  EXPECT_EQ(refused.Status, 1);
  EXPECT_EQ(refused.Err,
            "setupcheck: data: aux.dat: 'aux.dat' names the device aux, not a file: Windows keeps these names, with "
            "any extension, for devices\n"
            "setupcheck: data: my textures\\a[1].dat: 'my textures\\a[1].dat' holds '[' or ']', which only the headers "
            "[SPLASH], [UPDATE], [INSERT], [INSERTCOM], [REBUILD] and [INFO] may\n");
  EXPECT_FALSE(folder.Exists("new.ini"));

  // The script is read back as the installer reads it: a comment, the names after it too, and
  // ANSI bytes that the installer would take for UTF-8.
  THostPlatform platform("");
  const TInitScript readBack = MakeInitScript(platform, "main.big", {"#a.dat", "b[.dat", "c.dat", "d:e.dat"}, {});
  EXPECT_EQ(readBack.Errors, (std::vector<std::string>{
                                 "#a.dat: '#a.dat' holds '#', which would make its line a comment",
                                 "b[.dat: 'b[.dat' holds '[' or ']', which only the headers [SPLASH], [UPDATE], "
                                 "[INSERT], [INSERTCOM], [REBUILD] and [INFO] may",
                                 "d:e.dat: 'd:e.dat' names a drive: name a path inside the data folder, such as hud.dat"}));
  // The names as the file system has them: "caf\xC3\x83\xC2\xA9.dat" is "caf\xC3\xA9.dat" in cp1252.
  EXPECT_EQ(MakeInitScript(platform, "main.big", {"caf\xC3\x83\xC2\xA9.dat"}, {}).Errors,
            (std::vector<std::string>{"caf\xC3\x83\xC2\xA9.dat: the installer reads it as 'caf\xC3\xA9.dat': the "
                                      "script's non-ASCII bytes would be taken for UTF-8"}));
  EXPECT_EQ(MakeInitScript(platform, "main.big", {"\xCE\xA9mega.dat", "caf\xC3\xA9.dat"}, {}).Errors,
            (std::vector<std::string>{"\xCE\xA9mega.dat: '\xCE\xA9mega.dat' holds '\xCE\xA9', which the ANSI code "
                                      "page 1252 lacks: rename it"}));
  // Sorted as the script writes them: "\\" sorts after digits and letters, "/" before them.
  EXPECT_NE(TextOf(MakeInitScript(platform, "main.big", {"a/b.dat", "a2.dat"}, {})).find("a2.dat\r\na\\b.dat\r\n"),
            std::string::npos);
  EXPECT_EQ(MakeInitScript(platform, "..\\main.big", {"a.dat"}, {}).Errors,
            (std::vector<std::string>{"the game file: '..\\main.big' leaves the folder through '..'"}));

  // A file in a subfolder whose name is not ASCII, named in the ANSI code page.
  TTestFolder accented;
  accented.MakeFolder("data");
  accented.MakeFolder("data/\xC3\x9C" "ber");
  accented.Write("data/\xC3\x9C" "ber/x.dat", "");
  const TCheckRun listed = Check(accented, {"--init", "main.big"});
  EXPECT_EQ(listed.Status, 0) << listed.Err;
  EXPECT_NE(listed.Out.find("[INSERT]\r\n\xDC" "ber\\x.dat\r\n\r\n"), std::string::npos) << listed.Out;

  // A data folder that can't be listed gives no script.
  const TCheckRun unlisted = Check(folder, {"--init", "main.big", "-o", "new.ini"}, {TOperation::List});
  EXPECT_EQ(unlisted.Status, 1);
  EXPECT_NE(unlisted.Err.find("the data folder holds no file to insert"), std::string::npos) << unlisted.Err;
  EXPECT_FALSE(folder.Exists("new.ini"));
}

// --init -o writes its script beside the file and puts it there whole, only under a name that no
// entry holds (a dangling link included): a failed write or move leaves neither file behind.
TEST(InitScript, InitWritesItsScriptWhole) {
  TTestFolder folder;
  folder.Write("data/hud.dat", "");
  folder.Write("new.ini.partial", "a run cut short");
  std::filesystem::create_symlink("nowhere.ini", folder.Path() + "/link.ini");
  const struct {
    const char* Name;
    std::string Output;
    std::set<TOperation> Faults;
    std::string Error;
  } cases[] = {
      {"a write that fails", "new.ini", {TOperation::Write}, "new.ini: can't be written"},
      {"a move that fails", "new.ini", {TOperation::Move}, "new.ini: exists or can't be made"},
      {"a dangling link", "link.ini", {}, "link.ini: exists or can't be made"},
  };
  for (const auto& c : cases) {
    const TCheckRun run = Check(folder, {"--init", "main.big", "-o", c.Output}, c.Faults);
    EXPECT_EQ(run.Status, 2) << c.Name;
    EXPECT_NE(run.Err.find(c.Error), std::string::npos) << c.Name << "\n" << run.Err;
    EXPECT_FALSE(folder.Exists("new.ini")) << c.Name;
    EXPECT_FALSE(folder.Exists("new.ini.partial1") || folder.Exists("link.ini.partial")) << c.Name;
    EXPECT_TRUE(std::filesystem::is_symlink(folder.Path() + "/link.ini")) << c.Name;
  }
  EXPECT_EQ(folder.Read("new.ini.partial"), "a run cut short");
  const TCheckRun made = Check(folder, {"--init", "main.big", "-o", "new.ini"});
  EXPECT_EQ(made.Status, 0) << made.Err;
  EXPECT_NE(folder.Read("new.ini").find("[INSERT]\r\nhud.dat\r\n"), std::string::npos);
  EXPECT_FALSE(folder.Exists("new.ini.partial1"));
}

// --init ends on any name, and refuses each name that the installer would not insert as itself,
// with that name's own reason: never the good name after it.
TEST(InitScript, InitRefusesEachNameForItsOwnReason) {
  const std::string bracket = "holds '[' or ']', which only the headers [SPLASH], [UPDATE], [INSERT], [INSERTCOM], "
                              "[REBUILD] and [INFO] may";
  struct TCase {
    const char* Name;
    std::vector<std::string> Files;
    std::vector<std::string> Errors;
  } cases[] = {
      {"a header", {"[INSERT]", "b.dat"}, {"[INSERT]: '[INSERT]' would start a section"}},
      {"every header", {"[INFO]", "[INSERTCOM]", "[REBUILD]", "[SPLASH]", "[UPDATE]", "a.dat"},
       {"[INFO]: '[INFO]' would start a section", "[INSERTCOM]: '[INSERTCOM]' would start a section",
        "[REBUILD]: '[REBUILD]' would start a section", "[SPLASH]: '[SPLASH]' would start a section",
        "[UPDATE]: '[UPDATE]' would start a section"}},
      {"a header and the bracket name it reads ahead", {"[INSERT]", "a[1].dat"},
       {"[INSERT]: '[INSERT]' would start a section", "a[1].dat: 'a[1].dat' " + bracket}},
      {"a header in another case", {"[insert]", "b.dat"},
       {"[insert]: '[insert]' is not a header: headers are upper case, [INSERT]"}},
      {"a line feed", {"a\nb.dat", "c.dat"}, {"a\nb.dat: 'a\nb.dat' holds a line feed, which would end its line of the script"}},
      {"a carriage return", {"a\rb.dat", "c.dat"},
       {"a\rb.dat: 'a\rb.dat' holds a carriage return, which the installer takes out of every line"}},
      {"a Ctrl-Z", {"a\x1A.dat", "c.dat"},
       {"a\x1A.dat: 'a\x1A.dat' holds a Ctrl-Z, where the installer's reading of the script ends"}},
      {"a tab", {"a\tb.dat", "c.dat"},
       {"a\tb.dat: 'a\tb.dat' holds a control character, which a Windows file name can't hold"}},
      {"an empty name", {"", "c.dat"}, {": '' is not inserted as a file of its own"}},
      {"a backslash of a Linux name", {"a\\b.dat", "c.dat"},
       {"a\\b.dat: 'a\\b.dat' holds '\\', which Windows takes for a separator of folders: rename it"}},
      {"a character that the OEM code page lacks", {"\xE2\x82\xAC.dat", "c.dat", "\xE2\x82\xACx.dat"},
       {"\xE2\x82\xAC.dat: '\xE2\x82\xAC.dat' holds a character that the OEM code page lacks, so setup.bat can't name "
        "it",
        "\xE2\x82\xACx.dat: '\xE2\x82\xACx.dat' holds a character that the OEM code page lacks, so setup.bat can't "
        "name it"}},
      {"a command longer than cmd reads", {std::string(4100, 'b'), "c.dat"},
       {std::string(4100, 'b') + ": this line's command would be 8249 bytes long in setup.bat, and cmd reads at most "
                                 "8191 bytes of a line"}},
  };
  for (const TCase& c : cases) {
    THostPlatform platform("");
    EXPECT_EQ(MakeInitScript(platform, "main.big", c.Files, {}).Errors, c.Errors) << c.Name;
  }
  THostPlatform platform("");
  for (const char* header : {"[INFO]", "[INSERT]"})
    EXPECT_EQ(MakeInitScript(platform, header, {"a.dat"}, {}).Errors,
              (std::vector<std::string>{"the game file: '" + std::string(header) + "' would start a section"}))
        << header;
  EXPECT_EQ(MakeInitScript(platform, "m\x80.big", {"a.dat"}, {}).Errors,
            (std::vector<std::string>{"the game file: 'm\xE2\x82\xAC.big' holds a character that the OEM code page lacks, so "
                                      "setup.bat can't name it"}));
  EXPECT_EQ(MakeInitScript(platform, "main\n.big", {"a.dat"}, {}).Errors,
            (std::vector<std::string>{"the game file: 'main\n.big' holds a line feed, which would end its line of "
                                      "the script"}));

  // Through the command, data beside the -o file.
  TTestFolder folder;
  folder.MakeFolder("mod");
  folder.MakeFolder("mod/data");
  for (const char* file : {"[REBUILD]", "a\nb.dat", "hud.dat"}) folder.Write(std::string("mod/data/") + file, "");
  const TCheckRun run = Check(folder, {"--init", "main.big", "-o", "mod/setup.ini"});
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Err,
            "setupcheck: mod/data: [REBUILD]: '[REBUILD]' would start a section\n"
            "setupcheck: mod/data: a\\x0ab.dat: 'a\\x0ab.dat' holds a line feed, which would end its line of the "
            "script\n");
  EXPECT_FALSE(folder.Exists("mod/setup.ini"));
  // What no name shows alone: the script would not pass --strict, and is not written.
  folder.MakeFolder("clash");
  folder.MakeFolder("clash/data");
  for (const char* file : {"a.dat", "A.dat"}) folder.Write(std::string("clash/data/") + file, "");
  const TCheckRun clash = Check(folder, {"--init", "file=main.big", "-o", "clash/setup.ini"});
  EXPECT_EQ(clash.Status, 1);
  EXPECT_EQ(clash.Err,
            "setupcheck: the script would not pass --strict: warning: the data folder 'clash/data' holds files that "
            "differ only in case ('A.dat', 'a.dat'): Windows holds only one of them, so the package is broken when "
            "unpacked there [case-clash]\n"
            "setupcheck: the script would not pass --strict: warning: 'file=main.big' holds '=': the installer takes "
            "the whole line for the game file's path, not for a setting; write 'main.big' [equals-in-target]\n");
  EXPECT_FALSE(folder.Exists("clash/setup.ini"));
  // A name is shown as the folder holds it, not as the ANSI code page would have it.
  folder.MakeFolder("omega");
  folder.MakeFolder("omega/data");
  for (const char* file : {"\xCE\xA9mega.dat", "hud.dat"}) folder.Write(std::string("omega/data/") + file, "");
  const TCheckRun omega = Check(folder, {"--init", "main.big", "-o", "omega/setup.ini"});
  EXPECT_EQ(omega.Status, 1);
  EXPECT_EQ(omega.Err, "setupcheck: omega/data: \xCE\xA9mega.dat: '\xCE\xA9mega.dat' holds '\xCE\xA9', which the ANSI "
                       "code page 1252 lacks: rename it\n");
  const TCheckRun game = Check(folder, {"--init", "\xCE\xA9.big", "-o", "omega/setup.ini"});
  EXPECT_EQ(game.Status, 1);
  EXPECT_EQ(game.Err, "setupcheck: the game file: '\xCE\xA9.big' holds '\xCE\xA9', which the ANSI code page 1252 lacks: no "
                      "script can name it\n");
  const TCheckRun missing = Check(folder, {"--init", "main.big", "-o", "setup.ini"});
  EXPECT_EQ(missing.Status, 2);
  EXPECT_EQ(missing.Err, "setupcheck: no data folder 'data': name the folder of the package's files with --data DIR\n");
}

// A file deeper than a path can name is found, and refused for what keeps it out of a script: no
// command can name it.
TEST(InitScript, InitFindsAFileDeeperThanAPathCanName) {
  TTestFolder folder;
  std::vector<std::string> parts = {"data"};
  parts.insert(parts.end(), 2100, "d");
  parts.push_back("bottom.dat");
  folder.WriteDeep(parts);
  folder.Write("data/top.dat", "");
  std::string name;
  for (int i = 0; i < 2100; ++i) name += "d\\";
  const TCheckRun made = Check(folder, {"--init", "main.big", "-o", "setup.ini"});
  EXPECT_EQ(made.Status, 1);
  EXPECT_EQ(made.Err, "setupcheck: data: " + name + "bottom.dat: this line's command would be 8469 bytes long in "
                      "setup.bat, and cmd reads at most 8191 bytes of a line\n");
  EXPECT_FALSE(folder.Exists("setup.ini"));
}

// --compress matches names as Windows does, and a pattern of many stars takes no longer than
// its length times the name's.
TEST(InitScript, CompressPatterns) {
  const std::string as(40, 'a');
  struct TCase {
    const char* Pattern;
    std::string Name;
    bool Compressed;
  } cases[] = {
      {"*.fsh", "sky.FSH", true},           {"*.fsh", "sky.fsh.bak", false},   {"s?y.*", "SKY.dat", true},
      {"s?y.*", "sy.dat", false},           {"*", "x", true},                  {"a*b*c", "aXbYc", true},
      {"a*b*c", "aXcYb", false},            {"**a", "ba", true},               {"*a*", "xyz", false},
      {"*a*a*a*a*a*a*a*a*a*a*a*a*b", as, false}, {"*a*a*a*a*a*a*a*a*a*a*a*a*a", as, true},
      {"hud.dat*", "hud.dat", true},
  };
  for (const TCase& c : cases) {
    THostPlatform platform("");
    const TInitScript made = MakeInitScript(platform, "main.big", {c.Name}, {c.Pattern});
    ASSERT_TRUE(made.Errors.empty()) << c.Pattern;
    EXPECT_EQ(TextOf(made).find("[INSERTCOM]\r\n" + c.Name + "\r\n") != std::string::npos, c.Compressed)
        << c.Pattern << " " << c.Name;
    EXPECT_EQ(made.Unmatched, c.Compressed ? std::vector<std::string>() : std::vector<std::string>{c.Pattern})
        << c.Pattern << " " << c.Name;
  }
  // A pattern is matched against a file's own name, however deep its folder.
  THostPlatform platform("");
  const TInitScript deep = MakeInitScript(platform, "main.big", {"art/sky/sky.fsh"}, {"sky.*"});
  EXPECT_NE(TextOf(deep).find("[INSERTCOM]\r\nart\\sky\\sky.fsh\r\n"), std::string::npos) << TextOf(deep);
}

// A pattern that matches no file, as one pasted into cmd with its quotes, is a warning, and the
// script is not written unless it is turned off; the patterns that match are not named.
TEST(InitScript, UnmatchedCompressPattern) {
  TTestFolder folder;
  folder.MakeFolder("data");
  for (const char* file : {"hud.dat", "sky.fsh"}) folder.Write(std::string("data/") + file, "");
  const TCheckRun quoted =
      Check(folder, {"--init", "main.big", "--compress", "*.fsh", "--compress", "'*.fsh'", "-o", "setup.ini"});
  EXPECT_EQ(quoted.Status, 1);
  EXPECT_EQ(quoted.Err,
            "setupcheck: warning: --compress ''*.fsh'' matches no file of the data folder 'data', so nothing is "
            "inserted compressed by it: a pattern is matched against each file's own name, such as *.fsh, and in cmd "
            "it is written without quotes [unmatched-compress]\n");
  EXPECT_FALSE(folder.Exists("setup.ini"));
  const TCheckRun disabled = Check(folder, {"--init", "main.big", "--compress", "'*.fsh'", "--disable",
                                            "unmatched-compress", "-o", "setup.ini"});
  EXPECT_EQ(disabled.Status, 0) << disabled.Err;
  EXPECT_TRUE(folder.Exists("setup.ini"));
}

}  // namespace
