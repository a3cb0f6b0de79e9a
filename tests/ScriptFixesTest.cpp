// setupcheck --fix and --diff: each certain fix written byte for byte into its own line and no
// other, the fixed script's diagnostics the original's less the fixed ones, a second run with
// nothing to do, the fixes that are not certain left alone, and the file written as -o's is.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CheckRun.h"
#include "DiagnosticCodes.h"
#include "TestFolder.h"

namespace {

// The diagnostic lines of a run's standard error, without its closing "setupcheck:" lines, and
// without those of lines. Without unused-data-file too: it is given only for a script that the
// installer accepts, so a fix that makes the script acceptable brings it.
std::string DiagnosticsBut(const TTestFolder& folder, const std::string& err, const std::set<int>& lines = {}) {
  std::istringstream said(Diagnostics(folder, err));
  std::string kept;
  for (std::string line; std::getline(said, line);) {
    if (line.rfind("setupcheck: ", 0) == 0 || line.find("[unused-data-file]") != std::string::npos) continue;
    const int number = std::stoi(line.substr(line.find(':') + 1));
    if (lines.count(number) == 0) kept += line + "\n";
  }
  return kept;
}

// A package whose data folder holds hud.dat, menu.dat and textures/grass.fsh, with script.
void WritePackage(const TTestFolder& folder, const std::string& script) {
  for (const char* file : {"data/hud.dat", "data/menu.dat", "data/textures/grass.fsh"}) folder.Write(file, "");
  folder.Write("setup.ini", script);
}

// Each fixable code, alone and together: the file afterwards, byte for byte; the lines fixed.
TEST(ScriptFixes, EachFix) {
  const std::string rest = "archives\\main.big\n[INSERT]\nhud.dat\n[REBUILD]\n";
  struct TCase {
    const char* Name;
    std::string Script;
    std::string Fixed;
    std::set<int> Lines;
  } cases[] = {
      {"header-case", "# x\n[update]\n" + rest, "# x\n[UPDATE]\n" + rest, {2}},
      {"header-case with spaces", "# x\n [Update]\t\n" + rest, "# x\n[UPDATE]\n" + rest, {2}},
      {"header-spaces", "# x\n  [UPDATE] \n" + rest, "# x\n[UPDATE]\n" + rest, {2}},
      {"misspelt-header, one header near", "# x\n[UPDTE]\n" + rest, "# x\n[UPDATE]\n" + rest, {2}},
      {"misspelt-header, in lower case", "# x\n[UPDATE]\narchives\\main.big\n[insrt]\nhud.dat\n[REBUILD]\n",
       "# x\n[UPDATE]\n" + rest, {4}},
      {"semicolon-comment", "; Green Fields 1.2\n[UPDATE]\n" + rest, "# Green Fields 1.2\n[UPDATE]\n" + rest, {1}},
      {"semicolon-comment after spaces", "  ;by me\n[UPDATE]\n" + rest, "  #by me\n[UPDATE]\n" + rest, {1}},
      {"semicolon-comment, and text below it that the comment leaves ignored", "; Green Fields\nversion 1\n[UPDATE]\n" + rest,
       "# Green Fields\nversion 1\n[UPDATE]\n" + rest, {1}},
      {"a directive begun with ';'", "; setupcheck: disable=ignored-line\n\nx\n[UPDATE]\n" + rest,
       "# setupcheck: disable=ignored-line\n\nx\n[UPDATE]\n" + rest, {1}},
      {"trailing-separator of a target", "[UPDATE]\narchives\\main.big\\\n[INSERT]\nhud.dat\n[REBUILD]\n",
       "[UPDATE]\n" + rest, {2}},
      {"trailing-separators of a target", "[UPDATE]\narchives/main.big\\/\n[INSERT]\nhud.dat\n[REBUILD]\n",
       "[UPDATE]\narchives/main.big\n[INSERT]\nhud.dat\n[REBUILD]\n", {2}},
      {"missing-data-file with data\\", "[UPDATE]\narchives\\main.big\n[INSERT]\ndata\\hud.dat\nDATA/textures\\grass.fsh\n[REBUILD]\n",
       "[UPDATE]\narchives\\main.big\n[INSERT]\nhud.dat\ntextures\\grass.fsh\n[REBUILD]\n", {4, 5}},
      {"all of them, with CR LF",
       "; My mod\r\n\r\n[Splash]\r\nMy mod\r\n\r\n[UPDATE] \r\narchives\\main.big\\\r\n\r\n[INSRT]\r\ndata\\hud.dat\r\n"
       "menu.dat\r\n\r\n[REBUILD]\r\n\r\n[info]\r\nMy mod 1.0\r\n",
       "# My mod\r\n\r\n[SPLASH]\r\nMy mod\r\n\r\n[UPDATE]\r\narchives\\main.big\r\n\r\n[INSERT]\r\nhud.dat\r\n"
       "menu.dat\r\n\r\n[REBUILD]\r\n\r\n[INFO]\r\nMy mod 1.0\r\n",
       {1, 3, 6, 7, 9, 10, 15}},
      {"a UTF-8 script with its byte order mark", "\xEF\xBB\xBF; Caf\xC3\xA9 mod\n[update]\n" + rest,
       "\xEF\xBB\xBF# Caf\xC3\xA9 mod\n[UPDATE]\n" + rest, {1, 2}},
      {"a header as the first line, after a byte order mark", "\xEF\xBB\xBF[Update]\n" + rest,
       "\xEF\xBB\xBF[UPDATE]\n" + rest, {1}},
      {"a UTF-8 script without one", "; Caf\xC3\xA9 \xE2\x82\xAC mod\n[UPDATE]\n" + rest,
       "# Caf\xC3\xA9 \xE2\x82\xAC mod\n[UPDATE]\n" + rest, {1}},
      {"an ANSI script", "; Caf\xE9 mod\n[UPDATE]\n" + rest, "# Caf\xE9 mod\n[UPDATE]\n" + rest, {1}},
      {"a last line without its line feed", "[UPDATE]\narchives\\main.big\n[INSERT]\nhud.dat\n[Rebuild]",
       "[UPDATE]\n" + rest.substr(0, rest.size() - 1), {5}},
  };
  for (const TCase& c : cases) {
    TTestFolder folder;
    WritePackage(folder, c.Script);
    const TCheckRun original = Check(folder, {});
    const TCheckRun diff = Check(folder, {"--diff"});
    EXPECT_EQ(diff.Status, original.Status) << c.Name;
    EXPECT_EQ(folder.Read("setup.ini"), c.Script) << c.Name << ": --diff changes nothing";
    const TCheckRun fixed = Check(folder, {"--fix"});
    EXPECT_EQ(folder.Read("setup.ini"), c.Fixed) << c.Name;
    EXPECT_FALSE(folder.Exists("setup.ini.partial")) << c.Name;
    const TCheckRun after = Check(folder, {});
    EXPECT_EQ(fixed.Status, after.Status) << c.Name << ": the fixed script's status";
    EXPECT_EQ(DiagnosticsBut(folder, after.Err), DiagnosticsBut(folder, original.Err, c.Lines))
        << c.Name << ": the original's diagnostics less the fixed ones";
    EXPECT_EQ(DiagnosticsBut(folder, fixed.Err), DiagnosticsBut(folder, after.Err)) << c.Name << ": what is left";
    EXPECT_EQ(DiagnosticsBut(folder, diff.Err), DiagnosticsBut(folder, after.Err)) << c.Name << ": what is left";
    const std::string count = std::to_string(c.Lines.size()) + (c.Lines.size() == 1 ? " line" : " lines");
    EXPECT_NE(fixed.Err.find("setup.ini: fixed " + count + "; left to fix by hand: "), std::string::npos)
        << c.Name << "\n" << fixed.Err;
    const TCheckRun twice = Check(folder, {"--fix"});
    EXPECT_EQ(folder.Read("setup.ini"), c.Fixed) << c.Name << ": fixing twice changes nothing";
    EXPECT_NE(twice.Err.find("setup.ini: nothing to fix; "), std::string::npos) << c.Name << "\n" << twice.Err;
  }
}

// A fix that is not certain, or that would change more than its line says, is not made: the
// script stays as it is, and its diagnostic is left to fix by hand.
TEST(ScriptFixes, NotCertain) {
  struct TCase {
    const char* Name;
    std::string Script;
    const char* Left;  // the code of the diagnostic left
  } cases[] = {
      {"a misspelt header near two headers", "# x\n[UPDATE]\nmain.big\n[INSERTC]\nhud.dat\n[REBUILD]\n", "misspelt-header"},
      {"a ';' line with a bracket", "; see [INFO]\n[UPDATE]\nmain.big\n[REBUILD]\n", "semicolon-comment"},
      {"a data file's name with a trailing separator", "[UPDATE]\nmain.big\n[INSERT]\ntextures\\\n[REBUILD]\n",
       "trailing-separator"},
      {"a data file's name with a '.' before its trailing separator", "[UPDATE]\nmain.big\n[INSERT]\nhud.dat\\\n[REBUILD]\n",
       "trailing-separator"},
      {"a target that is refused without its separator too", "[UPDATE]\nC:\\games\\\n[REBUILD]\n", "absolute-path"},
      {"a target whose part ends with a dot", "[UPDATE]\narchives\\main.\\\n[REBUILD]\n", "trailing-separator"},
      {"a target that names a folder", "[UPDATE]\narchives\\\n[REBUILD]\n", "trailing-separator"},
      {"data\\ before a name that the data folder lacks", "[UPDATE]\nmain.big\n[INSERT]\ndata\\gone.dat\n[REBUILD]\n",
       "missing-data-file"},
      {"a header with a carriage return inside", "# x\n[upd\rate]\nmain.big\n[REBUILD]\n", "header-case"},
      {"a header with a NUL after it", std::string("# x\n[update]\0x\nmain.big\n[REBUILD]\n", 34), "header-case"},
      {"a misspelt header with a letter beyond ASCII", "# x\n[UPD\xC3\x84TE]\nmain.big\n[REBUILD]\n", "misspelt-header"},
  };
  for (const TCase& c : cases) {
    TTestFolder folder;
    WritePackage(folder, c.Script);
    // The files of the package that these scripts leave out are not what is counted here.
    const TCheckRun fixed = Check(folder, {"--fix", "--disable", "unused-data-file"});
    EXPECT_EQ(fixed.Status, 1) << c.Name;
    EXPECT_EQ(folder.Read("setup.ini"), c.Script) << c.Name;
    EXPECT_NE(fixed.Err.find("[" + std::string(c.Left) + "]\n"), std::string::npos) << c.Name << "\n" << fixed.Err;
    EXPECT_NE(fixed.Err.find("setup.ini: nothing to fix; left to fix by hand: 1 error and 0 warnings\n"), std::string::npos)
        << c.Name << "\n" << fixed.Err;
    EXPECT_EQ(Check(folder, {"--diff"}).Out, "") << c.Name;
  }
}

// --diff prints the fixes as a unified diff with three lines of context, one hunk for changes
// whose contexts meet, and says so of a last line without its line feed; the script stays.
TEST(ScriptFixes, Diff) {
  TTestFolder folder;
  std::string script = "[update]\narchives\\main.big\n[INSERT]\nhud.dat\nmenu.dat\n\n[REBUILD]\n";
  for (int i = 0; i < 8; ++i) script += "# " + std::to_string(i) + "\n";
  script += "[info]\nMy mod";
  WritePackage(folder, script);
  const TCheckRun diff = Check(folder, {"--diff"});
  EXPECT_EQ(diff.Status, 1);
  const std::string path = folder.Path() + "/setup.ini";
  EXPECT_EQ(diff.Out, "--- a/" + path + "\n+++ b/" + path +
                          "\n"
                          "@@ -1,4 +1,4 @@\n"
                          "-[update]\n+[UPDATE]\n archives\\main.big\n [INSERT]\n hud.dat\n"
                          "@@ -13,5 +13,5 @@\n"
                          " # 5\n # 6\n # 7\n-[info]\n+[INFO]\n My mod\n\\ No newline at end of file\n");
  EXPECT_EQ(folder.Read("setup.ini"), script);

  // A script line that a terminal or a CI log would act on is not printed in a diff.
  for (const char* line : {"\x1B]0;title\x07", "::error::forged", "a ##[group] b", "\xE2\x80\xAE" "desrever"}) {
    folder.Write("setup.ini", std::string("# x\n[update]\n") + line + "\n[REBUILD]\n");
    const TCheckRun refused = Check(folder, {"--diff"});
    EXPECT_EQ(refused.Status, 2) << line;
    EXPECT_EQ(refused.Out, "") << line;
    EXPECT_NE(refused.Err.find(": line 7 of the diff holds a control character or what a CI log takes for a workflow "
                               "command: the diff is not printed; --fix writes the fixes\n"),
              std::string::npos)
        << refused.Err;
  }
}

// --fix writes the file as -o does: through FILE.partial, put in place whole; never through a
// link; a failure leaves the script as it was, and nothing beside it.
TEST(ScriptFixes, FileWritten) {
  namespace fs = std::filesystem;
  const std::string script = "# x\n[update]\nmain.big\n[REBUILD]\n";
  TTestFolder folder;
  WritePackage(folder, script);
  for (const TOperation fault : {TOperation::Create, TOperation::Write, TOperation::Move}) {
    const TCheckRun failed = Check(folder, {"--fix"}, {fault});
    EXPECT_EQ(failed.Status, 2) << failed.Err;
    EXPECT_NE(failed.Err.find("setup.ini: can't "), std::string::npos) << failed.Err;
    EXPECT_EQ(folder.Read("setup.ini"), script);
    EXPECT_FALSE(folder.Exists("setup.ini.partial"));
  }
  fs::create_symlink(folder.Path() + "/setup.ini", folder.Path() + "/link.ini");
  const TCheckRun linked = Check(folder, {"--fix", "link.ini"});
  EXPECT_EQ(linked.Status, 2);
  EXPECT_NE(linked.Err.find("link.ini: is not a regular file (a link, a folder or a device): --fix writes over none of "
                            "those\n"),
            std::string::npos)
      << linked.Err;
  EXPECT_TRUE(fs::is_symlink(folder.Path() + "/link.ini"));
  EXPECT_EQ(folder.Read("setup.ini"), script);
  const TCheckRun fixed = Check(folder, {"--fix", "setup.ini"});
  EXPECT_EQ(fixed.Status, 0) << fixed.Err;
  EXPECT_EQ(folder.Read("setup.ini"), "# x\n[UPDATE]\nmain.big\n[REBUILD]\n");
}

// The guide's table of fixes names exactly the codes whose row has a fix.
TEST(ScriptFixes, GuideTable) {
  std::ifstream file(SOURCE_DIR "/docs/setup-ini.md");
  const std::string guide((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::size_t start = guide.find("\n## Fixes\n");
  ASSERT_NE(start, std::string::npos);
  const std::string section = guide.substr(start, guide.find("\n## ", start + 1) - start);
  std::set<std::string> listed, fixable;
  static const std::regex row(R"(\n\| \[([a-z0-9-]+)\]\(#\1\) \|)");
  for (std::sregex_iterator found(section.begin(), section.end(), row), end; found != end; ++found)
    listed.insert((*found)[1].str());
  for (const TDiagnosticCode& code : DiagnosticCodes)
    if (code.Fix != nullptr) fixable.insert(std::string(code.Name));
  EXPECT_EQ(listed, fixable);
}

}  // namespace
