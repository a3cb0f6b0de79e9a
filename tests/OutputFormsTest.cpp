// The forms of setupcheck's diagnostics (*Form.cpp): the gcc lines with every control of outside
// text escaped, and for a terminal in colour with the script's lines; the JSON document, the SARIF
// log's URIs, GitHub's workflow commands.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "CheckRun.h"
#include "CheckOptions.h"
#include "DiagnosticFormats.h"
#include "OutputForms.h"
#include "SourceExcerpt.h"
#include "THostPlatform.h"
#include "TStringFiles.h"
#include "TestFolder.h"

namespace {

TEST(OutputForms, Json) {
  TTestFolder folder;
  folder.MakeFolder("data");
  folder.Write("data/hud.dat", "");
  folder.Write("setup.ini", "[UPDATE]\nmain.big\n[INSERT]\nhud.dat\n\nmenu.dat\n[insert]\n");
  const TCheckRun run = Check(folder, {"--format", "json"});
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Err, "");
  const nlohmann::json document = nlohmann::json::parse(run.Out);
  EXPECT_EQ(document, nlohmann::json::parse(R"({
    "file": ")" + folder.Path() + R"(/setup.ini", "accepted": false, "diagnostics": [
      {"line": 6, "column": 1, "severity": "warning", "name": "ignored-line",
       "message": "'menu.dat' does nothing: the blank line at line 5 ended the section before it"},
      {"line": 7, "column": 1, "severity": "error", "name": "header-case",
       "message": "'[insert]' is not a header: headers are upper case, [INSERT]"}], "omitted": 0,
    "omittedByCode": {}})"));

  folder.Write("setup.ini", "[UPDATE]\nmain.big\n[INSERT]\nhud.dat\nM\xFCller.dat\n[REBUILD]\n");
  const TCheckRun ansi = Check(folder, {"--format", "json"});
  EXPECT_EQ(nlohmann::json::parse(ansi.Out)["diagnostics"][0]["message"],
            "'M\xC3\xBCller.dat' is not in the data folder '" + folder.Path() + "/data'")
      << "the script's ANSI text, in UTF-8";

  folder.Write("setup.ini", "[UPDATE]\nmain.big\n[INSERT]\nhud.dat\n[REBUILD]\n");
  const TCheckRun clean = Check(folder, {"--format", "json"});
  EXPECT_EQ(clean.Status, 0);
  EXPECT_EQ(nlohmann::json::parse(clean.Out)["diagnostics"], nlohmann::json::array());
  EXPECT_EQ(nlohmann::json::parse(clean.Out)["accepted"], true);

  // A script that can't be read, alone or among others, and a folder that the installer refuses:
  // still one document, whose "error" says what standard error says.
  const TCheckRun missing = Check(folder, {"--format", "json", "missing.ini"});
  EXPECT_EQ(missing.Status, 2);
  const std::string path = folder.Path() + "/missing.ini";
  EXPECT_EQ(nlohmann::json::parse(missing.Out),
            nlohmann::json({{"file", path}, {"error", path + ": can't be read: No such file or directory"}}));
  EXPECT_EQ(missing.Err, "setupcheck: " + path + ": can't be read: No such file or directory\n");
  const nlohmann::json several = nlohmann::json::parse(Check(folder, {"--format", "json", "missing.ini", "setup.ini"}).Out);
  EXPECT_EQ(several["files"][0]["error"], path + ": can't be read: No such file or directory");
  EXPECT_EQ(several["files"][1]["accepted"], true);
  const TCheckRun refused = Check(folder, {"--format", "json", "--install-dir", "C:\\a|b\\"});
  EXPECT_EQ(refused.Status, 2);
  EXPECT_EQ("setupcheck: " + nlohmann::json::parse(refused.Out)["error"].get<std::string>() + "\n", refused.Err);
}

// The github form: a workflow command for each diagnostic, as error, warning or notice, on the
// path as given, its values escaped as the runner unescapes them ('%' first; in a property also
// ':' and ','); a script that can't be read is an error of the program's own on it.
TEST(OutputForms, Github) {
  TTestFolder folder;
  folder.MakeFolder("a,b:1%");
  folder.Write("a,b:1%/setup.ini", "[UPDATE]\nmain.big\n[INSERT]\n100%.dat\n\nx.dat\n");
  folder.Write("a,b:1%/data/100%.dat", "");
  const TCheckRun run = Check(folder, {"--format=github", "a,b:1%/setup.ini", "missing.ini"});
  EXPECT_EQ(run.Status, 2);
  const std::string file = "file=a%2Cb%3A1%25/setup.ini";
  EXPECT_EQ(Diagnostics(folder, run.Out),
            "::warning " + file + ",line=4,col=1,title=never-rebuilt::files are inserted into 'main.big' from here on, "
            "but it is not rebuilt after them: add a [REBUILD] section\n"
            "::notice " + file + ",line=4,col=4,title=needs-escaping::setup.bat quotes or escapes 1 name for cmd, the "
            "first at line 4 ('100%25.dat', for its '%25'): the installer does so itself, nothing to change\n"
            "::warning " + file + ",line=6,col=1,title=ignored-line::'x.dat' does nothing: the blank line at line 5 "
            "ended the section before it\n"
            "::error file=missing.ini,title=setupcheck::missing.ini: can't be read: No such file or directory\n");
  EXPECT_EQ(Diagnostics(folder, run.Err), "setupcheck: missing.ini: can't be read: No such file or directory\n");
}

// Text without the colours of a terminal.
std::string WithoutColours(const std::string& text) { return std::regex_replace(text, std::regex("\x1b\\[[0-9;]*m"), ""); }

// For a terminal (--color=always), the gcc lines in colour, each with the line it is about and a
// caret under its column, the line made safe and the caret counting what it shows; a diagnostic
// about the whole script or its package has none, nor has a line too wide to show. Without its
// colours and those lines, the output is the plain form's, byte for byte.
TEST(OutputForms, Terminal) {
  const std::string brackets = "holds '[' or ']', which only the headers [SPLASH], [UPDATE], [INSERT], [INSERTCOM], "
                               "[REBUILD] and [INFO] may [stray-bracket]\n";
  const std::string start = "[UPDATE]\nmain.big\n[INSERT]\na.dat\n";
  struct TCase {
    const char* Name;
    bool Data;
    std::string Script;
    std::string Err;  // without the colours
  } cases[] = {
      {"a caret under the column", true, start + "b[1].dat\n",
       "setup.ini:5:2: error: 'b[1].dat' " + brackets + "    5 | b[1].dat\n      |  ^\n"},
      {"after a letter of two bytes in UTF-8", true, start + "caf\xC3\xA9[1].dat\n",
       "setup.ini:5:5: error: 'caf\xC3\xA9[1].dat' " + brackets + "    5 | caf\xC3\xA9[1].dat\n      |     ^\n"},
      {"after a letter of the ANSI code page", true, start + "caf\xE9[1].dat\n",
       "setup.ini:5:5: error: 'caf\xC3\xA9[1].dat' " + brackets + "    5 | caf\xC3\xA9[1].dat\n      |     ^\n"},
      {"after a tab, shown as spaces", true, start + "x\tb[1].dat\n",
       "setup.ini:5:4: error: 'x\\x09b[1].dat' " + brackets + "    5 | x       b[1].dat\n      |          ^\n"},
      {"after a control, shown escaped", true, start + "\x1b" "b[1].dat\n",
       "setup.ini:5:3: error: '\\x1bb[1].dat' " + brackets + "    5 | \\x1bb[1].dat\n      |      ^\n"},
      {"after what a CI log takes for a command", true, start + "##[x]\n",
       "setup.ini:5:3: error: a comment can't hold '[' or ']': '\\x23#[x]' [bracket-in-comment]\n"
       "    5 | \\x23#[x]\n      |      ^\n"},
      {"past the end of a line", true, "[UPDATE]\nmain.big\n[INSERT]\na.dat\n[REBUILD]\n\nb.dat\n",
       "setup.ini:7:1: warning: 'b.dat' does nothing: the blank line at line 6 ended the section before it "
       "[ignored-line]\n    7 | b.dat\n      | ^\n"},
      {"about the package: no line", false, "[UPDATE]\nmain.big\n[REBUILD]\n",
       "setup.ini:1:1: note: no data folder 'data': the inserted files are not checked [no-data-folder]\n"},
      {"a line too wide to show", true, start + std::string(MaxExcerptColumns, 'x') + "[1].dat\n",
       "setup.ini:5:" + std::to_string(MaxExcerptColumns + 1) + ": error: '" + std::string(MaxExcerptColumns, 'x') +
           "[1].dat' " + brackets},
      {"a UTF-16 script", true, std::string("\xFF\xFE[\0I\0N\0F\0O\0]\0\n\0", 16),
       "setup.ini:1:1: error: the script is saved as UTF-16 (Notepad's \"Unicode\" or \"UTF-16 LE\"), which the "
       "installer reads as bytes: save it as \"UTF-8\" or \"ANSI\" [utf16-script]\n"},
  };
  for (const TCase& c : cases) {
    TTestFolder folder;
    if (c.Data) {
      folder.MakeFolder("data");
      folder.Write("data/a.dat", "");
    }
    folder.Write("setup.ini", c.Script);
    const TCheckRun styled = Check(folder, {"--color=always"});
    EXPECT_EQ(Diagnostics(folder, WithoutColours(styled.Err)), c.Err) << c.Name;
    // The plain lines are the styled ones without colours and without the script's lines.
    const TCheckRun plain = Check(folder, {});
    EXPECT_EQ(styled.Status, plain.Status) << c.Name;
    EXPECT_EQ(std::regex_replace(WithoutColours(styled.Err), std::regex(" *[0-9]* \\| .*\n"), ""), plain.Err) << c.Name;
    EXPECT_EQ(Check(folder, {"--color=never"}).Err, plain.Err) << c.Name;
  }
  // The colours: the place bold, the severity in its own, the caret green.
  TTestFolder folder;
  folder.MakeFolder("data");
  folder.Write("setup.ini", "[UPDATE]\nmain.big\n[INSERT]\nb[1].dat\n");
  EXPECT_EQ(Diagnostics(folder, Check(folder, {"--color=always"}).Err),
            "\x1b[1msetup.ini:4:1:\x1b[0m \x1b[1;35mwarning:\x1b[0m 'b[1].dat' right after [INSERT] is taken as a "
            "file name, not as bracket text: the line after a header is never tested [lookahead-untested]\n"
            "    4 | b[1].dat\n      | \x1b[1;32m^\x1b[0m\n"
            "\x1b[1msetup.ini:4:1:\x1b[0m \x1b[1;31merror:\x1b[0m 'b[1].dat' is not in the data folder 'data' "
            "[missing-data-file]\n"
            "    4 | b[1].dat\n      | \x1b[1;32m^\x1b[0m\n"
            "\x1b[1msetup.ini:4:1:\x1b[0m \x1b[1;35mwarning:\x1b[0m files are inserted into 'main.big' from here "
            "on, but it is not rebuilt after them: add a [REBUILD] section [never-rebuilt]\n"
            "    4 | b[1].dat\n      | \x1b[1;32m^\x1b[0m\n");
}

// A character that a terminal shows in two columns, as the ANSI code pages of East Asia have
// them (only Windows' checker reads those), takes two spaces before the caret; one that it shows
// in none, none.
TEST(OutputForms, ExcerptColumns) {
  struct TCase {
    const char* Name;
    std::string Line;
    std::size_t Caret;
    std::string CaretIndent;
  } cases[] = {
      {"two wide characters", "\xE6\x97\xA5\xE6\x9C\xAC[1]", 6, "      |     "},
      {"a combining accent", "e\xCC\x81[1]", 3, "      |  "},
      {"at the end", "ab", 2, "      |   "},
      {"past the end", "ab", 7, "      |   "},
  };
  for (const TCase& c : cases) {
    TSourceExcerpt excerpt;
    ASSERT_TRUE(MakeSourceExcerpt(12, c.Line, c.Caret, excerpt)) << c.Name;
    EXPECT_EQ(excerpt.Line, "   12 | " + c.Line) << c.Name;
    EXPECT_EQ(excerpt.CaretIndent, c.CaretIndent) << c.Name;
  }
  TSourceExcerpt excerpt;
  // A caret at the end of a line stands past the spaces that its tabs became.
  ASSERT_TRUE(MakeSourceExcerpt(12, "a\tb", 3, excerpt));
  EXPECT_EQ(excerpt.CaretIndent, "      | " + std::string(9, ' '));
  EXPECT_FALSE(MakeSourceExcerpt(1, std::string(MaxExcerptColumns / 2 + 1, '\t'), 0, excerpt));
  EXPECT_TRUE(MakeSourceExcerpt(123456, std::string(MaxExcerptColumns, 'x'), 0, excerpt));
  EXPECT_EQ(excerpt.CaretIndent, "       | ");
}

// --color=auto colours a terminal only, and never with NO_COLOR set (not empty) or for a dumb one.
TEST(OutputForms, AutoColor) {
  using TColor = TCheckOptions::TColor;
  struct TCase {
    bool Terminal;
    const char* NoColor;
    const char* Term;
    TColor Color;
  } cases[] = {
      {true, nullptr, "xterm-256color", TColor::Always}, {true, nullptr, nullptr, TColor::Always},
      {true, "", "xterm", TColor::Always},                {true, "1", "xterm", TColor::Never},
      {true, nullptr, "dumb", TColor::Never},             {false, nullptr, "xterm", TColor::Never},
  };
  for (const TCase& c : cases)
    EXPECT_TRUE(AutoColor(c.Terminal, c.NoColor, c.Term) == c.Color)
        << c.Terminal << " " << (c.NoColor ? c.NoColor : "unset") << " " << (c.Term ? c.Term : "unset");
}

// The json and sarif forms write as each script is checked: a run of several scripts is the
// documents of each, joined, byte for byte as the whole document would be written (two spaces a
// level, "[]" for an empty list); the SARIF run has its invocation after its results.
TEST(OutputForms, Streamed) {
  TTestFolder folder;
  folder.MakeFolder("data");
  folder.Write("data/hud.dat", "");
  std::string many = "[UPDATE]\nmain.big\n[INSERT]\nhud.dat\n[REBUILD]\n\n";
  for (int i = 0; i < 1002; ++i) many += "hud.dat\n";
  folder.Write("many.ini", many);
  folder.Write("clean.ini", "[UPDATE]\nmain.big\n[INSERT]\nhud.dat\n[REBUILD]\n");
  folder.Write("setup.ini", "[UPDATE]\nmain.big\n[INSERT]\nhud.dat\n\nmenu.dat\n[insert]\n");
  const std::vector<std::string> scripts = {"setup.ini", "missing.ini", "clean.ini", "many.ini"};
  const auto run = [&](const char* form, const std::vector<std::string>& files) {
    std::vector<std::string> arguments = {"--format", form};
    arguments.insert(arguments.end(), files.begin(), files.end());
    return Check(folder, arguments).Out;
  };

  const std::string json = run("json", scripts);
  const nlohmann::ordered_json document = nlohmann::ordered_json::parse(json);
  EXPECT_EQ(json, document.dump(2) + "\n");
  ASSERT_EQ(document["files"].size(), scripts.size());
  for (std::size_t i = 0; i < scripts.size(); ++i)
    EXPECT_EQ(document["files"][i], nlohmann::ordered_json::parse(run("json", {scripts[i]}))) << scripts[i];

  const std::string sarif = run("sarif", scripts);
  const nlohmann::ordered_json log = nlohmann::ordered_json::parse(sarif);
  EXPECT_EQ(sarif, log.dump(2) + "\n");
  const nlohmann::ordered_json& all = log["runs"][0];
  std::vector<std::string> members;
  for (const auto& member : all.items()) members.push_back(member.key());
  EXPECT_EQ(members, (std::vector<std::string>{"columnKind", "results", "invocations", "tool"}));
  nlohmann::ordered_json results = nlohmann::ordered_json::array(), notifications = nlohmann::ordered_json::array();
  for (const std::string& script : scripts) {
    const nlohmann::ordered_json one = nlohmann::ordered_json::parse(run("sarif", {script}))["runs"][0];
    EXPECT_EQ(one["tool"], all["tool"]) << script;
    for (const auto& result : one["results"]) results.push_back(result);
    for (const auto& note : one["invocations"][0].value("toolExecutionNotifications", nlohmann::ordered_json::array()))
      notifications.push_back(note);
  }
  EXPECT_EQ(results.size(), 1002u);
  EXPECT_EQ(all["results"], results);
  EXPECT_EQ(all["invocations"], nlohmann::ordered_json::parse(R"([{"executionSuccessful": false,
      "toolExecutionNotifications": )" + notifications.dump() + "}]"));
  EXPECT_EQ(notifications.size(), 2u) << "the script not read, and the diagnostics not shown";
  const std::string clean = run("sarif", {"clean.ini", "clean.ini"});
  EXPECT_EQ(clean, nlohmann::ordered_json::parse(clean).dump(2) + "\n") << "no result";
}

// The SARIF log names each script by a URI that code scanning resolves: the path as given when it
// is relative, a file: URI when it is absolute on either system.
TEST(OutputForms, SarifUris) {
  struct TCase {
    const char* File;
    const char* Uri;
  } cases[] = {
      {"mods/my mod/setup.ini", "mods/my%20mod/setup.ini"},
      {"mods\\setup.ini", "mods/setup.ini"},
      {"/home/me/setup.ini", "file:///home/me/setup.ini"},
      {"C:\\Mods\\setup.ini", "file:///C:/Mods/setup.ini"},
      {"\\\\server\\share\\setup.ini", "file://server/share/setup.ini"},
  };
  THostPlatform platform("");
  for (const TCase& c : cases) {
    TCheckFindings found;
    found.Diagnostics.push_back({TSeverity::Warning, 1, 1, "x", "no-command"});
    std::FILE* out = std::tmpfile();
    const std::unique_ptr<TOutputForm> form = FindOutputForm("sarif")->Make({out, stderr, "setupcheck", false});
    TStringInputFile script("");
    form->Checked(platform, c.File, found, script);
    ASSERT_TRUE(form->End()) << c.File;
    const nlohmann::json sarif = nlohmann::json::parse(ReadAll(out));
    EXPECT_EQ(sarif["runs"][0]["results"][0]["locations"][0]["physicalLocation"]["artifactLocation"]["uri"], c.Uri)
        << c.File;
  }
}

// No text from outside reaches a terminal or a CI log as a control: a C1 control (from cp1252's
// unassigned bytes), DEL, and a bidi control and the last C1 control in the script's path are
// written as escapes.
TEST(OutputForms, ControlsAreEscaped) {
  TTestFolder folder;
  folder.MakeFolder("data");
  folder.Write("a\xE2\x80\xAE" "b\xC2\x9F.ini", "# x\n[\x81\x1B\x7F\n");
  const TCheckRun run = Check(folder, {"a\xE2\x80\xAE" "b\xC2\x9F.ini"});
  EXPECT_EQ(Diagnostics(folder, run.Err),
            "a\\u202eb\\u009f.ini:2:1: error: '[\\u0081\\x1b\\x7f' holds '[' or ']', which only the headers [SPLASH], "
            "[UPDATE], [INSERT], [INSERTCOM], [REBUILD] and [INFO] may [stray-bracket]\n");
}

}  // namespace
