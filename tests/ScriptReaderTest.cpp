// The package script reader: the ten tests of a pass, the look-ahead, the section state that
// carries over between lines, the about text, and the rules that keep a script's names inside
// the game and data folders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "THostPlatform.h"
#include "TScriptReader.h"
#include "TStringFiles.h"

namespace {

using namespace std::string_literals;

// Records each action as "LINE kind text".
class TRecordingSink : public TScriptSink {
 public:
  // Grows over one whole read, in the order the reader acts, so a test can compare the complete
  // sequence at once. A missing, extra or reordered action then fails the comparison.
  std::vector<std::string> Actions;
  // Returns an empty result for each kind of action, which lets the reader go on to the next line.
  TActionResult Act(const TScriptAction& action) override {
    const std::string line = std::to_string(action.LineNumber) + " ";
    // Targets are recorded for [UPDATE] and [REBUILD], names for the two inserts. An insert's
    // entry therefore doesn't show which target it goes into; the tests see that only through the
    // target actions before it.
    switch (action.Kind) {
      case TActionKind::SetTarget: Actions.push_back(line + "target " + std::string(action.Target)); break;
      case TActionKind::Insert: Actions.push_back(line + "insert " + std::string(action.Name)); break;
      case TActionKind::InsertCompressed: Actions.push_back(line + "insertc " + std::string(action.Name)); break;
      case TActionKind::Rebuild: Actions.push_back(line + "rebuild " + std::string(action.Target)); break;
    }
    return {};
  }
};

// Handed to ReadScript as the text to fall back on, and expected back from an accepted script that
// has no [INFO]. An [INFO] without any text gives an empty string instead, so the two outcomes can
// be told apart.
const char DefaultAbout[] = "default about";

// The cases fill this in by position, so the order of the members matters: a new one belongs at
// the end, with a default value.
struct TCase {
  std::string Name;
  std::string Script;
  std::vector<std::string> Actions;  // for an accepted script
  // A case that expects an error has to spell out DefaultAbout just to reach the members after it;
  // CheckReadingBy doesn't compare the about text of a refused script.
  std::string About = DefaultAbout;  // for an accepted script
  int ErrorLine = 0;                 // a script error at this line, when not 0
  int ErrorColumn = 0;               // and at this column, when not 0
};

// Runs one script through the reader. The caller owns the sink because it looks at the recorded
// actions afterwards; piece limits how many bytes one read of the script gives, with npos for no
// limit.
TScriptResult Read(const std::string& script, TRecordingSink& sink, std::size_t piece) {
  THostPlatform platform("");
  TStringInputFile file(script, piece);
  return ReadScript(file, platform, sink, DefaultAbout);
}

// Reads the case once with the given read size and checks the outcome, then the line and column of
// an error or the about text of an accepted script, and in both cases the actions.
void CheckReadingBy(const TCase& c, std::size_t piece) {
  TRecordingSink sink;
  const TScriptResult result = Read(c.Script, sink, piece);
  const std::string name = c.Name + (piece == std::string::npos ? "" : ", reads of " + std::to_string(piece));
  if (c.ErrorLine != 0) {
    EXPECT_EQ(result.Outcome, TScriptOutcome::ScriptError) << name;
    EXPECT_EQ(result.LineNumber, c.ErrorLine) << name << ": kind " << static_cast<int>(result.Kind);
    // Column 0 means that the case makes no claim about the column, so only the line is checked.
    // Columns count from 1, so 0 can't be a real expectation.
    if (c.ErrorColumn != 0) {
      EXPECT_EQ(result.Column, c.ErrorColumn) << name << ": kind " << static_cast<int>(result.Kind);
    }
  } else {
    EXPECT_EQ(result.Outcome, TScriptOutcome::Accepted) << name << ": line " << result.LineNumber << ": kind "
                                                        << static_cast<int>(result.Kind);
    EXPECT_EQ(result.AboutText, c.About) << name;
  }
  // Compared for a refused script as well: the actions of the lines before the error must have
  // reached the sink, and the refused line must have added none.
  EXPECT_EQ(sink.Actions, c.Actions) << name;
}

// Checks the case with whole reads, and again with reads of one byte and of two.
void Check(const TCase& c) {
  // Short reads end in the middle of a CR LF pair, a byte order mark or a UTF-8 sequence, which
  // the reader has to put together again. The expectations are the same for each size, so a result
  // that depends on where a read ends fails here.
  for (const std::size_t piece : {std::string::npos, std::size_t{1}, std::size_t{2}}) CheckReadingBy(c, piece);
}

const std::string Update = "[UPDATE]\narchives\\main.big\n";

// count lines of text, each with its line feed.
std::string Lines(int count, const std::string& text) {
  std::string lines;
  for (int i = 0; i < count; ++i) lines += text + "\n";
  return lines;
}

TEST(ScriptReader, Sections) {
  const TCase cases[] = {
      {"empty script", "", {}},
      {"typical package",
       "[SPLASH]\nMy mod\n\n" + Update + "\n[INSERT]\na.dat\nb.dat\n\n[INSERTCOM]\nc.dat\n# build\n[REBUILD]\n\n"
       "[INFO]\nLine one\nLine two\n",
       {"5 target archives\\main.big", "8 insert a.dat", "9 insert b.dat", "12 insertc c.dat",
        "14 rebuild archives\\main.big"},
       "Line one\nLine two\n"},
      {"a blank line ends the section", Update + "[INSERT]\na.dat\n\nb.dat\n",
       {"2 target archives\\main.big", "4 insert a.dat"}},
      {"a comment ends the section", Update + "[INSERT]\na.dat\n# later\nb.dat\n",
       {"2 target archives\\main.big", "4 insert a.dat"}},
      {"rebuild for its header and each ordinary line after it", Update + "[REBUILD]\nx\ny\n\nz\n",
       {"2 target archives\\main.big", "3 rebuild archives\\main.big", "4 rebuild archives\\main.big",
        "5 rebuild archives\\main.big"}},
      {"the target carries over sections", Update + "[INSERT]\na.dat\n\n[INSERTCOM]\nb.dat\n",
       {"2 target archives\\main.big", "4 insert a.dat", "7 insertc b.dat"}},
      {"a later [UPDATE] changes the target", Update + "[REBUILD]\n[UPDATE]\nother.big\n[REBUILD]\n",
       {"2 target archives\\main.big", "3 rebuild archives\\main.big", "5 target other.big", "6 rebuild other.big"}},
      {"only the last [INFO] shows", "[INFO]\nfirst\n\n[INFO]\nsecond\n", {}, "second\n"},
      {"[SPLASH] lines do nothing", "[SPLASH]\nWelcome\nto my mod\n", {}},
      {"a target named none is a file", "[UPDATE]\nnone\n[REBUILD]\n", {"2 target none", "3 rebuild none"}},
  };
  for (const TCase& c : cases) Check(c);
}

TEST(ScriptReader, LookAhead) {
  const TCase cases[] = {
      {"a comment right after [INSERT] is a file", Update + "[INSERT]\n#x.dat\n",
       {"2 target archives\\main.big", "4 insert #x.dat"}},
      {"an earlier header right after [INSERT] is a file", Update + "[INSERT]\n[UPDATE]\n",
       {"2 target archives\\main.big", "4 insert [UPDATE]"}},
      {"a later header right after [SPLASH] starts its section", "[SPLASH]\n[UPDATE]\nmain.big\n[REBUILD]\n",
       {"3 target main.big", "4 rebuild main.big"}},
      {"brackets right after [SPLASH] are a splash line", "[SPLASH]\n[My MOD]\n", {}},
      {"[INSERT] right after [UPDATE] starts its section", "[UPDATE]\n[INSERT]\na.dat\n", {}, DefaultAbout, 3},
      {"a header right after [INFO] is about text", "[INFO]\n[INFO]\n", {}, "[INFO]\n"},
      {"the line after [INFO] is about text whatever it holds", "[INFO]\n# [x]\nnext\n", {}, "# [x]\nnext\n"},
      {"[INFO] at the end leaves an empty about text", "[INFO]\nold\n[INFO]\n", {}, ""},
      {"[INFO] as the last line empties the about text", "# about\n[INFO]\n", {}, ""},
      {"[INSERT] as the last line writes nothing", Update + "[INSERT]\n", {"2 target archives\\main.big"}},
      {"an empty look-ahead line inserts nothing and the section goes on", Update + "[INSERT]\n\na.dat\n",
       {"2 target archives\\main.big", "5 insert a.dat"}},
      {"a blank line after [UPDATE] empties the target", "[UPDATE]\n\n# x\n", {"2 target "}},
  };
  for (const TCase& c : cases) Check(c);
}

TEST(ScriptReader, ScriptErrors) {
  const TCase cases[] = {
      {"an ordinary first line", "hello\n", {}, DefaultAbout, 1},
      {"an unknown header", "# x\n[FOO]\n", {}, DefaultAbout, 2, 1},
      {"a header with a trailing space", "# x\n[INSERT] \n", {}, DefaultAbout, 2, 1},
      {"a header with a leading space", "# x\n [INSERT]\n", {}, DefaultAbout, 2, 2},
      {"a closing bracket alone", "# x\nab]\n", {}, DefaultAbout, 2, 3},
      {"a name's refused character", Update + "[INSERT]\nab<c.dat\n", {"2 target archives\\main.big"}, DefaultAbout, 4, 3},
      {"a name's stream", Update + "[INSERT]\nsub\\a:b\n", {"2 target archives\\main.big"}, DefaultAbout, 4, 6},
      {"a name's device part", Update + "[INSERT]\nsub\\con.dat\n", {"2 target archives\\main.big"}, DefaultAbout, 4,
       5},
      {"the first of its device parts", Update + "[INSERT]\na/nul\\aux/x\n", {"2 target archives\\main.big"},
       DefaultAbout, 4, 3},
      {"the first of its '..' parts", Update + "[INSERT]\nab\\..\\../x\n", {"2 target archives\\main.big"},
       DefaultAbout, 4, 4},
      {"a header in lower case", "# x\n[insert]\n", {}, DefaultAbout, 2},
      {"a bracket in a later file name", Update + "[INSERT]\na.dat\na[1].dat\n",
       {"2 target archives\\main.big", "4 insert a.dat"}, DefaultAbout, 5, 2},
      {"a comment that names a header", "# x\n# see [INFO]\n", {}, DefaultAbout, 2},
      {"a comment with an opening bracket alone", "# x\n# see [INFO\n", {}, DefaultAbout, 2, 7},
      {"insert before any [UPDATE]", "[INSERT]\na.dat\n", {}, DefaultAbout, 2},
      {"rebuild before any [UPDATE]: its header line", "# x\n[REBUILD]\n", {}, DefaultAbout, 2},
      {"insert into an emptied target", "[UPDATE]\n\n[INSERT]\na.dat\n", {"2 target "}, DefaultAbout, 4},
      {"rebuild of an emptied target", "[UPDATE]\n\n[REBUILD]\n", {"2 target "}, DefaultAbout, 3},
      {"a part that ends with a dot, at its dot", Update + "[INSERT]\nsub.\\a\\b.\n", {"2 target archives\\main.big"},
       DefaultAbout, 4, 4},
      // 1 MiB of about text is the most: 16,384 lines of 63 bytes and their line feeds fill it.
      {"an about text too long at a line feed", "[INFO]\n" + Lines(16383, std::string(63, 'a')) + std::string(64, 'b') + "\n",
       {}, DefaultAbout, 16385, 65},
      {"an about text too long inside a line", "[INFO]\n" + Lines(16383, std::string(63, 'a')) + std::string(99, 'b') + "\n",
       {}, DefaultAbout, 16385, 65},
      {"an about text too long after a full one", "[INFO]\n" + Lines(16384, std::string(63, 'a')) + "c\n", {},
       DefaultAbout, 16386, 1},
  };
  for (const TCase& c : cases) Check(c);
}

// The refused names are tried both as a target and as a file to insert, since either could lead
// out of its folder. The accepted ones are mostly near misses of the refused ones, which guard
// against a rule that catches too much.
TEST(ScriptReader, NamesStayInsideTheirFolders) {
  // The literal "a\x01" "b" is split on purpose: a hexadecimal escape takes in all the hex digits
  // that follow, so \x01b would be the single character 0x1B. The same holds for the split
  // literals in the encoding tests.
  const char* refused[] = {"\\Windows\\x.dll", "/etc/x", "C:x.dll", "..\\x.dll", "a\\..\\..\\b", "a/../b", "..",
                           "dir\\", "dir/", "a\"b", "a<b", "a>b", "a|b", "a?b", "a*b", "a\tb", "a\x01" "b",
                           // a drive, a stream of another file, a device
                           "C:", "ab:c.dat", "archives\\main.big:x", "CON", "con.dat", "Nul", "sub\\AUX\\x.dat",
                           "COM1.txt", "lpt9", "prn.big.old", "sub/com9/x", "CONIN$", "conout$.dat", "sub\\Clock$",
                           // parts that Windows would change: it drops the dots and spaces that end one
                           "a\\...\\...\\x.big", "x.big.", "a\\.. \\x.big", "x.big ", "sub.\\x", "...", ". \\x", " "};
  for (const char* name : refused) {
    Check({name, "[UPDATE]\n" + std::string(name) + "\n", {}, DefaultAbout, 2});
    Check({name, Update + "[INSERTCOM]\n" + std::string(name) + "\n", {"2 target archives\\main.big"}, DefaultAbout, 4});
  }
  // A device name counts only as a whole part up to its first dot, so CONSOLE.dat, COM0.dat and
  // LPT10 pass where con.dat and lpt9 don't. A part that is a single dot is allowed although it
  // ends with one, and spaces are refused only at the end of a part.
  const char* accepted[] = {"a..b.dat", "sub\\a.dat", "sub/a.dat", "100%.dat", "my file.dat", "a&b^c.dat", ".x",
                            "CONSOLE.dat", "xcon.dat", "COM0.dat", "LPT10", "com.dat", "nul_sound.dat", "auxx\\a",
                            ".\\hud.dat", "sub/./a.dat", " a.dat", "a .dat", "CONIN.dat", "CLOCK.dat", "$CONIN",
                            "CONOUT$X.dat"};
  // The sink must get the name exactly as the script has it: .\hud.dat keeps its dot part, and
  // forward slashes stay as they are.
  for (const char* name : accepted)
    Check({name, Update + "[INSERT]\n" + std::string(name) + "\n",
           {"2 target archives\\main.big", "4 insert " + std::string(name)}});
}

TEST(ScriptReader, Bytes) {
  // The longest line that is accepted and one a single byte longer, to pin the limit from both
  // sides. The error is reported at column 65537, the first byte that doesn't fit.
  const std::string long999(999, 'a'), longest(65536, 'b'), tooLong(65537, 'c');
  std::string returns;  // the longest line, with a carriage return after each byte: longer than a read buffer
  // Makes 131,072 bytes, of which half are dropped. The line is still accepted, since the limit
  // applies to what remains once the carriage returns are gone.
  for (const char c : longest) returns += std::string(1, c) + "\r";
  // The case with a NUL needs the s suffix: a plain literal would be taken as a C string and end
  // at the NUL, and the test would never see the bracket behind it. That bracket, like the [FOO]
  // after Ctrl-Z, would be a script error if the reader looked at it.
  const TCase cases[] = {
      {"a last line without a line feed", Update + "[REBUILD]", {"2 target archives\\main.big", "3 rebuild archives\\main.big"}},
      {"a last file name without a line feed", Update + "[INSERT]\na.dat\nb.dat",
       {"2 target archives\\main.big", "4 insert a.dat", "5 insert b.dat"}},
      {"Ctrl-Z ends the script", Update + "[REBUILD]\x1A\n[FOO]\n", {"2 target archives\\main.big", "3 rebuild archives\\main.big"}},
      {"CR LF line ends", "[UPDATE]\r\nmain.big\r\n[INSERT]\r\na.dat\r\n\r\n[INFO]\r\nhi\r\n",
       {"2 target main.big", "4 insert a.dat"}, "hi\n"},
      {"stray carriage returns vanish", "[UPD\rATE]\nma\rin.big\r\r\n", {"2 target main.big"}},
      {"a NUL cuts its line", Update + "[INSERT]\na.dat\0junk[\nb.dat\n"s,
       {"2 target archives\\main.big", "4 insert a.dat", "5 insert b.dat"}},
      {"a line of 999 characters", Update + "[INSERT]\n" + long999 + "\nb.dat\n",
       {"2 target archives\\main.big", "4 insert " + long999, "5 insert b.dat"}},
      {"a line of 65536 bytes", Update + "[INSERT]\n" + longest + "\n", {"2 target archives\\main.big", "4 insert " + longest}},
      {"a line of 65536 bytes and carriage returns", Update + "[INSERT]\n" + longest + "\r\r\n",
       {"2 target archives\\main.big", "4 insert " + longest}},
      {"a line of 65536 bytes among 65536 carriage returns", Update + "[INSERT]\n" + returns + "\nb.dat\n",
       {"2 target archives\\main.big", "4 insert " + longest, "5 insert b.dat"}},
      {"a line over 65536 bytes", Update + "[INSERT]\na.dat\n" + tooLong + "\n",
       {"2 target archives\\main.big", "4 insert a.dat"}, DefaultAbout, 5, 65537},
      {"a line over 65536 bytes fetched by a look-ahead", Update + "[INSERT]\n" + tooLong,
       {"2 target archives\\main.big"}, DefaultAbout, 4, 65537},
      {"an earlier error comes first", "oops\n" + tooLong + "\n", {}, DefaultAbout, 1},
  };
  for (const TCase& c : cases) Check(c);
}

// The encoding is settled for the script as a whole. Without a byte order mark, a single bad
// sequence makes it ANSI, so the valid pair C3 9F on a later line stays two characters. With the
// mark it is UTF-8 regardless, and a bad byte becomes a question mark. Bytes after Ctrl-Z don't
// count.
TEST(ScriptReader, Encodings) {
  std::string filler;  // 20,000 comment lines, more than one read of the script
  for (int i = 0; i < 20000; ++i) filler += "# filler\n";
  const TCase cases[] = {
      {"a UTF-8 byte order mark", "\xEF\xBB\xBF[INFO]\nhi\n", {}, "hi\n"},
      {"a byte order mark alone", "\xEF\xBB\xBF", {}},
      {"UTF-8 text becomes ANSI", "[INFO]\nFu\xC3\x9F" "ball \xE2\x82\xAC\n", {}, "Fu\xDF" "ball \x80\n"},
      {"a file that is not UTF-8 stays ANSI", "[INFO]\nFu\xDF" "ball\n\xC3\x9F\n", {}, "Fu\xDF" "ball\n\xC3\x9F\n"},
      {"a character ANSI lacks becomes ? and is refused in a name", "[UPDATE]\n\xCE\xA9.big\n", {}, DefaultAbout, 2},
      {"a character ANSI lacks becomes ? in the about text", "[INFO]\n\xCE\xA9\n", {}, "?\n"},
      {"a byte order mark with bad UTF-8 after it", "\xEF\xBB\xBF[INFO]\na\xFF" "b\n", {}, "a?b\n"},
      {"an ANSI script longer than one read", "[INFO]\n\xDF\n" + filler + "[UPDATE]\nm.big\n[REBUILD]\n",
       {"20004 target m.big", "20005 rebuild m.big"}, "\xDF\n"},
      {"a UTF-8 script longer than one read", "[INFO]\n\xC3\x9F\n" + filler + "[INFO]\n\xC3\x9F\n", {}, "\xDF\n"},
      {"UTF-8 ends before Ctrl-Z", "[INFO]\n\xC3\x9F\n\x1A\xFF", {}, "\xDF\n"},
      // C0 and C1 would start overlong forms: a script that holds them is ANSI (here, an A acute
      // and a copyright sign).
      {"C0 and C1 start no UTF-8", "[INFO]\n\xC1\xA9 \xC0\xA9\n", {}, "\xC1\xA9 \xC0\xA9\n"},
      // A UTF-16 surrogate has no UTF-8 form: bytes that would encode one are ANSI.
      {"a surrogate's bytes are no UTF-8", "[INFO]\n\xED\xA0\x80\n", {}, "\xED\xA0\x80\n"},
      // Nor has a code point past U+10FFFF, which a lead byte from F5 on would start.
      {"F5 starts no UTF-8", "[INFO]\n\xF5\x80\x80\x80\n", {}, "\xF5\x80\x80\x80\n"},
      // UTF-16 of a script that starts with a comment, which its NULs would otherwise turn into
      // blank lines: it would install nothing.
      {"UTF-16 LE with its byte order mark", "\xFF\xFE#\0 \0x\0\n\0[\0I\0N\0F\0O\0]\0\n\0"s, {}, DefaultAbout, 1, 1},
      {"UTF-16 BE with its byte order mark", "\xFE\xFF\0#\0 \0x\0\n\0[\0I\0N\0F\0O\0]\0\n"s, {}, DefaultAbout, 1, 1},
      {"UTF-16 LE without one", "#\0 \0x\0\n\0[\0I\0N\0F\0O\0]\0\n\0"s, {}, DefaultAbout, 1, 1},
      {"UTF-16 BE without one", "\0#\0 \0x\0\n\0[\0I\0N\0F\0O\0]\0\n"s, {}, DefaultAbout, 1, 1},
      {"a NUL later on is no UTF-16", "[INFO]\nab\0c\n"s, {}, "ab\n"},
  };
  for (const TCase& c : cases) Check(c);
}

class TFailingSink : public TScriptSink {
 public:
  TActionResult Act(const TScriptAction& action) override {
    if (action.Kind == TActionKind::SetTarget) return {};
    return {TScriptOutcome::ActionFailed};
  }
};

TEST(ScriptReader, StopsWhenAnActionFails) {
  THostPlatform platform("");
  TStringInputFile file(Update + "[INSERT]\na.dat\n[FOO]\n");
  TFailingSink sink;
  const TScriptResult result = ReadScript(file, platform, sink, DefaultAbout);
  EXPECT_EQ(result.Outcome, TScriptOutcome::ActionFailed);
  EXPECT_EQ(result.LineNumber, 4);
}

// A sink that can't write the command of the line "long" refuses that line, as a script error.
class TRefusingSink : public TRecordingSink {
 public:
  // Refuses before anything is recorded, so a refused line leaves no trace in Actions; other
  // actions go to the base class.
  TActionResult Act(const TScriptAction& action) override {
    if (action.Name == "long") return {TScriptOutcome::ScriptError, TRefusalKind::CommandTooLong, 9000};
    return TRecordingSink::Act(action);
  }
  // The reader calls this with a refused line, and true asks it to read on. The number that Act
  // gave comes back in the refusal together with the line, which the reader adds.
  bool GoOn(const TScriptRefusal& refusal) override {
    EXPECT_EQ(refusal.Kind, TRefusalKind::CommandTooLong);
    Refusals.push_back(std::to_string(refusal.LineNumber) + " " + std::to_string(refusal.Number));
    return true;
  }
  // One entry for each refusal, as "LINE NUMBER", in the order of the script.
  std::vector<std::string> Refusals;
};

TEST(ScriptReader, ASinkRefusesALineItCantCarryOut) {
  THostPlatform platform("");
  TStringInputFile file(Update + "[INSERT]\nlong\nb.dat\nlong\n");
  TRefusingSink sink;
  const TScriptResult result = ReadScript(file, platform, sink, DefaultAbout);
  // Going on doesn't turn the script into an accepted one: the result stays a script error and
  // describes the first refused line, 4, not the last.
  EXPECT_EQ(result.Outcome, TScriptOutcome::ScriptError);
  EXPECT_EQ(result.LineNumber, 4);
  EXPECT_EQ(result.Kind, TRefusalKind::CommandTooLong);
  EXPECT_EQ(sink.Refusals, (std::vector<std::string>{"4 9000", "6 9000"}));
  EXPECT_EQ(sink.Actions, (std::vector<std::string>{"2 target archives\\main.big", "5 insert b.dat"}));
}

}  // namespace
