// setupcheck's check of a script (CheckScript, TScriptCheck): each diagnostic of the table on a small
// script, every independent error of one run, the guide's examples and the sample package.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "CheckRun.h"
#include "DiagnosticCodes.h"
#include "Explanations.h"
#include "Package.h"
#include "TestFolder.h"

namespace {

// Runs setupcheck on small packages and compares its exit status, diagnostics and output with what
// a case expects. The table tests loop over their cases: a new TTestFolder gets the script and the
// files that the case needs, Check runs on it, and the error text is compared, mostly after
// Diagnostics has brought it into the form of the expected strings. Which data files exist matters
// as much as the script, since a name without a file and a file without a name each give a
// diagnostic of their own. Two tests work from other sources instead: one runs the code blocks of
// the guide and the sample script, the other compares the code table with the explanations. The
// tests share no state, so they can run alone or in any order.
TEST(CheckScript, Diagnostics) {
  struct TCase {
    const char* Name;
    // Written to setup.ini as these bytes, so a case can choose its encoding. In "caf\xE9%.big"
    // the lone byte E9 is no valid UTF-8 and is read in the ANSI code page; the expected message
    // shows the same letter as the two UTF-8 bytes C3 A9. The column still counts it as one
    // character, which puts the '%' at column 5.
    std::string Script;
    // Warnings and notes leave the status at 0; one error makes it 1, even when a warning stands
    // beside it, as in the [SPLASH] case.
    int Status;
    // Holds the diagnostics in order, or nothing for a script that gives none. Counts in the texts
    // follow from the case: [needs-escaping] says 3 names because 'm%.big' counts once and 'my
    // file.dat' twice, once for each line. The 4100 letters of the long name are below cmd's 8191
    // bytes by themselves; the limit applies to the whole command, here 8249 bytes.
    std::string Err;
    std::vector<std::string> Unused = {};  // files of the data folder besides those that the script names
  } cases[] = {
      {"a clean script", "[UPDATE]\nmain.big\n[INSERT]\na.dat\n[REBUILD]\n", 0, ""},
      {"unused-data-file, once, in the order of the names", "[UPDATE]\nmain.big\n[INSERT]\na.dat\n[REBUILD]\n", 0,
       "setup.ini:1:1: warning: the data folder 'data' holds 4 files that no command inserts ('ab\\D.dat', 'b.dat', "
       "'C.dat', ...): the player never gets them; name each under [INSERT] or [INSERTCOM], or take them out of the "
       "package [unused-data-file]\n",
       {"e.dat", "C.dat", "b.dat", "ab/D.dat", ".gitkeep", "sub/.DS_Store"}},
      {"unused-data-file of one file", "[UPDATE]\nmain.big\n[INSERT]\na.dat\nsub\\.\\A.dat\n[REBUILD]\n", 0,
       "setup.ini:1:1: warning: the data folder 'data' holds 1 file that no command inserts ('b.dat'): the player never "
       "gets it; name it under [INSERT] or [INSERTCOM], or take it out of the package [unused-data-file]\n",
       {"b.dat", "sub/a.dat"}},
      {"no unused-data-file when the script is refused", "[UPDATE]\nmain.big\n[INSERT]\na.dat\n[insert]\n", 1,
       "setup.ini:5:1: error: '[insert]' is not a header: headers are upper case, [INSERT] [header-case]\n", {"b.dat"}},
      {"ignored-line", "[UPDATE]\nmain.big\n[INSERT]\na.dat\n\nb.dat\n[REBUILD]\n", 0,
       "setup.ini:6:1: warning: 'b.dat' does nothing: the blank line at line 5 ended the section before it "
       "[ignored-line]\n"},
      {"lookahead-untested after [INFO], once", "[UPDATE]\nmain.big\n[REBUILD]\n[INFO]\n[x] hello\n", 0,
       "setup.ini:5:1: warning: '[x] hello' right after [INFO] is taken as a line of the about text, not as bracket "
       "text: the line after a header is never tested [lookahead-untested]\n"},
      {"lookahead-untested", "[UPDATE]\nmain.big\n[INSERT]\n#a.dat\n[REBUILD]\n", 0,
       "setup.ini:4:1: warning: '#a.dat' right after [INSERT] is taken as a file name, not as a comment: the line "
       "after a header is never tested [lookahead-untested]\n"},
      {"lookahead-header", "[UPDATE]\nmain.big\n[INSERT]\n[UPDATE]\n[REBUILD]\n", 0,
       "setup.ini:4:1: warning: '[UPDATE]' right after [INSERT] is not a header here: it is taken as a file name; "
       "only a header tested later in the pass starts a section there [lookahead-header]\n"},
      {"info-replaced", "[UPDATE]\nmain.big\n[REBUILD]\n[INFO]\none\n\n[INFO]\ntwo\n", 0,
       "setup.ini:7:1: warning: this [INFO] section replaces the one at line 4: only the last is shown "
       "[info-replaced]\n"},
      {"no-command", "# nothing but about text\n[INFO]\nSample MOD\n", 0,
       "setup.ini:1:1: warning: the script writes no command, so the installer changes nothing in the game: name "
       "the game file under [UPDATE], the files to put in it under [INSERT], and end with [REBUILD] [no-command]\n"},
      {"no-command for an empty script", "", 0,
       "setup.ini:1:1: warning: the script writes no command, so the installer changes nothing in the game: name "
       "the game file under [UPDATE], the files to put in it under [INSERT], and end with [REBUILD] [no-command]\n"},
      {"rebuild-again", "[UPDATE]\nmain.big\n[INSERT]\na.dat\n[REBUILD]\nb.dat\n", 0,
       "setup.ini:6:1: warning: 'b.dat' is a line of the [REBUILD] section, so it rebuilds the target once more and "
       "names nothing: put a blank line after [REBUILD] [rebuild-again]\n"},
      {"equals-in-target", "[UPDATE]\nfile=archives\\main.big\n[INSERT]\na.dat\n[REBUILD]\n", 0,
       "setup.ini:2:5: warning: 'file=archives\\main.big' holds '=': the installer takes the whole line for the game "
       "file's path, not for a setting; write 'archives\\main.big' [equals-in-target]\n"},
      {"needs-escaping, once for the script", "[UPDATE]\nm%.big\n[INSERT]\nmy file.dat\na.dat\nmy file.dat\n[REBUILD]\n", 0,
       "setup.ini:2:2: note: setup.bat quotes or escapes 3 names for cmd, the first at line 2 ('m%.big', for its "
       "'%'): the installer does so itself, nothing to change [needs-escaping]\n"},
      {"needs-escaping for one name", "[UPDATE]\nmain.big\n[INSERT]\na.dat\nmy file.dat\n[REBUILD]\n", 0,
       "setup.ini:5:3: note: setup.bat quotes or escapes 1 name for cmd, the first at line 5 ('my file.dat', for its "
       "space): the installer does so itself, nothing to change [needs-escaping]\n"},
      {"needs-escaping for a name in the ANSI code page", "[UPDATE]\ncaf\xE9%.big\n[INSERT]\na.dat\n[REBUILD]\n", 0,
       "setup.ini:2:5: note: setup.bat quotes or escapes 1 name for cmd, the first at line 2 ('caf\xC3\xA9%.big', for "
       "its '%'): the installer does so itself, nothing to change [needs-escaping]\n"},
      {"never-rebuilt", "[UPDATE]\nmain.big\n[INSERT]\na.dat\n", 0,
       "setup.ini:4:1: warning: files are inserted into 'main.big' from here on, but it is not rebuilt after them: "
       "add a [REBUILD] section [never-rebuilt]\n"},
      {"never-rebuilt after a rebuild", "[UPDATE]\nmain.big\n[INSERT]\na.dat\n[REBUILD]\n[INSERT]\na.dat\n", 0,
       "setup.ini:7:1: warning: files are inserted into 'main.big' from here on, but it is not rebuilt after them: "
       "add a [REBUILD] section [never-rebuilt]\n"},
      {"rebuilt after each insert", "[UPDATE]\nmain.big\n[INSERT]\na.dat\n[REBUILD]\n[INSERT]\na.dat\n[REBUILD]\n", 0,
       ""},
      {"lookahead-header for [SPLASH]", "[UPDATE]\nmain.big\n[INSERT]\n[SPLASH]\n[REBUILD]\n", 1,
       "setup.ini:4:1: warning: '[SPLASH]' right after [INSERT] is not a header here: it is taken as a file name; "
       "only a header tested later in the pass starts a section there [lookahead-header]\n"
       "setup.ini:4:1: error: '[SPLASH]' is not in the data folder 'data' [missing-data-file]\n"},
      {"a name that is only the start of a data file's", "[UPDATE]\nmain.big\n[INSERT]\na\n[REBUILD]\n", 1,
       "setup.ini:4:1: error: 'a' is not in the data folder 'data' [missing-data-file]\n"},
      {"spaces-only for a line of a tab", "[UPDATE]\nmain.big\n\n\t\n[REBUILD]\n", 0,
       "setup.ini:4:1: warning: '\\x09' holds only spaces or tabs, so it is not a blank line and ends no section "
       "[spaces-only]\n"
       "setup.ini:4:1: warning: '\\x09' does nothing: the blank line at line 3 ended the section before it "
       "[ignored-line]\n"},
      {"unused-target", "[UPDATE]\nmain.big\n\n[UPDATE]\nother.big\n[REBUILD]\n", 0,
       "setup.ini:2:1: warning: the target 'main.big' is set here but no command uses it [unused-target]\n"},
      {"unused-target after a target that was used",
       "[UPDATE]\nmain.big\n[INSERT]\na.dat\n[REBUILD]\n\n[UPDATE]\nother.big\n\n[UPDATE]\nthird.big\n[REBUILD]\n", 0,
       "setup.ini:8:1: warning: the target 'other.big' is set here but no command uses it [unused-target]\n"},
      {"an error with its fix", "# x\n[insert] \n", 1,
       "setup.ini:2:1: error: '[insert] ' is not a header: headers are upper case, [INSERT] [header-case]\n"},
      {"a header with spaces", "# x\n [INFO]\n", 1,
       "setup.ini:2:2: error: ' [INFO]' is not a header: remove the spaces around [INFO] [header-spaces]\n"},
      {"a header with tabs", "# x\n\t[INFO]\t\n", 1,
       "setup.ini:2:2: error: '\\x09[INFO]\\x09' is not a header: remove the spaces around [INFO] [header-spaces]\n"},
      {"a name leaving the game folder", "[UPDATE]\nx\\..\\..\\w.dll\n", 1,
       "setup.ini:2:3: error: 'x\\..\\..\\w.dll' leaves the folder through '..' [parent-folder]\n"},
      {"a character the OEM code page lacks", "[UPDATE]\nm\xE2\x82\xAC.big\n[REBUILD]\n", 1,
       "setup.ini:3:1: error: the installer can't write this line's command to setup.bat: a character of it, or of "
       "the install folder, has no form in the OEM code page [oem-unwritable]\n"},
      {"a command longer than cmd reads", "[UPDATE]\nmain.big\n[INSERT]\n" + std::string(4100, 'b') + "\n[REBUILD]\n",
       1,
       "setup.ini:4:1: error: this line's command would be 8249 bytes long in setup.bat, and cmd reads at most 8191 "
       "bytes of a line [command-too-long]\n"},
  };
  // A listed name gets a file only if it fills a whole line of the script, with a newline on both
  // sides; that is why the script naming just 'a' gets no a.dat and must report 'a' as missing.
  // '[UPDATE]' becomes a file only directly after [INSERT], where the script uses it as a file
  // name. '[SPLASH]' isn't in the list, so its case expects [missing-data-file] as well.
  for (const TCase& c : cases) {
    TTestFolder folder;
    folder.MakeFolder("data");
    // The files that the script names, and no more unless the case says so.
    for (const std::string file : {"a.dat", "#a.dat", "my file.dat", "[UPDATE]"})
      if (c.Script.find((file == "[UPDATE]" ? "[INSERT]\n" : "\n") + file + "\n") != std::string::npos)
        folder.Write("data/" + file, "");
    // These two folders exist in each case so that names such as ab/D.dat have a place to go. They
    // stay empty in most cases, which also shows that an empty folder isn't reported as unused.
    folder.MakeFolder("data/sub");
    folder.MakeFolder("data/ab");
    // Of the six files in the first such case, four are reported: .gitkeep and sub/.DS_Store don't
    // count. The first three are shown sorted without regard to case, ab\D.dat, b.dat, C.dat, and
    // '...' stands for e.dat. In the next case sub/a.dat counts as named by 'sub\.\A.dat', since
    // case and a '.' part make no difference, so b.dat alone is left.
    for (const std::string& file : c.Unused) folder.Write("data/" + file, "");
    folder.Write("setup.ini", c.Script);
    const TCheckRun run = Check(folder, {});
    EXPECT_EQ(run.Status, c.Status) << c.Name;
    EXPECT_EQ(Diagnostics(folder, run.Err), c.Err) << c.Name;
    // Without --batch the check prints nothing to standard output, whether the script is accepted
    // or refused.
    EXPECT_EQ(run.Out, "") << c.Name;
  }
}

// The package author's guide shows what setupcheck says: each wrong script gives exactly the
// diagnostics printed after it, each right one and the first example none, and the first example
// gives the commands shown after it. So do the sample package and its data.
TEST(CheckScript, TheGuidesExamplesAndTheSamplePackage) {
  // One fenced block of the guide with the context that decides its role: Before tells a wrong
  // script from a right one or from expected output, and Section decides which data files exist.
  struct TBlock {
    std::string Before;   // the text line above the block
    // Each line ends with a bare "\n", the same form as the diagnostics and commands that it is
    // compared with.
    std::string Text;
    std::string Section;  // the heading above it
  };
  // Kept in the order of the guide, because the block after a script is read as its expected
  // output.
  std::vector<TBlock> blocks;
  std::ifstream guide(SOURCE_DIR "/docs/setup-ini.md");
  // Stops the test at the real cause; with an unopened guide the loop below would just collect no
  // blocks.
  ASSERT_TRUE(guide);
  std::string line, before, section;
  // The flag tells script text from the guide's prose and flips at each fence, so fences must come
  // in pairs.
  for (bool inside = false; std::getline(guide, line);) {
    // Only outside a block, since a line that starts with '#' inside one is a comment of the
    // script, not a heading.
    if (!inside && line.rfind("#", 0) == 0) section = line;
    // Matches a line of exactly three backticks. The guide must keep its fences bare: an opening
    // fence with a language name would be taken as prose, and its closing fence would then open a
    // block.
    if (line == "```") {
      // The text starts empty and the lines inside the fence are appended to this last element.
      if (!inside) blocks.push_back({before, "", section});
      inside = !inside;
    } else if (inside) {
      // std::getline drops the newline, so it is put back.
      blocks.back().Text += line + "\n";
    } else if (!line.empty()) {
      // Blank lines are skipped, so a block may stand some lines below its introduction. A heading
      // counts as such a line too, and two blocks with no text between them get the same one.
      before = line;
    }
  }
  // The data folder holds the files that the script names, and all of them where the guide shows
  // the files that no command inserts.
  const auto check = [](const TBlock& b, std::vector<std::string> arguments) {
    // The whole block is the script; it is also searched below for the names of the data files.
    const std::string& script = b.Text;
    TTestFolder folder;
    folder.MakeFolder("data");
    // A plain substring search is enough here, unlike in the table test above, because none of the
    // three names is part of another. The heading must match exactly: in that section all three
    // files exist, so those that the script leaves out are reported as unused.
    for (const char* file : {"hud.dat", "menu.dat", "textures.dat"})
      if (script.find(file) != std::string::npos || b.Section == "### unused-data-file")
        folder.Write(std::string("data/") + file, "");
    folder.Write("setup.ini", script);
    TCheckRun run = Check(folder, std::move(arguments));
    // Has to happen before the return, as Diagnostics needs the folder and that is local to this
    // lambda. Callers get text that is ready to compare.
    run.Err = Diagnostics(folder, run.Err);
    return run;
  };
  // Record that each kind of block was met at least once. The blocks are recognised by their
  // wording, so without these flags a reworded guide could match nothing and the test would still
  // pass.
  bool wrong = false, right = false, example = false;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const TBlock& b = blocks[i];
    // False for the last block, which has no successor; it must be tested before blocks[i + 1] is
    // read.
    const bool expectation = i + 1 < blocks.size();
    if (b.Before == "Wrong:") {
      wrong = true;
      // ASSERT rather than EXPECT: the next statement reads blocks[i + 1], so the test must stop
      // if there is none.
      ASSERT_TRUE(expectation && blocks[i + 1].Before == "setupcheck says:") << b.Text;
      // The status isn't compared, since a script that gives only warnings ends with 0 as well.
      EXPECT_EQ(check(b, {}).Err, blocks[i + 1].Text) << b.Text;
    } else if (b.Before.rfind("Right", 0) == 0) {
      // The test above looks only at the start of the line, so the guide may add words after
      // "Right".
      right = true;
      const TCheckRun run = check(b, {});
      EXPECT_EQ(run.Status, 0) << b.Text;
      EXPECT_EQ(run.Err, "") << b.Text;
    } else if (b.Before.size() >= 12 && b.Before.compare(b.Before.size() - 12, 12, "For example:") == 0) {
      // "For example:" has 12 characters, and the line only needs to end with it. The size is
      // tested first because for a shorter line size() - 12 would wrap to a huge position and
      // compare would throw.
      example = true;
      EXPECT_EQ(check(b, {}).Err, "") << b.Text;
      // The script runs without --batch for its diagnostics and again with it for its commands,
      // which the following block must list.
      ASSERT_TRUE(expectation && blocks[i + 1].Before.rfind("This gives", 0) == 0);
      std::string commands;
      const std::string batch = check(b, {"--batch"}).Out;
      // Collects the commands from the batch text and leaves out its other lines. The position is
      // set in the condition, so the loop ends once the search finds no more.
      for (std::size_t at = 0; (at = batch.find("impbig ", at)) != std::string::npos;) {
        // Lines of the batch text end with "\r\n". If the last one had no such end, this would be
        // npos: substr would take the rest, and the next search from npos would find nothing and
        // end the loop.
        const std::size_t end = batch.find("\r\n", at);
        // Cuts what stands before "impbig " and the "\r\n", then adds the bare "\n" that the
        // blocks of the guide have.
        commands += batch.substr(at, end - at) + "\n";
        // Goes on from the end of the line, so a second "impbig " within one command doesn't count
        // as another command.
        at = end;
      }
      EXPECT_EQ(commands, blocks[i + 1].Text);
    }
  }
  // The loop passes over blocks with other introductions, so this line is what proves that the
  // three kinds were tested.
  EXPECT_TRUE(wrong && right && example) << "the guide's examples were not found";

  // Opened in binary so that the script reaches the check with its line ends unchanged. If it
  // can't be opened, the text is empty and the expectation on Err fails, since an empty script
  // gives [no-command].
  std::ifstream sample(SOURCE_DIR "/examples/sample-mod/setup.ini", std::ios::binary);
  // The extra parentheses around the first argument are needed: without them C++ reads the line as
  // the declaration of a function.
  const std::string script((std::istreambuf_iterator<char>(sample)), std::istreambuf_iterator<char>());
  // The empty heading means that the data folder gets just those of the three known files that the
  // sample script names. A new file name in the sample must be added to the list in the lambda, or
  // it is reported as missing.
  const TCheckRun run = check({"", script, ""}, {});
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Err, "");
}

// Each code of the table has its section in the guide, and each code's section in the guide a
// code of the table: what --explain and the SARIF rules describe. Each kind has one row.
TEST(CheckScript, EveryCodeHasItsSectionInTheGuide) {
  // The sets hold views into the two tables and copy no text.
  std::set<std::string_view> codes, sections;
  std::set<TDiagnosticKind> kinds;
  for (const TDiagnosticCode& code : DiagnosticCodes) {
    // insert gives false in its second member when the name is already there, which is how a
    // duplicate is found.
    EXPECT_TRUE(codes.insert(code.Name).second) << code.Name << " twice";
    EXPECT_TRUE(kinds.insert(code.Kind).second) << code.Name << "'s kind twice";
    // Lower-case words or digits joined by single hyphens, with none at either end: 'utf16-script'
    // passes, 'utf16--script' and '-script' don't.
    EXPECT_TRUE(std::regex_match(std::string(code.Name), std::regex("[a-z0-9]+(-[a-z0-9]+)*"))) << code.Name;
  }
  for (std::size_t i = 0; i < ExplanationCount; ++i) {
    sections.insert(Explanations[i].Code);
    EXPECT_FALSE(Explanations[i].Summary.empty()) << Explanations[i].Code;
  }
  // Comparing the sets works in both directions: a code without an explanation fails, and so does
  // an explanation without a code.
  EXPECT_EQ(codes, sections);
}

// One run reports every line that the installer would refuse, and none that only follows from an
// earlier one: a header in the wrong case or with spaces counts as that header, a refused name as absent.
TEST(CheckScript, EveryIndependentError) {
  // Has no status, because each of these scripts is refused and must end with 1.
  struct TCase {
    const char* Name;
    // The misspelt headers mark the limit of the guess. '[UODATR]' differs from [UPDATE] in two
    // letters and '[Inst]' lacks two of [INSERT], so both count as those headers; '[UPDATING]' is
    // three changes away and is only a stray bracket. The lines after a guessed header are read as
    // its section, which is why they add no errors.
    std::string Script;
    std::string Err;
  } cases[] = {
      {"three mistakes", "[UPDATE]\narchives\\main.big\n[INSERT]\nhud.dat\na[1].dat\n..\\evil.dat\nmenu.dat\n[Rebuild]\n",
       "setup.ini:5:2: error: 'a[1].dat' holds '[' or ']', which only the headers [SPLASH], [UPDATE], [INSERT], "
       "[INSERTCOM], [REBUILD] and [INFO] may [stray-bracket]\n"
       "setup.ini:6:1: error: '..\\evil.dat' leaves the folder through '..' [parent-folder]\n"
       "setup.ini:8:1: error: '[Rebuild]' is not a header: headers are upper case, [REBUILD] [header-case]\n"},
      {"a mis-cased header and its lines", "# x\n[update]\narchives\\main.big\n[INSERT]\nhud.dat\n[REBUILD]\n",
       "setup.ini:2:1: error: '[update]' is not a header: headers are upper case, [UPDATE] [header-case]\n"},
      {"a header with spaces, taken as that header with its look-ahead", "# x\n [INFO]\n[INSERT]\n",
       "setup.ini:2:2: error: ' [INFO]' is not a header: remove the spaces around [INFO] [header-spaces]\n"
       "setup.ini:3:1: warning: '[INSERT]' right after [INFO] is not a header here: it is taken as a line of the "
       "about text; only a header tested later in the pass starts a section there [lookahead-header]\n"},
      {"inserts with no target", "[INSERT]\nhud.dat\nmenu.dat\n[REBUILD]\n",
       "setup.ini:2:1: error: no target yet: an [UPDATE] section must name the game file first [no-target]\n"},
      {"a refused target and its inserts", "[UPDATE]\nC:\\main.big\n[INSERT]\nhud.dat\n[REBUILD]\n",
       "setup.ini:2:1: error: 'C:\\main.big' names a drive: name a path inside the game folder, such as archives\\main.big [absolute-path]\n"},
      {"a refused target and a missing file", "[UPDATE]\nC:\\main.big\n[INSERT]\nhud.dat\ngone.dat\n[REBUILD]\n",
       "setup.ini:2:1: error: 'C:\\main.big' names a drive: name a path inside the game folder, such as archives\\main.big [absolute-path]\n"
       "setup.ini:5:1: error: 'gone.dat' is not in the data folder 'data' [missing-data-file]\n"},
      {"a device for a target, a refused name and a missing file", "[UPDATE]\nCON\n[INSERTCOM]\n..\\gone.dat\ngone.dat\n",
       "setup.ini:2:1: error: 'CON' names the device CON, not a file: Windows keeps these names, with any extension, for "
       "devices [device-name]\n"
       "setup.ini:4:1: error: '..\\gone.dat' leaves the folder through '..' [parent-folder]\n"
       "setup.ini:5:1: error: 'gone.dat' is not in the data folder 'data' [missing-data-file]\n"},
      {"a refused target after a good one", "[UPDATE]\nmain.big\n[INSERT]\nhud.dat\n[UPDATE]\nmenu.big\\\n[INSERT]\ngone.dat\n",
       "setup.ini:6:9: error: 'menu.big\\' ends with a path separator: name a file [trailing-separator]\n"
       "setup.ini:8:1: error: 'gone.dat' is not in the data folder 'data' [missing-data-file]\n"},
      {"an empty target and a missing file", "[UPDATE]\n\n[INSERT]\ngone.dat\nmenu.dat\n[REBUILD]\n",
       "setup.ini:4:1: error: 'gone.dat' is not in the data folder 'data' [missing-data-file]\n"
       "setup.ini:4:1: error: the target is empty: the line after [UPDATE] must name a game file [empty-target]\n"},
      {"no target and a missing file", "[INSERT]\nhud.dat\ngone.dat\n",
       "setup.ini:2:1: error: no target yet: an [UPDATE] section must name the game file first [no-target]\n"
       "setup.ini:3:1: error: 'gone.dat' is not in the data folder 'data' [missing-data-file]\n"},
      {"text before any section, line by line", "hello\nworld\n[UPDATE]\nmain.big\n[REBUILD]\n",
       "setup.ini:1:1: error: 'hello' stands before any section: start the script with a header, a comment or a "
       "blank line [text-before-section]\n"
       "setup.ini:2:1: error: 'world' stands before any section: start the script with a header, a comment or a "
       "blank line [text-before-section]\n"},
      {"misspelt headers, taken as those headers", "# x\n[UPDATES]\narchives\\main.big\n[Inst]\nhud.dat\n[INSERT COM]\n"
       "menu.dat\n[REBUILD]\n",
       "setup.ini:2:1: error: '[UPDATES]' is not a header: did you mean [UPDATE]? [misspelt-header]\n"
       "setup.ini:4:1: error: '[Inst]' is not a header: did you mean [INSERT]? [misspelt-header]\n"
       "setup.ini:6:1: error: '[INSERT COM]' is not a header: did you mean [INSERTCOM]? [misspelt-header]\n"},
      {"a header with two letters slipped", "# x\n[UODATR]\nmain.big\n[REBUILD]\n",
       "setup.ini:2:1: error: '[UODATR]' is not a header: did you mean [UPDATE]? [misspelt-header]\n"},
      {"a bracketed word three letters from a header", "# x\n[UPDATING]\n",
       "setup.ini:2:1: error: '[UPDATING]' holds '[' or ']', which only the headers [SPLASH], [UPDATE], [INSERT], "
       "[INSERTCOM], [REBUILD] and [INFO] may [stray-bracket]\n"},
      {"comments begun with ';'", "; Sample MOD\n; see [INFO]\n[UPDATE]\nmain.big\n[REBUILD]\n",
       "setup.ini:1:1: error: '; Sample MOD' is not a comment: a comment holds '#' [semicolon-comment]\n"
       "setup.ini:2:7: error: '; see [INFO]' is not a comment: a comment holds '#', and no '[' or ']' "
       "[semicolon-comment]\n"},
      {"a drive in a file name", "[UPDATE]\nmain.big\n[INSERT]\nD:\\mod\\hud.dat\n[REBUILD]\n",
       "setup.ini:4:1: error: 'D:\\mod\\hud.dat' names a drive: name a path inside the data folder, such as hud.dat "
       "[absolute-path]\n"},
  };
  for (const TCase& c : cases) {
    TTestFolder folder;
    folder.MakeFolder("data");
    // Both files exist in each case, whether named or not. An unnamed one adds no warning, because
    // unused files aren't reported for a refused script.
    for (const char* file : {"hud.dat", "menu.dat"}) folder.Write(std::string("data/") + file, "");
    folder.Write("setup.ini", c.Script);
    const TCheckRun run = Check(folder, {});
    EXPECT_EQ(run.Status, 1) << c.Name;
    EXPECT_EQ(Diagnostics(folder, run.Err), c.Err) << c.Name;
    // A second run on the same folder: a refused script must give no batch text at all, not even
    // the commands before its first error.
    EXPECT_EQ(Check(folder, {"--batch"}).Out, "") << c.Name;
  }
}

// A line that looks meant for a header, its brackets missing or more text after it, gets the header
// as a hint in the diagnostic that the line gives as it stands; a line that only resembles one, or
// one that the installer reads as text, gets none.
TEST(CheckScript, NearMissHeaders) {
  // The part of the [stray-bracket] message that several cases share; a hint, if there is one,
  // comes between it and the code.
  const std::string brackets = "holds '[' or ']', which only the headers [SPLASH], [UPDATE], [INSERT], [INSERTCOM], "
                               "[REBUILD] and [INFO] may";
  // Has no status, since the cases mix errors, warnings and a script without any diagnostic.
  struct TCase {
    const char* Name;
    std::string Script;
    // The hint follows the usual message as "; did you mean ...?" and changes neither the code nor
    // the position. It needs the header at the start of the line, so 'hud[REBUILD].dat' gets none,
    // and without brackets the word must fill the line: 'rebuild' gets one in any case, 'REBUILDS'
    // doesn't. '[INSERTCOM]x' must lead to [INSERTCOM], although [INSERT] begins with the same
    // letters.
    std::string Err;
  } cases[] = {
      {"no brackets, after a blank line", "[UPDATE]\nmain.big\n[INSERT]\nhud.dat\n[REBUILD]\n\nREBUILD\n",
       "setup.ini:7:1: warning: 'REBUILD' does nothing: the blank line at line 6 ended the section before it; did you "
       "mean [REBUILD]? [ignored-line]\n"},
      {"no brackets, in a list of files", "[UPDATE]\nmain.big\n[INSERT]\nhud.dat\nrebuild\n[REBUILD]\n",
       "setup.ini:5:1: error: 'rebuild' is not in the data folder 'data'; did you mean [REBUILD]? [missing-data-file]\n"},
      {"no brackets, before any section", "UPDATE\n[UPDATE]\nmain.big\n[REBUILD]\n",
       "setup.ini:1:1: error: 'UPDATE' stands before any section: start the script with a header, a comment or a "
       "blank line; did you mean [UPDATE]? [text-before-section]\n"},
      {"a semicolon after it", "[UPDATE]\nmain.big\n[INSERT]\nhud.dat\n[REBUILD];\n",
       "setup.ini:5:1: error: '[REBUILD];' " + brackets + "; did you mean [REBUILD]? [stray-bracket]\n"},
      {"a comment after it", "# x\n[SPLASH] # title\n",
       "setup.ini:2:1: error: a comment can't hold '[' or ']': '[SPLASH] # title'; did you mean [SPLASH]? "
       "[bracket-in-comment]\n"},
      {"the longer header that starts like another", "[UPDATE]\nmain.big\n[INSERTCOM]x\n",
       "setup.ini:3:1: error: '[INSERTCOM]x' " + brackets + "; did you mean [INSERTCOM]? [stray-bracket]\n"},
      {"a word that only starts like one", "[UPDATE]\nmain.big\n[INSERT]\nhud.dat\n[REBUILD]\n\nREBUILDS\n",
       "setup.ini:7:1: warning: 'REBUILDS' does nothing: the blank line at line 6 ended the section before it "
       "[ignored-line]\n"},
      {"a bracket in a name", "[UPDATE]\nmain.big\n[INSERT]\nhud.dat\nhud[REBUILD].dat\n[REBUILD]\n",
       "setup.ini:5:4: error: 'hud[REBUILD].dat' " + brackets + " [stray-bracket]\n"},
      {"a line of the about text", "[UPDATE]\nmain.big\n[REBUILD]\n[INFO]\nREBUILD\nInfo\n", ""},
  };
  for (const TCase& c : cases) {
    TTestFolder folder;
    folder.MakeFolder("data");
    // Written only when the script names it. Some of these scripts are accepted, and there an
    // unnamed file would add an [unused-data-file] warning to the expected text.
    if (c.Script.find("hud.dat") != std::string::npos) folder.Write("data/hud.dat", "");
    folder.Write("setup.ini", c.Script);
    const TCheckRun run = Check(folder, {});
    EXPECT_EQ(Diagnostics(folder, run.Err), c.Err) << c.Name;
  }
}

// A script saved as UTF-16 gets one error that says so, whatever its lines would give.
TEST(CheckScript, Utf16Script) {
  using namespace std::string_literals;
  // The same message is expected for both byte orders. The comparison is exact, so a further
  // diagnostic about one of the lines would fail the test.
  const std::string error =
      "setup.ini:1:1: error: the script is saved as UTF-16 (Notepad's \"Unicode\" or \"UTF-16 LE\"), which the "
      "installer reads as bytes: save it as \"UTF-8\" or \"ANSI\" [utf16-script]\n";
  // The scripts are little-endian with a byte order mark, big-endian with one, and big-endian
  // without, which has to be recognised from its zero bytes. The s suffix is needed: as plain
  // literals converted to std::string they would end at the first zero byte.
  for (const std::string& script : {"\xFF\xFE[\0I\0N\0F\0O\0]\0\n\0x\0\n\0"s, "\xFE\xFF\0[\0I\0N\0F\0O\0]\0\n\0x\0\n"s,
                                    "\0[\0I\0N\0F\0O\0]\0\n\0x\0\n"s}) {
    TTestFolder folder;
    folder.MakeFolder("data");
    folder.Write("setup.ini", script);
    const TCheckRun run = Check(folder, {});
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(Diagnostics(folder, run.Err), error);
  }
}

// A character that the ANSI code page lacks is named as the script has it, with the code page:
// in the about text a warning, in a name an error; a folder's name is shown as given.
TEST(CheckScript, CharactersTheCodePageLacks) {
  struct TCase {
    const char* Name;
    // The characters are written as UTF-8 bytes. A hex escape in C++ takes in all hex digits that
    // follow it, so the next character must not be one; 'r', 'm' and the space used here are not.
    std::string Script;
    // Without --ansi-codepage the messages name code page 1252. It lacks the letter in
    // 'Gy\xC5\x91r', while 1250 has it, so the same text then gives no warning.
    std::vector<std::string> Arguments;
    // Each affected line of the about text gets its own warning. A '?' that the author typed isn't
    // mistaken for a lost character: the message names only the one that the code page lacks. The
    // name in [lost-character] has no file either, yet it isn't reported as missing on top.
    std::string Err;
  } cases[] = {
      {"about-lost-character", "[UPDATE]\nmain.big\n[REBUILD]\n[INFO]\nI \xE2\x99\xA5 Corvath\nGy\xC5\x91r\n", {},
       "setup.ini:5:1: warning: 'I \xE2\x99\xA5 Corvath' holds '\xE2\x99\xA5', which the ANSI code page 1252 lacks, so "
       "the about box shows '?' for it: write it without (--ansi-codepage N checks another code page) "
       "[about-lost-character]\n"
       "setup.ini:6:1: warning: 'Gy\xC5\x91r' holds '\xC5\x91', which the ANSI code page 1252 lacks, so the about box "
       "shows '?' for it: write it without (--ansi-codepage N checks another code page) [about-lost-character]\n"},
      {"a code page that has the letter", "[UPDATE]\nmain.big\n[REBUILD]\n[INFO]\nGy\xC5\x91r\n",
       {"--ansi-codepage", "1250"}, ""},
      {"a question mark of the author's own", "[UPDATE]\nmain.big\n[REBUILD]\n[INFO]\nWhy? Gy\xC5\x91r\n", {},
       "setup.ini:5:1: warning: 'Why? Gy\xC5\x91r' holds '\xC5\x91', which the ANSI code page 1252 lacks, so the "
       "about box shows '?' for it: write it without (--ansi-codepage N checks another code page) "
       "[about-lost-character]\n"},
      {"lost-character", "[UPDATE]\nmain.big\n[INSERT]\n\xCE\xA9mega.dat\n[REBUILD]\n", {},
       "setup.ini:4:1: error: '\xCE\xA9mega.dat' holds '\xCE\xA9', which the ANSI code page 1252 lacks, so the "
       "installer reads '?' there, which no name may hold: rename it (--ansi-codepage N checks another code page) "
       "[lost-character]\n"},
      {"the data folder as given", "[UPDATE]\nmain.big\n[INSERT]\nhud.dat\n[REBUILD]\n", {"--data", "\xCE\xA9mega"},
       "setup.ini:4:1: error: 'hud.dat' is not in the data folder '\xCE\xA9mega' [missing-data-file]\n"},
  };
  for (const TCase& c : cases) {
    TTestFolder folder;
    folder.MakeFolder("data");
    // Stays empty, so a run whose --data points here must report hud.dat as missing although
    // data/hud.dat exists.
    folder.MakeFolder("\xCE\xA9mega");
    if (c.Script.find("hud.dat") != std::string::npos) folder.Write("data/hud.dat", "");
    folder.Write("setup.ini", c.Script);
    // A copy, because the case is const and its folder argument has to be replaced.
    std::vector<std::string> arguments = c.Arguments;
    // The table can hold only the folder's short name, as the path of the test folder isn't known
    // until the folder exists. Other arguments are passed on unchanged.
    for (std::string& argument : arguments)
      if (argument == "\xCE\xA9mega") argument = folder.Path() + "/" + argument;
    const TCheckRun run = Check(folder, arguments);
    EXPECT_EQ(Diagnostics(folder, run.Err), c.Err) << c.Name;
  }
}

// A command on a game file past the installer's bound is refused at its line, once, whatever follows.
TEST(CheckScript, GameFilesPastTheBound) {
  struct TCase {
    const char* Name;
    std::string Script;
    int Line;  // of the one error, or 0
    std::string Says = "";  // what the error says
  } cases[] = {
      {"10,000 game files, one of them twice", GameFilesScript(10000, 6, "[UPDATE]\nTTTTT1\n[REBUILD]\n"), 0},
      {"10,002 game files", GameFilesScript(10002, 6), 30003,
       "'t10000' would be game file 10001 that the script's commands act on, and the installer takes at most 10000: "
       "it refuses the script here; split the package into several [too-many-game-files]\n"},
      {"1 MiB of paths", GameFilesScript(4096, 256), 0},
      {"a byte past 1 MiB, then more", GameFilesScript(4096, 256, "[UPDATE]\nx\n[INSERT]\na.dat\n[UPDATE]\ny\n[REBUILD]\n"), 12292,
       "'x' would take the paths of the game files that the script's commands act on, each counted once, past the "
       "1048576 bytes that the installer takes: it refuses the script here; split the package into several "
       "[too-many-game-files]\n"},
  };
  for (const TCase& c : cases) {
    TTestFolder folder;
    // No data folder is made here, and the case that inserts a.dat still expects a single error.
    folder.Write("setup.ini", c.Script);
    const TCheckRun run = Check(folder, {"setup.ini"});
    // The colon in front keeps the number from matching the end of a longer one. For a line of 0
    // the text is ':0:1: error: ', which must not occur.
    const std::string line = ":" + std::to_string(c.Line) + ":1: error: ";
    EXPECT_EQ(run.Status, c.Line == 0 ? 0 : 1) << c.Name;
    // The raw error text is counted here, without Diagnostics: it has one line even for an
    // accepted script, so one error makes two. This is what proves that the command on 'y' after
    // the bound brings no second error.
    EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), c.Line == 0 ? 1 : 2) << c.Name << run.Err;
    EXPECT_EQ(run.Err.find(line) != std::string::npos, c.Line != 0) << c.Name << run.Err;
    EXPECT_EQ(run.Err.find("[too-many-game-files]") != std::string::npos, c.Line != 0) << c.Name;
    // The expected text must follow the position directly and runs to the end of the line, code
    // included.
    EXPECT_EQ(run.Err.find(line + c.Says) != std::string::npos, c.Line != 0) << c.Name << run.Err;
  }
  // The file that an insert past the bound names is looked up all the same: a mistake of its own.
  TTestFolder folder;
  // With a data folder present, unlike in the loop above, the inserted names are looked up.
  folder.MakeFolder("data");
  folder.Write("setup.ini", GameFilesScript(4096, 256, "[UPDATE]\nx\n[INSERT]\na.dat\nb.dat\n[REBUILD]\n"));
  const std::string err = Check(folder, {"setup.ini"}).Err;
  for (const char* missing : {":12292:1: error: 'a.dat' is not", ":12293:1: error: 'b.dat' is not"})
    EXPECT_NE(err.find(missing), std::string::npos) << missing << "\n" << err;
}

// A program beside the script that cmd would run for "impbig" before impbig.exe stops the
// installer, so the check refuses the package and --batch prints nothing.
// The player's PATHEXT is not the author's: whatever a cmd tries before .EXE by default counts,
// a folder too, on every system.
TEST(CheckScript, AToolThatWouldRunInPlaceOfImpbig) {
  // The first two cases are the counterexamples: cmd doesn't try a bare 'impbig' or
  // 'impbig.exe.old' ahead of impbig.exe, so the package must be accepted with them in place.
  struct TCase {
    const char* Name;
    const char* Planted;  // a file, or a folder when it ends with "/"
    const char* Tool;     // as the message names it, or null
  } cases[] = {
      {"impbig without an extension", "impbig", nullptr},
      {"impbig.exe.old", "impbig.exe.old", nullptr},
      {"impbig.com in any case", "Impbig.Com", "Impbig.Com"},
      {"impbig.bat", "impbig.bat", "impbig.bat"},
      {"impbig.cmd", "IMPBIG.CMD", "IMPBIG.CMD"},
      {"a folder impbig.com", "impbig.com/", "impbig.COM"},
  };
  for (const TCase& c : cases) {
    TTestFolder folder;
    folder.MakeFolder("data");
    folder.Write("setup.ini", "[UPDATE]\nmain.big\n[REBUILD]\n");
    // The proper tool is present in each case, so a refusal comes from the planted name and not
    // from a missing impbig.exe.
    folder.Write("impbig.exe", "");
    const std::string planted = c.Planted;
    // The slash at the end only marks a folder in the table; back() needs the name to be
    // non-empty.
    if (planted.back() == '/') folder.MakeFolder(planted);
    else folder.Write(planted, "");
    // Runs with --batch so that the empty output below means something: an accepted script would
    // print its commands.
    const TCheckRun run = Check(folder, {"--batch"});
    EXPECT_EQ(run.Status, c.Tool == nullptr ? 0 : 1) << c.Name;
    // Must come before the next line, because building a std::string from a null pointer is
    // undefined. An accepted package has no message to compare.
    if (c.Tool == nullptr) continue;
    const std::string tool = c.Tool;
    EXPECT_EQ(run.Out, "") << c.Name;
    // The message names a file as it is spelt on disk, 'Impbig.Com', but the folder 'impbig.com'
    // as 'impbig.COM', with the extension in upper case. The name occurs twice, the second time
    // inside the installer's own words.
    EXPECT_EQ(Diagnostics(folder, run.Err),
              "setup.ini:1:1: error: '" + tool + "' beside the script would run in place of impbig.exe, since cmd "
              "tries the extensions of PATHEXT in turn (and, when it is not set, .BAT, .COM and .CMD before .EXE): "
              "the installer stops with \"" + tool + " would run in place of impbig.exe.\"; take it out of the "
              "package [shadowing-tool]\n")
        << c.Name;
  }
}

}  // namespace
