// setupcheck: each warning and error on a small script, the exit status, and the batch and about
// text that it prints, which must be the installer's own.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "DiagnosticCodes.h"
#include "DiagnosticFormats.h"
#include "Explanations.h"
#include "SetupCheck.h"
#include "InitScript.h"
#include "InstallFolders.h"
#include "Package.h"
#include "TFaultPlatform.h"
#include "THostPlatform.h"
#include "TStringFiles.h"
#include "TestFolder.h"
#include "Umv_2005setup.h"

namespace {

// Runs the checker inside the test program on small scripts in temporary folders and compares its
// exit status, standard output and standard error with exact expected text. Most tests go through
// Check, which parses the arguments, sets up a platform whose operations can be made to fail,
// captures both streams and looks up the code of each diagnostic; Diagnostics then cuts the
// temporary folder out of the text so that it can be compared. Some tests call MakeInitScript,
// WriteSarif or RunSetupCheck directly, where a folder on disk isn't needed or the streams must
// misbehave. The status is 0 for accepted, 1 for refused, 2 for a run that failed.
struct TCheckRun {
  int Status;
  // The two streams are kept apart because several tests need a refused run to leave Out empty
  // while Err explains why.
  std::string Out, Err;
};

// Takes over the file: it is rewound, read to its end and closed here, so the caller must not use
// or close it afterwards. The rewind is needed because the position stands at the end once the
// checker has written to it.
std::string ReadAll(std::FILE* file) {
  std::string text;
  std::rewind(file);
  char buffer[4096];
  // The count from fread, not a terminating zero, bounds each append, so zero bytes survive and a
  // short last block is taken whole. 5000 bytes come as 4096, then 904, then 0, which ends the
  // loop.
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
  std::fclose(file);
  return text;
}

// Runs setupcheck with arguments on folder's setup.ini (or the scripts they name, in folder), with
// input on standard input.
TCheckRun Check(const TTestFolder& folder, std::vector<std::string> arguments, std::set<TOperation> faults = {},
                const std::string& input = "") {
  // ParseCheckOptions returns the text of the error, and an empty string when the arguments are
  // good. The check is an EXPECT because googletest's ASSERT macros return without a value and so
  // can't stand in a function that returns one; after a failure the run goes on with whatever
  // options were filled in.
  TCheckOptions options;
  EXPECT_EQ(ParseCheckOptions(arguments, options), "");
  // Only the scripts' names are placed in the folder, and "-" keeps its meaning of standard input.
  // With no name given the list stays empty and the checker falls back to setup.ini. Paths that
  // belong to options, such as those of --data and --stdin-name, are passed on as they are, so a
  // test that needs them absolute puts folder.Path() in front itself.
  for (std::string& file : options.Files)
    if (file != "-") file = folder.Path() + "/" + file;
  // An OemCodePage of 0 means that the option was not given, and then 437 is used here. The
  // expected texts depend on it: 437 has no euro sign, which gives the oem-unwritable error, and
  // it writes the sharp s as byte E1 in a batch.
  TFaultPlatform platform(folder.Path(), CheckerAnsiCodePage(options),
                          options.OemCodePage == 0 ? 437 : options.OemCodePage);
  // This must be set before the run below; the set is moved, so faults is not to be used after
  // this line.
  platform.FailEvery = std::move(faults);
  // The input goes through a temporary file, since the checker reads a FILE. It is written by
  // length, so zero bytes pass, and rewound so that reading starts at its first byte; an empty
  // input is at its end at once.
  std::FILE* in = std::tmpfile();
  std::fwrite(input.data(), 1, input.size(), in);
  std::rewind(in);
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  // The call gets the three streams and closes none of them: in is closed below, and out and err
  // are closed by ReadAll.
  const int status = RunSetupCheck(options, platform, in, out, err);
  std::fclose(in);
  TCheckRun run{status, ReadAll(out), ReadAll(err)};
  // Every diagnostic of every run carries a code of the table, with that code's severity.
  static const std::regex diagnostic(R"(:\d+:\d+: (error|warning|note): .* \[([^\]]*)\]$)");
  // In the pattern above, the greedy .* and the end anchor make the last pair of brackets on the
  // line the code. A message that itself holds brackets, such as one that quotes '[x] hello', is
  // therefore not mistaken for it. With --format json or sarif the diagnostics are in Out, and
  // this loop does not see them.
  std::istringstream lines(run.Err);
  for (std::string line; std::getline(lines, line);) {
    std::smatch found;
    // A search backwards from position 0 can match only at the start of the line, so a diagnostic
    // that merely mentions the prefix further on would still be checked.
    if (line.rfind("setupcheck: ", 0) == 0) continue;  // about the run, not the script
    EXPECT_TRUE(std::regex_search(line, found, diagnostic)) << line;
    // The failure is recorded by the line above already. Going on would look up an empty code and
    // report the same line a second time.
    if (found.empty()) continue;
    // The null test comes first in the condition below, so an unknown code fails the test instead
    // of being dereferenced. A known code with the wrong word also fails: ignored-line printed as
    // an error, for example.
    const TDiagnosticCode* code = FindDiagnosticCode(found[2].str());
    EXPECT_TRUE(code != nullptr && found[1].str() == SeverityName(code->Severity)) << line;
  }
  return run;
}

// The diagnostics with the folder taken off the file names.
std::string Diagnostics(const TTestFolder& folder, std::string err) {
  // The slash belongs to the prefix, so what is left is a relative path: the folder's path
  // followed by "/mod/setup.ini:6:1" becomes "mod/setup.ini:6:1". The folder named alone, without
  // a slash after it, stays in the text.
  const std::string prefix = folder.Path() + "/";
  // Each removal makes the text shorter and the search starts again at its beginning, so the loop
  // ends and also finds a second path on the same line, such as the data folder's in a
  // missing-data-file message.
  for (std::size_t at; (at = err.find(prefix)) != std::string::npos;) err.erase(at, prefix.size());
  return err;
}

// Each script is written to show one diagnostic, and the whole of standard error is compared, so
// an extra line, a missing one or another order fails the case. Warnings and notes leave the
// status at 0; a case with an error has 1.
TEST(SetupCheck, Diagnostics) {
  struct TCase {
    const char* Name;
    // The length in the command-too-long case can be added up: 10 for 'impbig /i ', 32 for the
    // quoted "C:\Games\Corvath 2005\main.big", a space, the name of 4100, a space, 5 for 'data\'
    // and the name's 4100 again make 8249. A change of the default game folder or of the command's
    // form changes that number.
    std::string Script;
    int Status;
    // Positions are line:column, both from 1, and the column points at the offending character
    // where there is one: the '=' of 'file=archives\main.big' is at 5, the '..' of 'x\..\..\w.dll'
    // at 3, the space of 'my file.dat' at 3.
    std::string Err;
  } cases[] = {
      {"a clean script", "[UPDATE]\nmain.big\n[INSERT]\na.dat\n[REBUILD]\n", 0, ""},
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
  for (const TCase& c : cases) {
    TTestFolder folder;
    folder.MakeFolder("data");
    // '#a.dat' and '[UPDATE]' exist as files, so the look-ahead cases that name them give a
    // warning alone, while '[SPLASH]', which does not exist, gives an error as well. b.dat is
    // absent too, yet the ignored-line and rebuild-again cases get no missing-data-file error,
    // since those lines insert nothing.
    for (const char* file : {"a.dat", "#a.dat", "[UPDATE]", "my file.dat"}) folder.Write(std::string("data/") + file, "");
    folder.Write("setup.ini", c.Script);
    // With no file named, the checker reads setup.ini in the folder.
    const TCheckRun run = Check(folder, {});
    EXPECT_EQ(run.Status, c.Status) << c.Name;
    EXPECT_EQ(Diagnostics(folder, run.Err), c.Err) << c.Name;
    // In the plain check the diagnostics go to standard error, and standard output must stay empty
    // even for a script that is accepted.
    EXPECT_EQ(run.Out, "") << c.Name;
  }
}

// The package author's guide shows what setupcheck says: each wrong script gives exactly the
// diagnostics printed after it, each right one and the first example none, and the first example
// gives the commands shown after it. So do the sample package and its data.
TEST(SetupCheck, TheGuidesExamplesAndTheSamplePackage) {
  // A fenced block of the guide and the last text line that was not blank before it. That line is
  // what tells a wrong example, a right one and an expected output apart, so rewording it in the
  // guide changes what is tested here.
  struct TBlock {
    std::string Before;  // the text line above the block
    std::string Text;
  };
  std::vector<TBlock> blocks;
  std::ifstream guide(SOURCE_DIR "/docs/setup-ini.md");
  ASSERT_TRUE(guide);
  std::string line, before;
  // A line of exactly three backticks switches between text and block. A fence with a language
  // name after the backticks is not recognised: it would count as text, and its closing fence
  // would then open a block, putting the rest of the guide out of step.
  for (bool inside = false; std::getline(guide, line);) {
    if (line == "```") {
      if (!inside) blocks.push_back({before, ""});
      inside = !inside;
    } else if (inside) {
      // getline drops the line feed, which is put back so that the block can be written out as a
      // script and compared with printed text byte for byte.
      blocks.back().Text += line + "\n";
    } else if (!line.empty()) {
      // Blank lines are skipped, so a blank line between the caption and the fence doesn't lose
      // the caption.
      before = line;
    }
  }
  // Runs one example in a folder of its own. The three data files are the ones that the guide's
  // correct examples and the sample script may name; a new name there has to be added here too, or
  // the example gets a missing-data-file error.
  const auto check = [](const std::string& script, std::vector<std::string> arguments) {
    TTestFolder folder;
    folder.MakeFolder("data");
    for (const char* file : {"hud.dat", "menu.dat", "textures.dat"}) folder.Write(std::string("data/") + file, "");
    folder.Write("setup.ini", script);
    TCheckRun run = Check(folder, std::move(arguments));
    // The path must be cut out here, while the folder object that knows it still exists.
    run.Err = Diagnostics(folder, run.Err);
    return run;
  };
  // These show that each kind of example was met at least once. If the captions in the guide were
  // reworded, the loop would check nothing and the test would pass without them.
  bool wrong = false, right = false, example = false;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const TBlock& b = blocks[i];
    // True when there is a block after this one. It stands first in the conditions below, so
    // blocks[i + 1] isn't read past the end when the guide ends with an example that lacks its
    // output.
    const bool expectation = i + 1 < blocks.size();
    if (b.Before == "Wrong:") {
      wrong = true;
      // A wrong example must be followed at once by the block of its diagnostics. ASSERT leaves
      // the test here, because the comparison below would otherwise use an unrelated block.
      ASSERT_TRUE(expectation && blocks[i + 1].Before == "setupcheck says:") << b.Text;
      EXPECT_EQ(check(b.Text, {}).Err, blocks[i + 1].Text) << b.Text;
    } else if (b.Before.rfind("Right", 0) == 0) {
      // Only the start of the caption is compared, so longer captions that begin with "Right" are
      // taken too. Such a script must have no diagnostic at all, not even a note.
      right = true;
      const TCheckRun run = check(b.Text, {});
      EXPECT_EQ(run.Status, 0) << b.Text;
      EXPECT_EQ(run.Err, "") << b.Text;
    } else if (b.Before.size() >= 12 && b.Before.compare(b.Before.size() - 12, 12, "For example:") == 0) {
      // The caption only has to end with "For example:", which is 12 characters long. The size is
      // tested first in the condition, since a shorter caption would make size() - 12 wrap round
      // to a huge position.
      example = true;
      EXPECT_EQ(check(b.Text, {}).Err, "") << b.Text;
      ASSERT_TRUE(expectation && blocks[i + 1].Before.rfind("This gives", 0) == 0);
      std::string commands;
      const std::string batch = check(b.Text, {"--batch"}).Out;
      // Collects the commands of the batch, each from 'impbig ' up to its CR LF, and leaves out
      // the batch's other lines. The CR LF becomes a line feed, as in the guide's block, and the
      // search goes on from the end of the command just taken. If no CR LF follows, the rest of
      // the text is taken and the loop ends.
      for (std::size_t at = 0; (at = batch.find("impbig ", at)) != std::string::npos;) {
        const std::size_t end = batch.find("\r\n", at);
        commands += batch.substr(at, end - at) + "\n";
        at = end;
      }
      EXPECT_EQ(commands, blocks[i + 1].Text);
    }
  }
  EXPECT_TRUE(wrong && right && example) << "the guide's examples were not found";

  // Opened as binary so that the script reaches the check with its line ends as they are in the
  // file. Only the script's text is used: it is run against the three files that the lambda makes,
  // not against the sample's own data folder.
  std::ifstream sample(SOURCE_DIR "/examples/sample-mod/setup.ini", std::ios::binary);
  const std::string script((std::istreambuf_iterator<char>(sample)), std::istreambuf_iterator<char>());
  const TCheckRun run = check(script, {});
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Err, "");
}

// Each code of the table has its section in the guide, and each code's section in the guide a
// code of the table: what --explain and the SARIF rules describe. Each kind has one row.
TEST(SetupCheck, EveryCodeHasItsSectionInTheGuide) {
  // Both sets hold views into the tables, which outlive them, and sort their contents, so the
  // comparison at the end doesn't depend on the order of the table or of the guide.
  std::set<std::string_view> codes, sections;
  std::set<TDiagnosticKind> kinds;
  for (const TDiagnosticCode& code : DiagnosticCodes) {
    // insert reports false for a name that is there already, so a duplicate row is caught here;
    // the set by itself would hide it.
    EXPECT_TRUE(codes.insert(code.Name).second) << code.Name << " twice";
    EXPECT_TRUE(kinds.insert(code.Kind).second) << code.Name << "'s kind twice";
    // Lower case letters and digits in groups joined by single hyphens: 'no-data-folder' passes,
    // while 'No-Data', 'a--b' and '-a' fail. A code is written between commas in a disable list
    // and between brackets in a diagnostic, and this form holds neither.
    EXPECT_TRUE(std::regex_match(std::string(code.Name), std::regex("[a-z0-9]+(-[a-z0-9]+)*"))) << code.Name;
  }
  for (std::size_t i = 0; i < ExplanationCount; ++i) {
    // A section that occurs twice goes unnoticed here, since the result of insert isn't looked at;
    // the comparison below finds codes without a section and sections without a code.
    sections.insert(Explanations[i].Code);
    EXPECT_FALSE(Explanations[i].Summary.empty()) << Explanations[i].Code;
  }
  EXPECT_EQ(codes, sections);
}

// One run reports every line that the installer would refuse, and none that only follows from an
// earlier one: a header in the wrong case or with spaces counts as that header, a refused name as absent.
TEST(SetupCheck, EveryIndependentError) {
  // There is no status among the fields because each of these scripts holds at least one error, so
  // the loop expects 1 throughout.
  struct TCase {
    const char* Name;
    // The misspelt headers show the limit of the guess: '[UPDATES]' is one letter from [UPDATE]
    // and '[Inst]' two from [INSERT], apart from case, and both are taken as those headers.
    // '[UPDATING]' is three away from [UPDATE] and gets the plain bracket error.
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
    for (const char* file : {"hud.dat", "menu.dat"}) folder.Write(std::string("data/") + file, "");
    folder.Write("setup.ini", c.Script);
    const TCheckRun run = Check(folder, {});
    EXPECT_EQ(run.Status, 1) << c.Name;
    EXPECT_EQ(Diagnostics(folder, run.Err), c.Err) << c.Name;
    // The same script is run again as a translation. Several of them hold good lines before the
    // first error, and still nothing of the batch may come out.
    EXPECT_EQ(Check(folder, {"--batch"}).Out, "") << c.Name;
  }
}

// A script saved as UTF-16 gets one error that says so, whatever its lines would give.
TEST(SetupCheck, Utf16Script) {
  using namespace std::string_literals;
  // All three encodings get this one text, although it mentions "UTF-16 LE" and two of the scripts
  // are big-endian.
  const std::string error =
      "setup.ini:1:1: error: the script is saved as UTF-16 (Notepad's \"Unicode\" or \"UTF-16 LE\"), which the "
      "installer reads as bytes: save it as \"UTF-8\" or \"ANSI\" [utf16-script]\n";
  // The s suffix makes strings that know their length; plain literals would end at the first zero
  // byte. The first script is little-endian and the second big-endian, each with a byte order
  // mark. The third has no mark, so its zero bytes alone have to give it away.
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

// Checks the JSON form for a refused script, ANSI text, an accepted script, a script that can't be
// read and a game folder that is refused. In this form the diagnostics are part of the document,
// so standard error carries only what is about the run itself.
TEST(SetupCheck, Json) {
  TTestFolder folder;
  folder.MakeFolder("data");
  folder.Write("data/hud.dat", "");
  folder.Write("setup.ini", "[UPDATE]\nmain.big\n[INSERT]\nhud.dat\n\nmenu.dat\n[insert]\n");
  const TCheckRun run = Check(folder, {"--format", "json"});
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Err, "");
  const nlohmann::json document = nlohmann::json::parse(run.Out);
  // Both sides are parsed first, so spacing and the order of keys don't count, while the order of
  // the diagnostics does. The folder's path is pasted into the JSON text as it is, which works as
  // long as it holds no quote or backslash.
  EXPECT_EQ(document, nlohmann::json::parse(R"({
    "file": ")" + folder.Path() + R"(/setup.ini", "accepted": false, "diagnostics": [
      {"line": 6, "column": 1, "severity": "warning", "name": "ignored-line",
       "message": "'menu.dat' does nothing: the blank line at line 5 ended the section before it"},
      {"line": 7, "column": 1, "severity": "error", "name": "header-case",
       "message": "'[insert]' is not a header: headers are upper case, [INSERT]"}], "omitted": 0,
    "omittedByCode": {}})"));

  // Byte FC is the u with two dots in code page 1252. JSON text has to be UTF-8, so the message
  // must hold it as C3 BC; passing the byte on would make the document impossible to parse.
  folder.Write("setup.ini", "[UPDATE]\nmain.big\n[INSERT]\nM\xFCller.dat\n[REBUILD]\n");
  const TCheckRun ansi = Check(folder, {"--format", "json"});
  EXPECT_EQ(nlohmann::json::parse(ansi.Out)["diagnostics"][0]["message"],
            "'M\xC3\xBCller.dat' is not in the data folder '" + folder.Path() + "/data'")
      << "the script's ANSI text, in UTF-8";

  folder.Write("setup.ini", "[UPDATE]\nmain.big\n[INSERT]\nhud.dat\n[REBUILD]\n");
  const TCheckRun clean = Check(folder, {"--format", "json"});
  EXPECT_EQ(clean.Status, 0);
  // The key must be there with an empty array, so that a reader of the output can loop over it
  // without a special case.
  EXPECT_EQ(nlohmann::json::parse(clean.Out)["diagnostics"], nlohmann::json::array());
  EXPECT_EQ(nlohmann::json::parse(clean.Out)["accepted"], true);

  // A script that can't be read, alone or among others, and a folder that the installer refuses:
  // still one document, whose "error" says what standard error says.
  const TCheckRun missing = Check(folder, {"--format", "json", "missing.ini"});
  // 2 tells a run that failed apart from a script that was refused, which gives 1.
  EXPECT_EQ(missing.Status, 2);
  const std::string path = folder.Path() + "/missing.ini";
  // The whole document is compared: besides the name there is only "error", and no "accepted",
  // since nothing was judged. The list of two-element lists becomes a JSON object because the
  // first element of each is a string.
  EXPECT_EQ(nlohmann::json::parse(missing.Out),
            nlohmann::json({{"file", path}, {"error", path + ": can't be read: No such file or directory"}}));
  EXPECT_EQ(missing.Err, "setupcheck: " + path + ": can't be read: No such file or directory\n");
  // With more than one script the documents stand under "files" in the order of the arguments, and
  // the one that can't be read doesn't keep the next from being checked.
  const nlohmann::json several = nlohmann::json::parse(Check(folder, {"--format", "json", "missing.ini", "setup.ini"}).Out);
  EXPECT_EQ(several["files"][0]["error"], path + ": can't be read: No such file or directory");
  EXPECT_EQ(several["files"][1]["accepted"], true);
  // '|' can't stand in a Windows name, so the folder is refused before any script counts, and the
  // document has its "error" at the top.
  const TCheckRun refused = Check(folder, {"--format", "json", "--install-dir", "C:\\a|b\\"});
  EXPECT_EQ(refused.Status, 2);
  // The two texts must be the same apart from the prefix and the line feed, so whoever reads the
  // JSON loses nothing by ignoring standard error.
  EXPECT_EQ("setupcheck: " + nlohmann::json::parse(refused.Out)["error"].get<std::string>() + "\n", refused.Err);
}

// Several scripts are checked each on its own, with its own data folder and its own share of
// diagnostics; the worst result is the exit status. JSON holds one document for each, SARIF one
// run for all.
TEST(SetupCheck, SeveralScripts) {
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
  // Each of the 1005 lines is one stray-bracket error. The missing data folder adds a note, which
  // makes 1006 diagnostics, 6 more than the thousand that are kept for a script. Errors are kept
  // before notes, so 5 errors and the note are left out.
  for (int i = 0; i < 1005; ++i) many += "[\n";
  folder.Write("refused/setup.ini", many);
  const TCheckRun run = Check(folder, {"good/setup.ini", "warned/setup.ini", "refused/setup.ini"});
  EXPECT_EQ(run.Status, 1);
  const std::string said = Diagnostics(folder, run.Err);
  // Standard error is searched for the name of the good script: it has its own data folder with
  // a.dat, so no diagnostic may mention it, even though the refused script beside it has no data
  // folder.
  EXPECT_EQ(said.find("good/"), std::string::npos) << "no note: its data folder is beside it";
  EXPECT_EQ(said.rfind("warned/setup.ini:1:1: warning: the script writes no command", 0), 0u) << said.substr(0, 300);
  // Both warnings of the second script are shown in full. Its two don't take places from the third
  // script, whose errors are still shown up to its own limit.
  EXPECT_NE(said.find("\nwarned/setup.ini:4:1: warning: this [INFO] section replaces the one at line 1"), std::string::npos);
  EXPECT_NE(said.find("\nrefused/setup.ini:999:1: error: "), std::string::npos);
  const std::string closing = "\nsetupcheck: 5 more stray-bracket errors and 1 more no-data-folder note not shown\n";
  // The smaller of the two sizes is subtracted, so output shorter than the closing line gives a
  // failed comparison and not a position that wraps round and makes substr throw.
  EXPECT_EQ(said.substr(said.size() - std::min(said.size(), closing.size())), closing) << "the last script's count";

  // Warnings alone leave 0, and the same scripts with --strict give 1.
  EXPECT_EQ(Check(folder, {"good/setup.ini", "warned/setup.ini"}).Status, 0);
  EXPECT_EQ(Check(folder, {"good/setup.ini", "warned/setup.ini", "--strict"}).Status, 1);
  // The script that can't be read stands first here, so the test also shows that the run goes on
  // to the others. Of 2, 1 and 0 the highest is returned.
  const TCheckRun missing = Check(folder, {"missing/setup.ini", "refused/setup.ini", "good/setup.ini"});
  EXPECT_EQ(missing.Status, 2) << "an I/O error over a refusal";
  EXPECT_NE(missing.Err.find("missing/setup.ini: can't be read: No such file or directory\n"), std::string::npos);
  EXPECT_NE(missing.Err.find("refused/setup.ini:1:1: error: "), std::string::npos) << "the others are checked still";

  const TCheckRun json = Check(folder, {"--format", "json", "warned/setup.ini", "missing/setup.ini", "refused/setup.ini"});
  EXPECT_EQ(json.Status, 2);
  const nlohmann::json document = nlohmann::json::parse(json.Out);
  // The document has "files" as its single key at the top; status and errors belong to the entries
  // inside.
  ASSERT_EQ(document.size(), 1u) << json.Out.substr(0, 300);
  ASSERT_EQ(document["files"].size(), 3u);
  EXPECT_EQ(document["files"][0]["file"], folder.Path() + "/warned/setup.ini");
  EXPECT_EQ(document["files"][0]["accepted"], true);
  EXPECT_EQ(document["files"][0]["diagnostics"].size(), 2u);
  EXPECT_EQ(document["files"][1]["error"], folder.Path() + "/missing/setup.ini: can't be read: No such file or directory");
  EXPECT_EQ(document["files"][2]["accepted"], false);
  EXPECT_EQ(document["files"][2]["diagnostics"].size(), 1000u);
  // The 5 errors and 1 note that the text form puts in words come as their sum here.
  EXPECT_EQ(document["files"][2]["omitted"], 6);

  const nlohmann::json sarif =
      nlohmann::json::parse(Check(folder, {"--format", "sarif", "warned/setup.ini", "refused/setup.ini"}).Out);
  ASSERT_EQ(sarif["runs"].size(), 1u);
  std::set<std::string> uris;
  // Collects the distinct names over all results. Two names in one run show that the results of
  // both scripts were put into the same run.
  for (const nlohmann::json& result : sarif["runs"][0]["results"])
    uris.insert(result["locations"][0]["physicalLocation"]["artifactLocation"]["uri"]);
  EXPECT_EQ(uris.size(), 2u);
  // 2 warnings of the first script and the 1000 kept for the second, so the limit is applied to
  // each script and not to the log as a whole.
  EXPECT_EQ(sarif["runs"][0]["results"].size(), 1002u);
}

// The SARIF log names each script by a URI that code scanning resolves: the path as given when it
// is relative, a file: URI when it is absolute on either system.
TEST(SetupCheck, SarifUris) {
  struct TCase {
    const char* File;
    // What changes on the way: backslashes become slashes, a space becomes %20, a drive path gets
    // three slashes after 'file:', and the server of a network path takes the place of the URI's
    // host.
    const char* Uri;
  } cases[] = {
      {"mods/my mod/setup.ini", "mods/my%20mod/setup.ini"},
      {"mods\\setup.ini", "mods/setup.ini"},
      {"/home/me/setup.ini", "file:///home/me/setup.ini"},
      {"C:\\Mods\\setup.ini", "file:///C:/Mods/setup.ini"},
      {"\\\\server\\share\\setup.ini", "file://server/share/setup.ini"},
  };
  for (const TCase& c : cases) {
    // The result of a check is put together by hand, so the Windows paths need not exist on the
    // system that runs the test.
    TCheckedScript script{c.File, {}, ""};
    // The URI is written with each result, so there has to be one diagnostic to carry it. Its code
    // is one from the table; its text doesn't matter here.
    script.Found.Diagnostics.push_back({TSeverity::Warning, 1, 1, "x", "no-command"});
    std::FILE* out = std::tmpfile();
    ASSERT_TRUE(WriteSarif(out, {script})) << c.File;
    const nlohmann::json sarif = nlohmann::json::parse(ReadAll(out));
    EXPECT_EQ(sarif["runs"][0]["results"][0]["locations"][0]["physicalLocation"]["artifactLocation"]["uri"], c.Uri)
        << c.File;
  }
}

// "-" reads the script from standard input; --stdin-name names it and puts its data and package
// folder beside that path, as an editor needs for a buffer not yet saved.
TEST(SetupCheck, StandardInput) {
  TTestFolder folder;
  folder.MakeFolder("mod");
  folder.MakeFolder("mod/data");
  folder.Write("mod/data/a.dat", "");
  // The last line is a header in the wrong case, so that there is one error whose file name can be
  // checked. a.dat is found, which shows that the data folder was looked for beside the given
  // name.
  const std::string script = "[UPDATE]\nmain.big\n[INSERT]\na.dat\n[REBUILD]\n[insert]\n";
  // mod/setup.ini is never written in this test: the name only tells where the script would be. It
  // is made absolute here because Check places only the scripts' own names.
  const TCheckRun named = Check(folder, {"--stdin-name", folder.Path() + "/mod/setup.ini", "-"}, {}, script);
  EXPECT_EQ(named.Status, 1);
  EXPECT_EQ(Diagnostics(folder, named.Err),
            "mod/setup.ini:6:1: error: '[insert]' is not a header: headers are upper case, [INSERT] [header-case]\n");
  const TCheckRun plain = Check(folder, {"-"}, {}, "[UPDATE]\nmain.big\n[INSERT]\na.dat\n[REBUILD]\n");
  EXPECT_EQ(plain.Status, 0);
  // Without a name the script is shown as '-', and its data folder is looked for in the working
  // folder. There is none there, so the file isn't checked and a note says so; the status stays 0.
  EXPECT_EQ(plain.Err, "-:1:1: note: no data folder 'data': the inserted files are not checked [no-data-folder]\n");

  const std::string good = "[UPDATE]\nmain.big\n[INSERT]\na.dat\n[REBUILD]\n";
  const TCheckRun batch = Check(folder, {"--batch", "--stdin-name", folder.Path() + "/mod/setup.ini", "-"}, {}, good);
  EXPECT_EQ(batch.Status, 0);
  EXPECT_EQ(batch.Err, "");
  // The batch names the file as data\a.dat and not as mod\data\a.dat: its paths are relative to
  // the package, wherever the check found it. With no --install-dir the game folder is
  // C:\Games\Corvath 2005\.
  EXPECT_NE(batch.Out.find("impbig /i \"C:\\Games\\Corvath 2005\\main.big\" a.dat data\\a.dat\r\n"), std::string::npos)
      << batch.Out;

  // A program planted beside the given name must be found too, though the script itself comes from
  // a stream. This makes the script that was accepted just before a refused one.
  folder.Write("mod/impbig.com", "");
  const TCheckRun shadowed = Check(folder, {"--stdin-name", folder.Path() + "/mod/setup.ini", "-"}, {}, good);
  EXPECT_EQ(shadowed.Status, 1);
  EXPECT_NE(shadowed.Err.find("[shadowing-tool]"), std::string::npos) << shadowed.Err;
}

// A character that the ANSI code page lacks is named as the script has it, with the code page:
// in the about text a warning, in a name an error; a folder's name is shown as given.
TEST(SetupCheck, CharactersTheCodePageLacks) {
  struct TCase {
    const char* Name;
    // The letters are chosen by what the code pages hold: 1252 has neither the heart, the o with
    // double acute nor the Omega, and 1250 has the o with double acute, so the same line is
    // accepted with it. In 'Why? ...' the author's own question mark must not be taken for a
    // replaced letter.
    std::string Script;
    std::vector<std::string> Arguments;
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
    folder.MakeFolder("\xCE\xA9mega");
    folder.Write("data/hud.dat", "");
    folder.Write("setup.ini", c.Script);
    std::vector<std::string> arguments = c.Arguments;
    // The option takes its path as given, so the folder is put in front here. hud.dat is only in
    // data, so the error shows both that the other folder was searched and that its name is
    // printed in full, although the ANSI code page lacks its first letter.
    for (std::string& argument : arguments)
      if (argument == "\xCE\xA9mega") argument = folder.Path() + "/" + argument;
    const TCheckRun run = Check(folder, arguments);
    EXPECT_EQ(Diagnostics(folder, run.Err), c.Err) << c.Name;
  }
}

// --about shows the about text to people, in UTF-8, and no line of it can act on a terminal or a
// CI log; with -o it writes the box's exact bytes.
TEST(SetupCheck, AboutForPeople) {
  TTestFolder folder;
  folder.MakeFolder("data");
  folder.Write("data/a.dat", "");
  // Each line has its own trap: byte E9 is ANSI text, 1B and 07 act on a terminal, and '::' at the
  // start of a line, with or without spaces before it, is a command to a CI runner. The '::' in
  // the middle of the last line is harmless and must stay.
  const std::string about = "Caf\xE9 \x1B[2J\x07\n::error::forged\n  ::add-mask::x\nfine :: here\n";
  folder.Write("setup.ini", "[UPDATE]\nmain.big\n[INSERT]\na.dat\n[REBUILD]\n[INFO]\n" + about);
  const TCheckRun shown = Check(folder, {"--about"});
  EXPECT_EQ(shown.Status, 0) << shown.Err;
  // Replacing only the first of the two colons is enough to break the command and keeps the line
  // readable. E9 comes out as C3 A9, its UTF-8 form, and the control bytes as a backslash, x and
  // two digits.
  EXPECT_EQ(shown.Out, "Caf\xC3\xA9 \\x1b[2J\\x07\n\\x3a:error::forged\n  \\x3a:add-mask::x\nfine :: here\n");
  EXPECT_EQ(Check(folder, {"--about", "-o", "about.txt"}).Status, 0);
  // The file is for the exact text, so neither the conversion to UTF-8 nor the escapes may be
  // applied to it.
  EXPECT_EQ(folder.Read("about.txt"), about);
}

// No text from outside reaches a terminal or a CI log as a control: a C1 control (from cp1252's
// unassigned bytes), DEL, and a bidi control and the last C1 control in the script's path are
// written as escapes.
TEST(SetupCheck, ControlsAreEscaped) {
  TTestFolder folder;
  folder.MakeFolder("data");
  // The string is split before 'b' because that letter is a hexadecimal digit and would otherwise
  // be read as part of the escape. E2 80 AE is U+202E, which turns the direction of text round,
  // and C2 9F is U+009F.
  folder.Write("a\xE2\x80\xAE" "b\xC2\x9F.ini", "# x\n[\x81\x1B\x7F\n");
  const TCheckRun run = Check(folder, {"a\xE2\x80\xAE" "b\xC2\x9F.ini"});
  // ASCII controls are written with x and two digits, the others with u and four: byte 81 has no
  // character in code page 1252 and is shown as 0081. The file name goes through the same
  // treatment as the quoted line.
  EXPECT_EQ(Diagnostics(folder, run.Err),
            "a\\u202eb\\u009f.ini:2:1: error: '[\\u0081\\x1b\\x7f' holds '[' or ']', which only the headers [SPLASH], "
            "[UPDATE], [INSERT], [INSERTCOM], [REBUILD] and [INFO] may [stray-bracket]\n");
}

// -o writes its file in the same pass as the check, and puts it in place only when all is well.
TEST(SetupCheck, OutputFile) {
  // The folder has no data folder, so each of these runs also prints a note; that doesn't keep the
  // output from being put in place.
  const std::string accepted = "[UPDATE]\nmain.big\n[INSERT]\na.dat\n[REBUILD]\n[INFO]\nabout\n";
  TTestFolder folder;
  folder.Write("setup.ini", accepted);
  folder.Write("setup.bat", "old");
  const TCheckRun batch = Check(folder, {"--batch", "-o", "setup.bat"});
  EXPECT_EQ(batch.Status, 0) << batch.Err;
  EXPECT_EQ(batch.Out, "");
  // The file must hold the same bytes that the run without -o prints, so the two ways of writing
  // can't drift apart.
  EXPECT_EQ(folder.Read("setup.bat"), Check(folder, {"--batch"}).Out);
  EXPECT_EQ(Check(folder, {"--about", "-o", "about.txt"}).Status, 0);
  EXPECT_EQ(folder.Read("about.txt"), "about\n");

  folder.Write("setup.ini", accepted);
  folder.Write("setup.bat", "old");
  // Here the new content can't be written; below, it is written but can't be moved to its name. In
  // both cases the old setup.bat must still be there whole, which is why the output is not written
  // straight over it.
  const TCheckRun full = Check(folder, {"--batch", "-o", "setup.bat"}, {TOperation::Write});
  EXPECT_EQ(full.Status, 2);
  EXPECT_NE(full.Err.find("setup.bat: can't be written"), std::string::npos) << full.Err;
  EXPECT_EQ(folder.Read("setup.bat"), "old");
  const TCheckRun unmoved = Check(folder, {"--batch", "-o", "setup.bat"}, {TOperation::Move});
  EXPECT_EQ(unmoved.Status, 2);
  EXPECT_NE(unmoved.Err.find("setup.bat: can't be written"), std::string::npos) << unmoved.Err;
  EXPECT_EQ(folder.Read("setup.bat"), "old");
  // The added line is refused only after all the commands and the about text have gone by, so
  // output that was already produced has to be thrown away.
  folder.Write("setup.ini", accepted + "[FOO]\n");
  EXPECT_EQ(Check(folder, {"--batch", "-o", "setup.bat"}).Status, 1);
  EXPECT_EQ(folder.Read("setup.bat"), "old");
  // Neither the failed runs nor the good ones may leave their temporary file behind.
  for (const char* left : {"setup.bat.partial", "about.txt.partial"}) EXPECT_FALSE(folder.Exists(left)) << left;

  // Partial files that earlier runs left beside FILE stay as they are; with every name for one
  // taken, FILE is kept and the run says why.
  folder.Write("setup.ini", accepted);
  // These are setup.bat.partial and the same with 1 to 8 after it, nine names in all. The next
  // one, with 9, is free, so the first run below succeeds; once it is taken as well, the run gives
  // up with status 2 and leaves setup.bat alone.
  std::vector<std::string> stale = {"setup.bat.partial"};
  for (int n = 1; n < 9; ++n) stale.push_back("setup.bat.partial" + std::to_string(n));
  for (const std::string& name : stale) folder.Write(name, "stale");
  const TCheckRun besideStale = Check(folder, {"--batch", "-o", "setup.bat"});
  EXPECT_EQ(besideStale.Status, 0) << besideStale.Err;
  EXPECT_EQ(folder.Read("setup.bat"), Check(folder, {"--batch"}).Out);
  stale.push_back("setup.bat.partial9");
  folder.Write(stale.back(), "stale");
  folder.Write("setup.bat", "old");
  const TCheckRun allTaken = Check(folder, {"--batch", "-o", "setup.bat"});
  EXPECT_EQ(allTaken.Status, 2);
  EXPECT_NE(allTaken.Err.find("setup.bat: can't make a file beside it to write"), std::string::npos) << allTaken.Err;
  EXPECT_EQ(folder.Read("setup.bat"), "old");
  // Covers both runs: a name that is taken is passed over, and its file is neither overwritten nor
  // cleaned away.
  for (const std::string& name : stale) EXPECT_EQ(folder.Read(name), "stale") << name;
}

// --init lists every file of the data folder, and setupcheck then finds nothing in the script
// beyond a note of the names that the batch must quote or escape: it passes --strict.
TEST(SetupCheck, Init) {
  TTestFolder folder;
  folder.MakeFolder("data");
  folder.MakeFolder("data/my textures");
  // The names cover a plain one, a space, a '%', a subfolder with a space in its name, and an
  // ending whose case differs from the pattern '*.fsh' below.
  for (const char* file : {"hud.dat", "my file.dat", "100%.dat", "my textures/sky.FSH", "my textures/b.dat"})
    folder.Write(std::string("data/") + file, "");
  const TCheckRun made = Check(folder, {"--init", "archives\\main.big", "--compress", "*.fsh", "-o", "setup.ini"});
  ASSERT_EQ(made.Status, 0) << made.Err;
  // The script that was made is kept, so that a later --init on the same name can be shown to
  // change nothing.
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
  // 'impbig /' is 8 characters long, so at + 8 is the letter of the switch. An 'i' counts as an
  // insert and anything else as a rebuild. The compressed file counts as an insert too: four plain
  // ones and one compressed make the 5.
  for (std::size_t at = 0; (at = batch.find("impbig /", at)) != std::string::npos; ++at)
    ++(batch[at + 8] == 'i' ? inserts : rebuilds);
  EXPECT_EQ(inserts, 5u);
  EXPECT_EQ(rebuilds, 1u);

  // The name is taken by the script made above, so nothing may be written, even though a fresh
  // script could have been made.
  const TCheckRun again = Check(folder, {"--init", "main.big", "-o", "setup.ini"});
  EXPECT_EQ(again.Status, 2);
  EXPECT_NE(again.Err.find("--init never writes over a file"), std::string::npos) << again.Err;
  EXPECT_EQ(folder.Read("setup.ini"), script);

  folder.Write("data/my textures/a[1].dat", "");
  folder.Write("data/aux.dat", "");
  const TCheckRun refused = Check(folder, {"--init", "main.big", "-o", "new.ini"});
  // Both bad names are reported in one run, and the good ones beside them don't lead to a partial
  // script: with any error there is no new.ini.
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
  // The arguments are the game file, the names, the patterns to compress and the ANSI code page.
  // Three of the four names get an error; c.dat, between two bad ones, gets none. '#a.dat' is
  // refused although the line right after a header would be taken as a file name even with a '#'.
  const TInitScript readBack = MakeInitScript(platform, "main.big", {"#a.dat", "b[.dat", "c.dat", "d:e.dat"}, {}, 1252);
  EXPECT_EQ(readBack.Errors, (std::vector<std::string>{
                                 "#a.dat: '#a.dat' holds '#', which would make its line a comment",
                                 "b[.dat: 'b[.dat' holds '[' or ']', which only the headers [SPLASH], [UPDATE], "
                                 "[INSERT], [INSERTCOM], [REBUILD] and [INFO] may",
                                 "d:e.dat: 'd:e.dat' names a drive: name a path inside the data folder, such as hud.dat"}));
  // The names as the file system has them: "caf\xC3\x83\xC2\xA9.dat" is "caf\xC3\xA9.dat" in cp1252.
  EXPECT_EQ(MakeInitScript(platform, "main.big", {"caf\xC3\x83\xC2\xA9.dat"}, {}, 1252).Errors,
            (std::vector<std::string>{"caf\xC3\x83\xC2\xA9.dat: the installer reads it as 'caf\xC3\xA9.dat': the "
                                      "script's non-ASCII bytes would be taken for UTF-8"}));
  // The accented name is in the list to show that it isn't refused along with the other: 1252 has
  // the e with acute but no Omega.
  EXPECT_EQ(MakeInitScript(platform, "main.big", {"\xCE\xA9mega.dat", "caf\xC3\xA9.dat"}, {}, 1252).Errors,
            (std::vector<std::string>{"\xCE\xA9mega.dat: '\xCE\xA9mega.dat' holds '\xCE\xA9', which the ANSI code "
                                      "page 1252 lacks: rename it"}));
  // Sorted as the script writes them: "\\" sorts after digits and letters, "/" before them.
  EXPECT_NE(MakeInitScript(platform, "main.big", {"a/b.dat", "a2.dat"}, {}, 1252).Text.find("a2.dat\r\na\\b.dat\r\n"),
            std::string::npos);
  // An error about the target starts with 'the game file' where the others have the file's name,
  // as there is no entry of the data folder to point at.
  EXPECT_EQ(MakeInitScript(platform, "..\\main.big", {"a.dat"}, {}, 1252).Errors,
            (std::vector<std::string>{"the game file: '..\\main.big' leaves the folder through '..'"}));

  // A file in a subfolder whose name is not ASCII, named in the ANSI code page.
  TTestFolder accented;
  accented.MakeFolder("data");
  accented.MakeFolder("data/\xC3\x9C" "ber");
  accented.Write("data/\xC3\x9C" "ber/x.dat", "");
  const TCheckRun listed = Check(accented, {"--init", "main.big"});
  EXPECT_EQ(listed.Status, 0) << listed.Err;
  // No -o is given, so the script comes on standard output. The folder's first letter, C3 9C on
  // disk, must be the single byte DC there, since the script is written in the ANSI code page, and
  // the slash must be a backslash.
  EXPECT_NE(listed.Out.find("[INSERT]\r\n\xDC" "ber\\x.dat\r\n\r\n"), std::string::npos) << listed.Out;

  // A data folder that can't be listed gives no script.
  const TCheckRun unlisted = Check(folder, {"--init", "main.big", "-o", "new.ini"}, {TOperation::List});
  // The failed listing ends like an empty folder, with status 1 and the same kind of message, and
  // the name given with -o isn't created.
  EXPECT_EQ(unlisted.Status, 1);
  EXPECT_NE(unlisted.Err.find("the data folder holds no file to insert"), std::string::npos) << unlisted.Err;
  EXPECT_FALSE(folder.Exists("new.ini"));
}

// --init ends on any name, and refuses each name that the installer would not insert as itself,
// with that name's own reason: never the good name after it.
TEST(SetupCheck, InitRefusesEachNameForItsOwnReason) {
  // The end of the message that two of the cases below share.
  const std::string bracket = "holds '[' or ']', which only the headers [SPLASH], [UPDATE], [INSERT], [INSERTCOM], "
                              "[REBUILD] and [INFO] may";
  // The files are given as a list, not made on disk, because names with a line feed, an empty name
  // or one of 4100 letters are awkward or impossible to create.
  struct TCase {
    const char* Name;
    std::vector<std::string> Files;
    // Each list names the bad files only. Where a good name such as b.dat comes after a bad one it
    // must be absent, although a header's name would make the installer read the next line without
    // testing it, and a line feed would split its line in two.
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
  // The names in the expected errors are raw, line feeds included. They are made printable only
  // when the command prints them.
  for (const TCase& c : cases) {
    THostPlatform platform("");
    EXPECT_EQ(MakeInitScript(platform, "main.big", c.Files, {}, 1252).Errors, c.Errors) << c.Name;
  }
  THostPlatform platform("");
  // A header in the target's place would start a section and leave the script without a game file.
  for (const char* header : {"[INFO]", "[INSERT]"})
    EXPECT_EQ(MakeInitScript(platform, header, {"a.dat"}, {}, 1252).Errors,
              (std::vector<std::string>{"the game file: '" + std::string(header) + "' would start a section"}))
        << header;
  // The game file is given in ANSI bytes here, unlike the names of files: byte 80 is the euro sign
  // in code page 1252, and the message shows it in UTF-8.
  EXPECT_EQ(MakeInitScript(platform, "m\x80.big", {"a.dat"}, {}, 1252).Errors,
            (std::vector<std::string>{"the game file: 'm\xE2\x82\xAC.big' holds a character that the OEM code page lacks, so "
                                      "setup.bat can't name it"}));
  EXPECT_EQ(MakeInitScript(platform, "main\n.big", {"a.dat"}, {}, 1252).Errors,
            (std::vector<std::string>{"the game file: 'main\n.big' holds a line feed, which would end its line of "
                                      "the script"}));

  // Through the command, data beside the -o file.
  TTestFolder folder;
  // The data folder is looked for beside the file that -o names, so this run takes mod/data
  // without a --data option.
  folder.MakeFolder("mod");
  folder.MakeFolder("mod/data");
  for (const char* file : {"[REBUILD]", "a\nb.dat", "hud.dat"}) folder.Write(std::string("mod/data/") + file, "");
  const TCheckRun run = Check(folder, {"--init", "main.big", "-o", "mod/setup.ini"});
  EXPECT_EQ(run.Status, 1);
  // The line feed is now shown as \x0a: printed raw, it would break the message in two and let a
  // file name put a line of its own into the output.
  EXPECT_EQ(run.Err,
            "setupcheck: mod/data: [REBUILD]: '[REBUILD]' would start a section\n"
            "setupcheck: mod/data: a\\x0ab.dat: 'a\\x0ab.dat' holds a line feed, which would end its line of the "
            "script\n");
  EXPECT_FALSE(folder.Exists("mod/setup.ini"));
  // What no name shows alone: the script would not pass --strict, and is not written.
  folder.MakeFolder("clash");
  folder.MakeFolder("clash/data");
  for (const char* file : {"a.dat", "A.dat"}) folder.Write(std::string("clash/data/") + file, "");
  // Each name is good by itself. The finished script is checked once more as --strict would, and
  // that finds two things at once: a.dat and A.dat, which Windows can't hold side by side, and a
  // target written like a setting.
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
  // The data folder used here still holds the name that was refused just above, but only the game
  // file is reported, so its test comes first and ends the run.
  const TCheckRun game = Check(folder, {"--init", "\xCE\xA9.big", "-o", "omega/setup.ini"});
  EXPECT_EQ(game.Status, 1);
  EXPECT_EQ(game.Err, "setupcheck: the game file: '\xCE\xA9.big' holds '\xCE\xA9', which the ANSI code page 1252 lacks: no "
                      "script can name it\n");
  // There is no data folder beside this setup.ini, at the top of the test's folder. That gives 2,
  // a run that couldn't be done, not the 1 of names that are refused.
  const TCheckRun missing = Check(folder, {"--init", "main.big", "-o", "setup.ini"});
  EXPECT_EQ(missing.Status, 2);
  EXPECT_EQ(missing.Err, "setupcheck: no data folder 'data': name the folder of the package's files with --data DIR\n");
}

// --compress matches names as Windows does, and a pattern of many stars takes no longer than
// its length times the name's.
TEST(SetupCheck, CompressPatterns) {
  // Forty letters and a pattern with many stars that ends in 'b': a matcher that tries each way to
  // share out the letters would take practically for ever before it could say no.
  const std::string as(40, 'a');
  struct TCase {
    // A star stands for any run of characters, an empty one too, so 'hud.dat*' matches 'hud.dat'.
    // A question mark needs exactly one, so 's?y.*' matches 'SKY.dat' and not 'sy.dat'.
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
    const TInitScript made = MakeInitScript(platform, "main.big", {c.Name}, {c.Pattern}, 1252);
    // Stops at a name that is refused: its script would lack [INSERTCOM] and could pass for a name
    // that the pattern doesn't match.
    ASSERT_TRUE(made.Errors.empty()) << c.Pattern;
    // There is one file, so if it is to be compressed it stands directly under [INSERTCOM];
    // otherwise the text isn't found.
    EXPECT_EQ(made.Text.find("[INSERTCOM]\r\n" + c.Name + "\r\n") != std::string::npos, c.Compressed)
        << c.Pattern << " " << c.Name;
  }
}

// The same script is checked again and again while the folder around it changes. Only the first
// run has no data folder, and it gives a note in place of errors about each file.
TEST(SetupCheck, DataFolder) {
  TTestFolder folder;
  folder.Write("setup.ini", "[UPDATE]\nmain.big\n[INSERT]\na.dat\nsub\\b.dat\n[REBUILD]\n");
  EXPECT_EQ(Diagnostics(folder, Check(folder, {}).Err),
            "setup.ini:1:1: note: no data folder 'data': the inserted files are not checked [no-data-folder]\n");
  folder.MakeFolder("data");
  folder.MakeFolder("data/sub");
  // The script names this file with a backslash and it must still be found in the subfolder, so
  // only a.dat is left to report.
  folder.Write("data/sub/b.dat", "");
  EXPECT_EQ(Diagnostics(folder, Check(folder, {}).Err),
            "setup.ini:4:1: error: 'a.dat' is not in the data folder 'data' [missing-data-file]\n");
  folder.MakeFolder("other");
  folder.Write("other/a.dat", "");
  // 'sub' is a file here and not a folder, so there can't be a sub\b.dat inside it, and the line
  // is an error even though part of its path exists.
  folder.Write("other/sub", "");
  EXPECT_EQ(Diagnostics(folder, Check(folder, {"--data", folder.Path() + "/other"}).Err),
            "setup.ini:5:1: error: 'sub\\b.dat' is not in the data folder 'other' [missing-data-file]\n");
  // A link that leads nowhere is no file that impbig could read.
  std::filesystem::create_symlink("nowhere", folder.Path() + "/data/a.dat");
  EXPECT_EQ(Diagnostics(folder, Check(folder, {}).Err),
            "setup.ini:4:1: error: 'a.dat' is not in the data folder 'data' [missing-data-file]\n");
  // A script named with '\\' has its data folder beside it, as on Windows.
  folder.Write("mymod/setup.ini", "[UPDATE]\nmain.big\n[INSERT]\na.dat\n[REBUILD]\n");
  // The data folder is empty, so a.dat is reported. The message joins the folder's name with a
  // backslash, the same separator that the script was named with.
  folder.MakeFolder("mymod/data");
  EXPECT_EQ(Diagnostics(folder, Check(folder, {"mymod\\setup.ini"}).Err),
            "mymod\\setup.ini:4:1: error: 'a.dat' is not in the data folder 'mymod\\data' [missing-data-file]\n");
}

// On Linux the data files are found as Windows finds them: each part without regard to case, the
// script's ANSI names against file names in UTF-8 (or, when a name is no UTF-8, its bytes); in an
// ANSI script, a name whose bytes would read as UTF-8 too is ANSI all the same.
TEST(SetupCheck, DataFilesAsWindowsFindsThem) {
  TTestFolder folder;
  folder.MakeFolder("data");
  folder.MakeFolder("data/Sub");
  folder.Write("data/hud.dat", "");
  folder.Write("data/Sub/Menu.DAT", "");
  folder.Write("data/M\xC3\xBCller.dat", "");   // Müller.dat, named in UTF-8
  // The string is split before 'e', which is a hexadecimal digit and would be read as part of the
  // escape. Byte DF alone isn't valid UTF-8, so this name can only be matched by its bytes.
  folder.Write("data/Stra\xDF" "e.dat", "");     // Straße.dat, named in 1252 bytes
  folder.Write("data/tex.dat", "");
  folder.Write("data/TEX.dat", "");
  folder.Write("data/\xC3\x84rger.txt", "");  // Ärger.txt and ärger.txt, in UTF-8, named by no line
  folder.Write("data/\xC3\xA4rger.txt", "");
  folder.Write("data/\xC3\x84\xC2\xA3.dat", "");  // the name of line 13 in 1252, in UTF-8
  folder.Write("setup.ini", "[UPDATE]\nmain.big\n[INSERT]\nHUD.dat\nsub\\menu.dat\nSUB/MENU.dat\nm\xFCller.dat\n"
                            "M\xDCLLER.DAT\nstra\xDF" "e.dat\ntex.dat\nmissing.dat\nhud.dat\\x\n"
                            "\xC4\xA3.dat\n[REBUILD]\n");
  EXPECT_EQ(Diagnostics(folder, Check(folder, {}).Err),
            "setup.ini:1:1: warning: the data folder 'data' holds files that differ only in case ('TEX.dat', "
            "'tex.dat'): Windows holds only one of them, so the package is broken when unpacked there [case-clash]\n"
            "setup.ini:1:1: warning: the data folder 'data' holds files that differ only in case ('\xC3\x84rger.txt', "
            "'\xC3\xA4rger.txt'): Windows holds only one of them, so the package is broken when unpacked there "
            "[case-clash]\n"
            "setup.ini:11:1: error: 'missing.dat' is not in the data folder 'data' [missing-data-file]\n"
            "setup.ini:12:1: error: 'hud.dat\\x' is not in the data folder 'data' [missing-data-file]\n");
}

// A file that the data folder lacks gets the fix for the usual slips: a "data\\" prefix, a folder
// for its files, a file that is only in a subfolder, a comment begun with ';'.
TEST(SetupCheck, MissingDataFileHints) {
  TTestFolder folder;
  folder.MakeFolder("data");
  folder.MakeFolder("data/ui");
  folder.MakeFolder("data/Textures");
  for (const char* file : {"menu.dat", "ui/Hud.dat", "Textures/b.fsh", "Textures/a.fsh"})
    folder.Write(std::string("data/") + file, "");
  folder.Write("setup.ini", "[UPDATE]\nmain.big\n[INSERT]\nDATA\\menu.dat\ntextures\nhud.dat\n;hud\nother.dat\n"
                            "data\\other.dat\n[REBUILD]\n");
  EXPECT_EQ(Diagnostics(folder, Check(folder, {}).Err),
            "setup.ini:4:1: error: 'DATA\\menu.dat' is not in the data folder 'data': names are relative to it, so "
            "did you mean 'menu.dat'? [missing-data-file]\n"
            "setup.ini:5:1: error: 'textures' is a folder of the data folder 'data': name each of its files, such "
            "as 'Textures\\a.fsh' [missing-data-file]\n"
            "setup.ini:6:1: error: 'hud.dat' is not in the data folder 'data': did you mean 'ui\\Hud.dat'? "
            "[missing-data-file]\n"
            "setup.ini:7:1: error: ';hud' is not in the data folder 'data': a comment starts with '#', not ';' "
            "[missing-data-file]\n"
            "setup.ini:8:1: error: 'other.dat' is not in the data folder 'data' [missing-data-file]\n"
            "setup.ini:9:1: error: 'data\\other.dat' is not in the data folder 'data' [missing-data-file]\n");
}

// Each group of names that clash is reported once, with every name in it, folders too, and
// inside a subfolder; letters that differ in more than case (Omega and Zhe) are no clash.
TEST(SetupCheck, SeveralNamesThatClash) {
  TTestFolder folder;
  folder.MakeFolder("data");
  // Two folders whose names differ only in case exist side by side, so files in them can clash
  // too: Sub/x.dat with sub/x.dat. sub/y.dat has no partner and isn't reported.
  for (const char* sub : {"data/Sub", "data/sub", "data/ui"}) folder.MakeFolder(sub);
  for (const char* file : {"hud.dat", "HUD.dat", "Hud.DAT", "menu.dat", "\xC3\xA9t\xC3\xA9.dat", "\xC3\x89T\xC3\x89.dat",
                           "Sub/x.dat", "sub/x.dat", "sub/y.dat", "\xCE\xA9.dat", "\xD0\x96.dat", "ui/a.dat", "ui/A.dat",
                           "\xCF\x89.dat"})
    folder.Write(std::string("data/") + file, "");
  folder.Write("setup.ini", "[UPDATE]\nmain.big\n[REBUILD]\n");
  const std::string clash = "setup.ini:1:1: warning: the data folder 'data' holds files that differ only in case (";
  const std::string broken = "): Windows holds only one of them, so the package is broken when unpacked there [case-clash]\n";
  EXPECT_EQ(Diagnostics(folder, Check(folder, {}).Err),
            clash + "'HUD.dat', 'Hud.DAT', 'hud.dat'" + broken + clash + "'Sub/x.dat', 'sub/x.dat'" + broken + clash +
                "'ui/A.dat', 'ui/a.dat'" + broken + clash + "'\xC3\x89T\xC3\x89.dat', '\xC3\xA9t\xC3\xA9.dat'" + broken +
                clash + "'\xCE\xA9.dat', '\xCF\x89.dat'" + broken)
      << "names as the folder holds them, outside the ANSI code page too";
}

// A script with a diagnostic on every line keeps a thousand, the errors first, and counts the rest
// by code.
TEST(SetupCheck, ManyDiagnostics) {
  TTestFolder folder;
  folder.MakeFolder("data");
  std::string script = "# refused lines\n";
  for (int i = 0; i < 3000; ++i) script += "[\n";
  folder.Write("setup.ini", script + "[UPDATE]\nmain.big\n[INSERT]\na.dat\n");  // and a.dat is missing
  const TCheckRun run = Check(folder, {});
  EXPECT_EQ(run.Status, 1);
  const std::string text = Diagnostics(folder, run.Err);
  // A thousand diagnostics and the closing line with the count.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1001);
  EXPECT_EQ(text.rfind("setup.ini:2:1: error: ", 0), 0u) << text.substr(0, 200);
  EXPECT_NE(text.find("setup.ini:1001:1: error: "), std::string::npos);
  EXPECT_EQ(text.find("setup.ini:1002:"), std::string::npos);
  EXPECT_NE(text.find("\nsetupcheck: 2000 more stray-bracket errors and 1 more missing-data-file error not shown\n"),
            std::string::npos)
      << text.substr(text.size() - 300);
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
  // The error takes a place from a warning, but it is listed by its position in the script and so
  // comes last.
  EXPECT_EQ(errorFirst["diagnostics"].back()["severity"], "error");
  EXPECT_EQ(errorFirst["omittedByCode"], nlohmann::json::parse(R"({"ignored-line": 999, "info-replaced": 2})"));
}

TEST(SetupCheck, StrictCountsWarnings) {
  TTestFolder folder;
  // A note, here that there is no data folder, is no warning.
  folder.Write("setup.ini", "[UPDATE]\nmain.big\n[REBUILD]\n");
  const TCheckRun noted = Check(folder, {"--strict"});
  EXPECT_EQ(noted.Status, 0);
  EXPECT_NE(noted.Err.find(": note: "), std::string::npos) << noted.Err;
  folder.MakeFolder("data");
  // Two warnings: the script writes no command, and its second [INFO] replaces the first.
  folder.Write("setup.ini", "[INFO]\na\n\n[INFO]\nb\n");
  EXPECT_EQ(Check(folder, {}).Status, 0);
  const TCheckRun strict = Check(folder, {"--strict", "--about"});
  EXPECT_EQ(strict.Status, 1);
  // A run refused because of --strict counts as refused for the output too, so the about text,
  // though readable, isn't printed.
  EXPECT_EQ(strict.Out, "");
}

// A "# setupcheck: disable=" line before the first header, and --disable, turn warnings and notes
// off for the whole script, those of earlier lines and of the data folder too; never errors, and
// nowhere else. --strict counts only what is shown.
TEST(SetupCheck, Suppressions) {
  const std::string ignored = "[UPDATE]\nmain.big\n[INSERT]\na.dat\n\nb.dat\n[REBUILD]\n";
  const std::string ignoredWarning =
      "setup.ini:6:1: warning: 'b.dat' does nothing: the blank line at line 5 ended the section before it "
      "[ignored-line]\n";
  struct TCase {
    const char* Name;
    int Data;  // 0: the package has no data folder; 1: it has a.dat; 2: also x.dat and X.dat, which clash
    std::string Script;
    std::vector<std::string> Arguments;
    int Status;
    // Columns in directives point at the code: '# setupcheck: disable=' is 22 characters, so the
    // first code is at 23. After 'ignored-line' and its comma the second is at 36, and after
    // 'ignored-lines' and its comma the empty one is at 50.
    std::string Err;
  } cases[] = {
      {"a warning and the data folder's note", 0, "# setupcheck: disable=ignored-line,no-data-folder\n" + ignored,
       {"--strict"}, 0, ""},
      {"the data folder's names that clash", 2, "#setupcheck: disable=case-clash\n" + ignored, {}, 0,
       "setup.ini:7:1: warning: 'b.dat' does nothing: the blank line at line 6 ended the section before it "
       "[ignored-line]\n"},
      {"with spaces", 1, "#  setupcheck: disable= ignored-line , unused-target\n" + ignored, {"--strict"}, 0, ""},
      {"from the command line", 1, ignored, {"--disable", "ignored-line", "--strict"}, 0, ""},
      {"another code", 1, "# setupcheck: disable=unused-target\n" + ignored, {"--strict"}, 1,
       "setup.ini:7:1: warning: 'b.dat' does nothing: the blank line at line 6 ended the section before it "
       "[ignored-line]\n"},
      {"an error is shown", 1, "# setupcheck: disable=header-case\n[insert]\n", {}, 1,
       "setup.ini:1:23: warning: 'header-case' is an error, which can't be turned off: the installer refuses the "
       "script [disable-invalid]\n"
       "setup.ini:2:1: error: '[insert]' is not a header: headers are upper case, [INSERT] [header-case]\n"},
      {"an unknown code", 1, "# setupcheck: disable=ignored-line,ignored-lines,\n" + ignored, {}, 0,
       "setup.ini:1:36: warning: no diagnostic has the code 'ignored-lines'; setup-ini.html lists every code "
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
       "setup.ini:2:1: warning: '# setupcheck: disable=no-command' right after [INFO] is taken as a line of the "
       "about text, not as a comment: the line after a header is never tested [lookahead-untested]\n"},
  };
  for (const TCase& c : cases) {
    TTestFolder folder;
    if (c.Data > 0) folder.MakeFolder("data");
    // a.dat is written when Data is 1 or 2, and x.dat and X.dat only when it is 2. With 0 nothing
    // is written, so that the folder stays absent.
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
  // 2100 pairs are more than the thousand diagnostics that are kept. If one that is turned off
  // were still counted, a closing line would appear and standard error would not be empty.
  // --disable no-command is needed because the script holds only about text.
  for (int i = 0; i < 2100; ++i) {
    clashes.Write("data/f" + std::to_string(i) + ".dat", "");
    clashes.Write("data/F" + std::to_string(i) + ".dat", "");
  }
  clashes.Write("setup.ini", "# setupcheck: disable=case-clash\n[INFO]\nx\n");
  EXPECT_EQ(Diagnostics(clashes, Check(clashes, {"--disable", "no-command"}).Err), "");

  // What is turned off takes none of the places of the first thousand diagnostics.
  TTestFolder folder;
  folder.MakeFolder("data");
  folder.Write("data/a.dat", "");
  std::string many = "# setupcheck: disable=ignored-line\n[UPDATE]\nmain.big\n[INSERT]\na.dat\n\n";
  // Five thousand warnings that are turned off come before the one error. It must be the only
  // diagnostic in the document, with nothing counted as omitted.
  for (int i = 0; i < 5000; ++i) many += "b.dat\n";
  folder.Write("setup.ini", many + "[insert]\n");
  const TCheckRun run = Check(folder, {"--format", "json"});
  const nlohmann::json document = nlohmann::json::parse(run.Out);
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(document["diagnostics"].size(), 1u) << run.Out.substr(0, 300);
  EXPECT_EQ(document["omitted"], 0);
}

// A command on a game file past the installer's bound is refused at its line, once, whatever follows.
TEST(SetupCheck, GameFilesPastTheBound) {
  struct TCase {
    const char* Name;
    std::string Script;
    int Line;  // of the one error, or 0
    // Has a default so that the accepted cases can leave it out.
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
    folder.Write("setup.ini", c.Script);
    const TCheckRun run = Check(folder, {"setup.ini"});
    // For an accepted script this is ':0:1: error: ', which can't occur because lines are counted
    // from 1, so one form of check below serves both kinds of case.
    const std::string line = ":" + std::to_string(c.Line) + ":1: error: ";
    EXPECT_EQ(run.Status, c.Line == 0 ? 0 : 1) << c.Name;
    // The folder has no data folder, so each run prints one note; an error makes it two lines.
    // This is what shows that the error comes once, even when more game files follow it.
    EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), c.Line == 0 ? 1 : 2) << c.Name << run.Err;
    EXPECT_EQ(run.Err.find(line) != std::string::npos, c.Line != 0) << c.Name << run.Err;
    EXPECT_EQ(run.Err.find("[too-many-game-files]") != std::string::npos, c.Line != 0) << c.Name;
    EXPECT_EQ(run.Err.find(line + c.Says) != std::string::npos, c.Line != 0) << c.Name << run.Err;
  }
}

// Runs the real installer code on a package and then the checker on the same script, and compares
// the two batches byte for byte. The names with a space and a '%' bring quoting and escaping into
// the comparison.
TEST(SetupCheck, BatchIsTheInstallersOwn) {
  const std::string script =
      "[SPLASH]\r\nSample MOD\r\n\r\n[UPDATE]\r\narchives\\main.big\r\n\r\n[INSERT]\r\nhud.dat\r\nmy file.dat\r\n"
      "100%.dat\r\n\r\n[INSERTCOM]\r\ntextures.dat\r\n\r\n[REBUILD]\r\n\r\n[INFO]\r\nSample MOD 1.0\r\n";
  TTestFolder installed;
  THostPlatform platform(installed.Path());
  SetUpPackage(installed, platform, script, "D:\\Corvath\\", {"hud.dat", "my file.dat", "100%.dat", "textures.dat"});
  ASSERT_EQ(RunSetup(platform), 0);

  TTestFolder checked;
  checked.Write("setup.ini", script);
  // The game folder must be the one the installer was given above, because it is part of each
  // command. The missing data folder only gives a note on standard error and doesn't touch the
  // output.
  const TCheckRun batch = Check(checked, {"--batch", "--install-dir", "D:\\Corvath\\"});
  EXPECT_EQ(batch.Status, 0);
  EXPECT_EQ(batch.Out, installed.Read("setup.bat"));

  const TCheckRun about = Check(checked, {"--about"});
  EXPECT_EQ(about.Status, 0);
  // The script's lines end in CR LF and the about text comes out with line feeds alone.
  EXPECT_EQ(about.Out, "Sample MOD 1.0\n");
}

TEST(SetupCheck, RefusedBatchPrintsNothing) {
  TTestFolder folder;
  folder.Write("setup.ini", "[UPDATE]\nmain.big\n[INSERT]\na.dat\nb.dat\n[FOO]\n");
  const TCheckRun run = Check(folder, {"--batch"});
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Out, "");
  EXPECT_NE(run.Err.find("setup.ini:6:1: error: "), std::string::npos) << run.Err;
}

// A program beside the script that cmd would run for "impbig" before impbig.exe stops the
// installer, so the check refuses the package and --batch prints nothing.
// The player's PATHEXT is not the author's: whatever a cmd tries before .EXE by default counts,
// a folder too, on every system.
TEST(SetupCheck, AToolThatWouldRunInPlaceOfImpbig) {
  struct TCase {
    const char* Name;
    const char* Planted;  // a file, or a folder when it ends with "/"
    // A file is named as it is spelt on disk, a folder with the extension in capitals:
    // 'impbig.com/' is reported as 'impbig.COM'. Null marks an entry that cmd wouldn't run for
    // 'impbig'.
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
    // impbig.exe itself is there in each case and must not be reported.
    folder.Write("impbig.exe", "");
    const std::string planted = c.Planted;
    if (planted.back() == '/') folder.MakeFolder(planted);
    else folder.Write(planted, "");
    const TCheckRun run = Check(folder, {"--batch"});
    EXPECT_EQ(run.Status, c.Tool == nullptr ? 0 : 1) << c.Name;
    // This has to come before the next line, since a std::string can't be made from a null
    // pointer.
    if (c.Tool == nullptr) continue;
    const std::string tool = c.Tool;
    EXPECT_EQ(run.Out, "") << c.Name;
    EXPECT_EQ(Diagnostics(folder, run.Err),
              "setup.ini:1:1: error: '" + tool + "' beside the script would run in place of impbig.exe, since cmd "
              "tries the extensions of PATHEXT in turn (and, when it is not set, .BAT, .COM and .CMD before .EXE): "
              "the installer stops with \"" + tool + " would run in place of impbig.exe.\"; take it out of the "
              "package [shadowing-tool]\n")
        << c.Name;
  }
}

// A script that an editor saves anew once the check has read it: the translation for standard
// output reads other bytes.
class TChangingScriptPlatform : public THostPlatform {
 public:
  // checked is the text that the check reads and translated the one that the translation reads. If
  // both are the same, the platform just supplies a script that is on no disk.
  TChangingScriptPlatform(std::string checked, std::string translated)
      : THostPlatform(""), Checked(std::move(checked)), Translated(std::move(translated)) {}
  // The name is ignored and each call gives a new file with its own count of rewinds, so a script
  // that is opened again starts once more with the first text.
  std::unique_ptr<TInputFile> OpenForReading(std::string_view) override {
    return std::make_unique<TChangingFile>(Checked, Translated);
  }
  // Calls whatever it is asked about a regular file, so the checker doesn't refuse a script that
  // doesn't exist on disk.
  TEntryKind EntryKind(std::string_view, bool) override { return TEntryKind::RegularFile; }

 private:
  class TChangingFile : public TStringInputFile {
   public:
    TChangingFile(std::string checked, std::string translated)
        : TStringInputFile(std::move(checked)), Translated(std::move(translated)) {}
    // Swaps the text between two readings of one open file. The cast limits the assignment to the
    // base part, which holds the text and the position; Translated and the count stay as they are.
    bool Rewind() override {
      // The first rewind ends the check's look at the encoding; the second starts the translation.
      if (++Rewinds == 2) static_cast<TStringInputFile&>(*this) = TStringInputFile(Translated);
      // Names the base class on purpose: a plain Rewind() would call this override again without
      // end.
      return TStringInputFile::Rewind();
    }

   private:
    std::string Translated;
    // Counts for one open file. From the third rewind on the text isn't swapped again, so it stays
    // the translated one.
    int Rewinds = 0;
  };

  // Kept here because each file that is opened gets its own copy of both.
  std::string Checked, Translated;
};

// Calls RunSetupCheck directly, since Check builds its own platform and captures the output in a
// file that can always be written.
TEST(SetupCheck, BatchOutputFailures) {
  const std::string script = "[UPDATE]\nmain.big\n[INSERT]\na.dat\n[REBUILD]\n";
  TCheckOptions options;
  options.Mode = TCheckOptions::TMode::Batch;
  options.DataFolder = "/nonexistent";
  {
    // The first text is good and passes the check; the second is refused during the translation.
    // The run must end with 2, saying that the script changed, and with nothing on standard
    // output, even though [UPDATE] was still the same.
    TChangingScriptPlatform platform(script, "[UPDATE]\nmain.big\n[FOO]\n");
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    EXPECT_EQ(RunSetupCheck(options, platform, stdin, out, err), 2);
    EXPECT_EQ(ReadAll(out), "");
    EXPECT_NE(ReadAll(err).find("setup.ini: changed while it was read"), std::string::npos);
  }
  {
    // The same text twice, so the script is fine and the output is the one thing that can go
    // wrong.
    TChangingScriptPlatform platform(script, script);
    // Writing to /dev/full fails as on a full disk. A batch this short can wait in the stream's
    // buffer, so the failure may show only when it is flushed, and the checker has to find it
    // before it returns its status.
    std::FILE* out = std::fopen("/dev/full", "w");
    ASSERT_NE(out, nullptr);
    std::FILE* err = std::tmpfile();
    EXPECT_EQ(RunSetupCheck(options, platform, stdin, out, err), 2);
    // Closed directly and not by ReadAll, as it was opened for writing only and has nothing to
    // read back.
    std::fclose(out);
    EXPECT_NE(ReadAll(err).find("the batch can't be written to standard output"), std::string::npos);
  }
}

// --install-dir follows the installer's rule for the game's folder, and outside Windows comes as
// UTF-8 when it is valid UTF-8.
// The installer's own verdict on each game folder: the commands for one it takes, what it would
// show for one it does not.
TEST(SetupCheck, InstallFolder) {
  TTestFolder folder;
  folder.Write("setup.ini", "[UPDATE]\nmain.big\n[REBUILD]\n");
  // The cases come from a shared table, which gives for each folder the verdict and, where the
  // folder is taken, the rebuild command that the batch must hold.
  for (const TInstallFolderCase& c : InstallFolderCases) {
    const TCheckRun run = Check(folder, {"--batch", "--install-dir", c.Folder});
    switch (c.Verdict) {
      case TInstallFolderVerdict::Accepted:
        EXPECT_EQ(run.Status, 0) << c.Name << ": " << run.Err;
        EXPECT_NE(run.Out.find(c.Rebuild + "\r\n"), std::string::npos) << c.Name << ": " << run.Out;
        break;
      case TInstallFolderVerdict::GameNotFound:
        // A game folder that is refused is a fault of the run and not of the script, hence 2 and
        // not 1.
        EXPECT_EQ(run.Status, 2) << c.Name;
        EXPECT_NE(run.Err.find("it shows \"Corvath 2005 not found.\" (\"Game not found\")"), std::string::npos)
            << c.Name << ": " << run.Err;
        break;
      case TInstallFolderVerdict::BatchUnwritable:
        EXPECT_EQ(run.Status, 2) << c.Name;
        EXPECT_NE(run.Err.find("the installer shows \"setup.bat can't be written.\""), std::string::npos)
            << c.Name << ": " << run.Err;
        EXPECT_NE(run.Err.find(", which the ANSI code page 1252 lacks, so no batch can name it"), std::string::npos)
            << c.Name << ": " << run.Err;
        break;
    }
    // Holds for all the verdicts: commands are printed exactly when the folder is accepted.
    EXPECT_EQ(run.Out.empty(), c.Verdict != TInstallFolderVerdict::Accepted) << c.Name;
  }
  // A quote inside the folder's name would end the quoted path in the batch, and cmd would read
  // the rest as commands of its own. The folder is refused, and the message shows it in full.
  const TCheckRun injected = Check(folder, {"--batch", "--install-dir", "C:\\G\" & calc & \"\\"});
  EXPECT_NE(injected.Err.find("--install-dir: 'C:\\G\" & calc & \"\\' holds '\"', which a Windows file name can't hold"),
            std::string::npos)
      << injected.Err;
  // Byte DF followed by 'b' isn't valid UTF-8, so the folder is taken as ANSI text, where DF is
  // the sharp s. The batch is written in the OEM code page, here 437, and there the same letter is
  // E1.
  const TCheckRun ansi = Check(folder, {"--batch", "--install-dir", "C:\\Fu\xDF" "ball\\"});
  EXPECT_NE(ansi.Out.find("impbig /r \"C:\\Fu\xE1" "ball\\main.big\""), std::string::npos) << "ANSI bytes stay";
}

// -o writes only a regular file, and never the script itself, whatever the path says: each of
// these is refused with nothing changed.
TEST(SetupCheck, OutputFileThatMustNotBeWritten) {
  namespace fs = std::filesystem;
  const std::string script = "[UPDATE]\nmain.big\n[REBUILD]\n";
  struct TCase {
    const char* Name;
    const char* Output;
    // The text names the path in its plain form: './data/../setup.ini' is reported as setup.ini.
    const char* Refusal;
  } cases[] = {
      {"the script itself", "setup.ini", "setup.ini: is the script itself"},
      {"the script by another path", "./data/../setup.ini", "setup.ini: is the script itself"},
      {"a hard link to the script", "hard.ini", "hard.ini: is the script itself"},
      {"a symbolic link", "link.bat", "link.bat: is not a regular file"},
      {"a folder", "data", "data: is not a regular file"},
      {"a device", "/dev/null", "/dev/null: is not a regular file"},
  };
  for (const TCase& c : cases) {
    TTestFolder folder;
    folder.MakeFolder("data");
    folder.Write("setup.ini", script);
    folder.Write("elsewhere.bat", "mine");
    // A hard link is a second name for the same file, so comparing paths can't find it; the files
    // themselves have to be compared.
    fs::create_hard_link(folder.Path() + "/setup.ini", folder.Path() + "/hard.ini");
    // The link leads to a file that holds 'mine'. It may be neither followed, which would
    // overwrite that file, nor replaced by a new file; both are checked after the runs.
    fs::create_symlink(folder.Path() + "/elsewhere.bat", folder.Path() + "/link.bat");
    // Both modes that write a file with -o are tried, as each could otherwise have its own way
    // round the rule.
    for (const char* mode : {"--batch", "--about"}) {
      const TCheckRun run = Check(folder, {mode, "-o", c.Output});
      EXPECT_EQ(run.Status, 2) << c.Name;
      EXPECT_NE(run.Err.find(c.Refusal), std::string::npos) << c.Name << ": " << run.Err;
    }
    EXPECT_EQ(folder.Read("setup.ini"), script) << c.Name;
    EXPECT_EQ(folder.Read("elsewhere.bat"), "mine") << c.Name;
    EXPECT_TRUE(fs::is_symlink(folder.Path() + "/link.bat")) << c.Name;
    EXPECT_FALSE(folder.Exists(std::string(c.Output) + ".partial")) << c.Name;
  }
}

// The script must be a regular file, or a link to one: anything else is refused before a byte is read.
TEST(SetupCheck, ScriptThatIsNoFile) {
  namespace fs = std::filesystem;
  TTestFolder folder;
  folder.Write("real.ini", "[UPDATE]\nmain.big\n[REBUILD]\n");
  fs::create_symlink(folder.Path() + "/real.ini", folder.Path() + "/linked.ini");
  // Reading /dev/zero would never come to an end, so the link has to be followed and the kind of
  // its target looked at first.
  fs::create_symlink("/dev/zero", folder.Path() + "/zero.ini");
  folder.MakeFolder("folder.ini");
  // A pipe with no writer would block as soon as it is opened for reading, so a wrong order of
  // steps would show here as a test that hangs.
  ASSERT_EQ(mkfifo((folder.Path() + "/fifo.ini").c_str(), 0600), 0);
  // The link to a regular file is accepted, so the rule is about what the link leads to and not
  // about links as such.
  EXPECT_EQ(Check(folder, {"linked.ini"}).Status, 0);
  for (const char* file : {"zero.ini", "folder.ini", "fifo.ini"}) {
    const TCheckRun run = Check(folder, {file});
    EXPECT_EQ(run.Status, 2) << file;
    EXPECT_NE(run.Err.find(std::string(file) + ": is not a regular file"), std::string::npos) << run.Err;
  }
}

// A script named on the command line that isn't there gives 2, the status of a run that failed,
// and not the 1 of a refused script.
TEST(SetupCheck, UnreadableFile) {
  TTestFolder folder;
  const TCheckRun run = Check(folder, {"missing.ini"});
  EXPECT_EQ(run.Status, 2);
  EXPECT_NE(run.Err.find("missing.ini: can't be read"), std::string::npos) << run.Err;
}

TEST(SetupCheck, Options) {
  struct TCase {
    std::vector<std::string> Arguments;
    // The message without the program's name, or "" for arguments that are accepted.
    std::string Error;
  } cases[] = {
      {{"--batch", "--about"}, "--batch, --about and --init go one at a time"},
      {{"--install-dir"}, "--install-dir needs a folder"},
      {{"--format", "xml"}, "--format needs gcc, json or sarif"},
      {{"--format", "json", "--batch"}, "--format json and sarif go with the check alone: the other modes write to standard output"},
      {{"--format", "sarif", "--explain", "ignored-line"}, "--format json and sarif go with the check alone: the other modes write to standard output"},
      {{"--explain", "ignored-lines"}, "--explain: no diagnostic has the code 'ignored-lines'; setup-ini.html lists every code"},
      {{"--explain"}, "--explain needs a code, such as ignored-line"},
      {{"--explain", "ignored-line", "setup.ini"}, "--explain goes alone"},
      {{"--batch", "--explain", "ignored-line"}, "--explain goes alone"},
      {{"--ansi-codepage", "x"}, "--ansi-codepage needs a code page number"},
      {{"--oem-codepage", "0"}, "--oem-codepage needs a code page number"},
      {{"--ansi-codepage", "65001", "my.ini"}, ""},  // Windows' numbers go to five digits
      {{"--ansi-codepage", "123456"}, "--ansi-codepage needs a code page number"},
      {{"-x"}, "unknown option -x"},
      {{"--batch", "a.ini", "b.ini"}, "--batch, --about and -o take one FILE"},
      {{"--about", "a.ini", "-"}, "--batch, --about and -o take one FILE"},
      {{"--init", "main.big", "a.ini", "b.ini"}, "--init reads no script: it writes one"},
      {{"-", "a.ini", "-"}, "- goes once: standard input is read only once"},
      {{"--stdin-name", "a/setup.ini", "a/setup.ini"}, "--stdin-name goes with -, the script on standard input"},
      {{"a.ini", "-", "b.ini"}, ""},
      {{"--disable"}, "--disable needs a code, such as ignored-line"},
      {{"--disable", "ignored-lines"}, "--disable: no diagnostic has the code 'ignored-lines'; setup-ini.html lists every code"},
      {{"--disable", "header-case"}, "--disable: 'header-case' is an error, which can't be turned off: the installer refuses the script"},
      {{"--disable", "disable-misplaced"}, "--disable: 'disable-misplaced' can't be turned off: the directive it names does nothing"},
      {{"--strict", "--oem-codepage", "850", "--batch", "my.ini"}, ""},
  };
  for (const TCase& c : cases) {
    TCheckOptions options;
    // The first argument labels a failure, so each case needs at least one argument: front() on an
    // empty list is undefined.
    EXPECT_EQ(ParseCheckOptions(c.Arguments, options), c.Error) << c.Arguments.front();
  }
  // A fresh set of options, to look at the values that parsing leaves behind; the table above
  // compares only the messages.
  TCheckOptions options;
  ASSERT_EQ(ParseCheckOptions({"--oem-codepage", "850", "--batch", "my.ini"}, options), "");
  EXPECT_EQ(options.OemCodePage, 850);
  EXPECT_EQ(options.Files, std::vector<std::string>{"my.ini"});
  // Each spelling of help wins although a file was named before it, and it gives no error.
  for (const char* help : {"/?", "-h", "--help"}) {
    TCheckOptions asked;
    ASSERT_EQ(ParseCheckOptions({"my.ini", help}, asked), "") << help;
    EXPECT_TRUE(asked.Mode == TCheckOptions::TMode::Help) << help;
  }
  // The program's name in the usage text is the one passed in.
  EXPECT_EQ(SetupCheckUsage("SetupCheck").rfind("Usage: SetupCheck [OPTIONS] [FILE...]\n", 0), 0u);
  EXPECT_TRUE(options.Mode == TCheckOptions::TMode::Batch);
}

}  // namespace
