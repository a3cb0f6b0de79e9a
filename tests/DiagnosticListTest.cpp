// The diagnostics of a check that setupcheck shows and counts (TDiagnosticList, TSuppressions):
// a thousand at most, the errors first, the rest counted by code; those turned off; --strict.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "CheckRun.h"
#include "TDiagnosticList.h"
#include "TestFolder.h"

namespace {

// A script with a diagnostic on every line keeps a thousand, the errors first, and counts the rest
// by code.
TEST(DiagnosticList, ManyDiagnostics) {
  TTestFolder folder;
  // The folder exists but stays empty, so a.dat gets a missing-data-file error of its own; with
  // the brackets that makes two codes to count among the diagnostics left out.
  folder.MakeFolder("data");
  std::string script = "# refused lines\n";
  for (int i = 0; i < 3000; ++i) script += "[\n";
  folder.Write("setup.ini", script + "[UPDATE]\nmain.big\n[INSERT]\na.dat\n");  // and a.dat is missing
  const TCheckRun run = Check(folder, {});
  EXPECT_EQ(run.Status, 1);
  const std::string text = Diagnostics(folder, run.Err);
  // One line for each of the 1000 diagnostics shown, plus the closing line that counts the rest.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1001);
  EXPECT_EQ(text.rfind("setup.ini:2:1: error: ", 0), 0u) << text.substr(0, 200);
  EXPECT_NE(text.find("setup.ini:1001:1: error: "), std::string::npos);
  EXPECT_EQ(text.find("setup.ini:1002:"), std::string::npos);
  EXPECT_NE(text.find("\nsetupcheck: 2000 more stray-bracket errors and 1 more missing-data-file error not shown\n"),
            std::string::npos)
      << text.substr(text.size() - 300);
  // The same script again as JSON, which comes in Out rather than Err. The total in "omitted" must
  // be the sum of the counts by code: 2000 + 1 = 2001.
  const nlohmann::json document = nlohmann::json::parse(Check(folder, {"--format", "json"}).Out);
  EXPECT_EQ(document["diagnostics"].size(), 1000u);
  EXPECT_EQ(document["omitted"], 2001);
  EXPECT_EQ(document["omittedByCode"], nlohmann::json::parse(R"({"stray-bracket": 2000, "missing-data-file": 1})"));

  // An error after a thousand warnings is shown, in its place at the end.
  folder.Write("data/a.dat", "");
  script = "[UPDATE]\nmain.big\n[INSERT]\na.dat\n[REBUILD]\n\n";
  for (int i = 0; i < 1998; ++i) script += "a.dat\n";
  folder.Write("setup.ini", script + "[INFO]\none\n\n[INFO]\ntwo\n\n[Info]\n");
  const TCheckRun hidden = Check(folder, {});
  EXPECT_EQ(hidden.Status, 1);
  const std::string shown = Diagnostics(folder, hidden.Err);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 1001);
  EXPECT_EQ(shown.rfind("setup.ini:7:1: warning: 'a.dat' does nothing", 0), 0u) << shown.substr(0, 200);
  EXPECT_NE(shown.find("\nsetup.ini:1005:1: warning: 'a.dat' does nothing"), std::string::npos);
  EXPECT_NE(shown.find("\nsetup.ini:2011:1: error: '[Info]' is not a header: headers are upper case, [INFO] "
                       "[header-case]\nsetupcheck: 999 more ignored-line warnings and 2 more info-replaced warnings not "
                       "shown\n"),
            std::string::npos)
      << shown.substr(shown.size() - 300);
  const nlohmann::json errorFirst = nlohmann::json::parse(Check(folder, {"--format", "json"}).Out);
  // The error is first in the choice of what to keep, not in the output: the thousand kept are
  // listed by line, so it comes last.
  EXPECT_EQ(errorFirst["diagnostics"].back()["severity"], "error");
  EXPECT_EQ(errorFirst["omittedByCode"], nlohmann::json::parse(R"({"ignored-line": 999, "info-replaced": 2})"));
}

// Only the diagnostics shown have their messages made; the rest are counted by their code.
TEST(DiagnosticList, MessagesOnlyOfThoseShown) {
  // Counts the calls that build a message. It is static so that the lambda below can change it
  // without capturing anything.
  static std::size_t made = 0;
  const TDiagnosticCode counted{TCheckKind::IgnoredLine, "ignored-line", TSeverity::Warning, [](const TFinding& f) {
                                  ++made;
                                  return f.Text;
                                }};
  const TSuppressions suppressions;
  TDiagnosticList list(suppressions);
  // Added from the last line to the first, so that neither the choice nor the order of those shown
  // can come from the order of adding.
  for (int line = 5000; line > 0; --line) {
    TFinding finding;
    // The text carries the line number, so the checks below can tell which findings were kept and
    // that each message was made from its own finding.
    finding.Text = "line " + std::to_string(line);
    list.Add({&counted, line, 1, finding});
  }
  std::vector<TDiagnostic> shown;
  std::map<std::string, std::size_t> omitted;
  bool warned = false;
  // Messages are made by the time this returns: one for each diagnostic shown, none for the 4000
  // that are only counted.
  list.Finish(shown, omitted, warned);
  EXPECT_EQ(made, ShownDiagnostics);
  // An assertion that ends the test, because front and back below need a list that isn't empty.
  ASSERT_EQ(shown.size(), ShownDiagnostics);
  EXPECT_EQ(shown.front().Text, "line 1");
  EXPECT_EQ(shown.back().Text, "line 1000");
  EXPECT_EQ(shown.back().Name, "ignored-line");
  EXPECT_EQ(omitted, (std::map<std::string, std::size_t>{{"ignored-line", 4000}}));
  EXPECT_TRUE(warned);
}

// With --strict a warning makes the status 1, where without it the status stays 0; a note changes
// the status in neither case.
TEST(DiagnosticList, StrictCountsWarnings) {
  TTestFolder folder;
  // A note, here that there is no data folder, is no warning.
  folder.Write("setup.ini", "[UPDATE]\nmain.big\n[REBUILD]\n");
  const TCheckRun noted = Check(folder, {"--strict"});
  EXPECT_EQ(noted.Status, 0);
  EXPECT_NE(noted.Err.find(": note: "), std::string::npos) << noted.Err;
  // With a data folder the note is gone, and the second [INFO] gives the script a warning to
  // count.
  folder.MakeFolder("data");
  folder.Write("setup.ini", "[INFO]\na\n\n[INFO]\nb\n");
  EXPECT_EQ(Check(folder, {}).Status, 0);
  const TCheckRun strict = Check(folder, {"--strict", "--about"});
  EXPECT_EQ(strict.Status, 1);
  // A check that fails under --strict prints no about text, although --about asks for it.
  EXPECT_EQ(strict.Out, "");
}

// A "# setupcheck: disable=" line before the first header, and --disable, turn warnings and notes
// off for the whole script, those of earlier lines and of the data folder too; never errors, and
// nowhere else. --strict counts only what is shown.
TEST(DiagnosticList, Suppressions) {
  // The line numbers matter to the cases: the blank line is 5 and b.dat is 6. A directive put in
  // front moves them to 6 and 7, as the expected messages have them.
  const std::string ignored = "[UPDATE]\nmain.big\n[INSERT]\na.dat\n\nb.dat\n[REBUILD]\n";
  const std::string ignoredWarning =
      "setup.ini:6:1: warning: 'b.dat' does nothing: the blank line at line 5 ended the section before it "
      "[ignored-line]\n";
  // Each case is one run of the checker. Err is the whole expected text, so a diagnostic too many
  // fails as surely as one missing. Columns point at the code within a directive: "# setupcheck:
  // disable=" has 22 characters, so its first code is at column 23, the one after "ignored-line,"
  // at 36.
  struct TCase {
    const char* Name;
    int Data;  // 0: the package has no data folder; 1: it has a.dat; 2: also x.dat and X.dat, which clash
    std::string Script;
    std::vector<std::string> Arguments;
    int Status;
    std::string Err;
  } cases[] = {
      {"a warning and the data folder's note", 0,
       "# setupcheck: disable=ignored-line,no-data-folder\n[UPDATE]\nmain.big\n[REBUILD]\n\nb.dat\n", {"--strict"}, 0, ""},
      {"the data folder's names that clash", 2, "#setupcheck: disable=case-clash,unused-data-file\n" + ignored, {}, 0,
       "setup.ini:7:1: warning: 'b.dat' does nothing: the blank line at line 6 ended the section before it "
       "[ignored-line]\n"},
      {"with spaces", 1, "#  setupcheck: disable= ignored-line , unused-target\n" + ignored, {"--strict"}, 0, ""},
      {"without spaces", 1, "#setupcheck:disable=ignored-line\n" + ignored, {"--strict"}, 0, ""},
      {"with spaces around its words", 1, "# setupcheck : disable = ignored-line\n" + ignored, {"--strict"}, 0, ""},
      {"no directive", 1, "# setupcheck: disabled=ignored-line\n" + ignored, {"--strict"}, 1,
       "setup.ini:7:1: warning: 'b.dat' does nothing: the blank line at line 6 ended the section before it "
       "[ignored-line]\n"},
      {"from the command line", 1, ignored, {"--disable", "ignored-line", "--strict"}, 0, ""},
      {"from the command line, as a list", 1, ignored + "[UPDATE]\nother.big\n",
       {"--disable=unused-target, ignored-line", "--strict"}, 0, ""},
      {"another code", 1, "# setupcheck: disable=unused-target\n" + ignored, {"--strict"}, 1,
       "setup.ini:7:1: warning: 'b.dat' does nothing: the blank line at line 6 ended the section before it "
       "[ignored-line]\n"},
      {"an error is shown", 1, "# setupcheck: disable=header-case\n[insert]\n", {}, 1,
       "setup.ini:1:23: warning: 'header-case' is an error, which can't be turned off: the installer refuses the "
       "script [disable-invalid]\n"
       "setup.ini:2:1: error: '[insert]' is not a header: headers are upper case, [INSERT] [header-case]\n"},
      {"an unknown code", 1, "# setupcheck: disable=ignored-line,ignored-lines,\n" + ignored, {}, 0,
       "setup.ini:1:36: warning: no diagnostic has the code 'ignored-lines': did you mean ignored-line? "
       "[disable-invalid]\n"
       "setup.ini:1:50: warning: no diagnostic has the code ''; setup-ini.html lists every code [disable-invalid]\n"},
      {"after the first header", 1, ignored + "# setupcheck: disable=ignored-line\n", {}, 0,
       ignoredWarning +
           "setup.ini:8:1: warning: '# setupcheck: disable=ignored-line' turns nothing off after the first header: "
           "put it before the first header [disable-misplaced]\n"},
      {"a misplaced one is not turned off", 1,
       "# setupcheck: disable=disable-misplaced\n" + ignored + "# setupcheck: disable=ignored-line\n", {}, 0,
       "setup.ini:1:23: warning: 'disable-misplaced' can't be turned off: the directive it names does nothing "
       "[disable-invalid]\n"
       "setup.ini:7:1: warning: 'b.dat' does nothing: the blank line at line 6 ended the section before it "
       "[ignored-line]\n"
       "setup.ini:9:1: warning: '# setupcheck: disable=ignored-line' turns nothing off after the first header: "
       "put it before the first header [disable-misplaced]\n"},
      {"a line that the installer takes for about text", 1, "[INFO]\n# setupcheck: disable=no-command\n", {}, 0,
       "setup.ini:1:1: warning: the script writes no command, so the installer changes nothing in the game: name "
       "the game file under [UPDATE], the files to put in it under [INSERT], and end with [REBUILD] [no-command]\n"
       "setup.ini:1:1: warning: the data folder 'data' holds 1 file that no command inserts ('a.dat'): the player "
       "never gets it; name it under [INSERT] or [INSERTCOM], or take it out of the package [unused-data-file]\n"
       "setup.ini:2:1: warning: '# setupcheck: disable=no-command' right after [INFO] is taken as a line of the "
       "about text, not as a comment: the line after a header is never tested [lookahead-untested]\n"},
  };
  for (const TCase& c : cases) {
    // A new folder for each case, so that no data file or script is left over from the case
    // before.
    TTestFolder folder;
    if (c.Data > 0) folder.MakeFolder("data");
    for (const char* file : {"a.dat", "x.dat", "X.dat"})
      if (c.Data > (file[0] == 'a' ? 0 : 1)) folder.Write(std::string("data/") + file, "");
    folder.Write("setup.ini", c.Script);
    const TCheckRun run = Check(folder, c.Arguments);
    EXPECT_EQ(run.Status, c.Status) << c.Name;
    EXPECT_EQ(Diagnostics(folder, run.Err), c.Err) << c.Name;
  }

  // Nor is it counted among those not shown, even when it came before the script's directive.
  TTestFolder clashes;
  clashes.MakeFolder("data");
  // 2100 pairs that differ only in case, more than a thousand clashes, so that any counted in
  // spite of the directive would show up at least in the closing line.
  for (int i = 0; i < 2100; ++i) {
    clashes.Write("data/f" + std::to_string(i) + ".dat", "");
    clashes.Write("data/F" + std::to_string(i) + ".dat", "");
  }
  clashes.Write("setup.ini", "# setupcheck: disable=case-clash,unused-data-file\n[INFO]\nx\n");
  // The script's directive and --disable work together here: the option turns off the no-command
  // warning, which a script with only [INFO] would get. Nothing at all is printed, not even a
  // count.
  EXPECT_EQ(Diagnostics(clashes, Check(clashes, {"--disable", "no-command"}).Err), "");

  // What is turned off takes none of the places of the first thousand diagnostics.
  TTestFolder folder;
  folder.MakeFolder("data");
  folder.Write("data/a.dat", "");
  std::string many = "# setupcheck: disable=ignored-line\n[UPDATE]\nmain.big\n[INSERT]\na.dat\n\n";
  for (int i = 0; i < 5000; ++i) many += "b.dat\n";
  folder.Write("setup.ini", many + "[insert]\n");
  const TCheckRun run = Check(folder, {"--format", "json"});
  const nlohmann::json document = nlohmann::json::parse(run.Out);
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(document["diagnostics"].size(), 1u) << run.Out.substr(0, 300);
  // Warnings turned off are not counted as left out either: the error is the whole result.
  EXPECT_EQ(document["omitted"], 0);
}

}  // namespace
