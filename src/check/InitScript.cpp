#include "InitScript.h"

#include <algorithm>
#include <map>
#include <memory>

#include "CheckOptions.h"
#include "Arguments.h"
#include "ScriptNames.h"
#include "SystemTexts.h"
#include "TBatchWriter.h"
#include "TScriptCheck.h"
#include "TScriptReader.h"
#include "TStringFiles.h"
#include "Utf8.h"

namespace {

// Whether name matches pattern, whose "*" stands for any run of characters and "?" for one, as
// Windows matches file names: ASCII letters in any case. One pass that, on a mismatch, lets the
// last "*" take one character more: at most the pattern's length times the name's steps.
bool Matches(std::string_view pattern, std::string_view name) {
  std::size_t p = 0, n = 0;
  std::size_t star = std::string_view::npos, resume = 0;  // the last "*", and where its run ends
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || AsciiUpper(pattern[p]) == AsciiUpper(name[n]))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// Reads a script back as the installer reads it, and has the installer's writer judge each
// command: each line that it refuses, takes for a comment or a header, reads as another name than
// the one written, or that setup.bat can't name, with why.
// It takes the reader's actions itself, not as WriteBatch's observer: there the first command that
// the writer can't write ends the commands, as in the installer, and each name that the OEM code
// page can't hold would cost another pass over every name.
class TReadBack : public TScriptSink {
 public:
  // names: those written from firstLine on, one a line.
  TReadBack(TPlatform& platform, const std::vector<std::string>& names, int firstLine)
      : Inserted(names.size()), Platform(platform), Names(names), FirstLine(firstLine) {}
  std::map<int, std::string> Refused;  // by line, UTF-8
  std::vector<bool> Inserted;          // of each of names, whether the installer inserts it as itself

  TActionResult Act(const TScriptAction& action) override {
    TActionResult written = Writer->Act(action);
    if (written.Outcome == TScriptOutcome::ActionFailed) {
      // The writer writes nothing after a failure: the next command gets one of its own.
      Writer = std::make_unique<TBatchWriter>(Platform, DefaultInstallDir);
      Writer->Act({TActionKind::SetTarget, action.LineNumber, action.Target, {}, CharactersOf(action.Target)});
      Refuse(action.LineNumber, Quoted(action.Kind == TActionKind::Rebuild ? action.Target : action.Name) +
                                    " holds a character that the OEM code page lacks, so setup.bat can't name it");
      return {};
    }
    if (written.Outcome != TScriptOutcome::Accepted) return written;
    const std::size_t at = static_cast<std::size_t>(action.LineNumber - FirstLine);
    if (action.Kind != TActionKind::Insert || at >= Names.size()) return {};
    if (action.Name == Names[at])
      Inserted[at] = true;
    else
      Refuse(action.LineNumber, "the installer reads it as " + Quoted(action.Name) +
                                    ": the script's non-ASCII bytes would be taken for UTF-8");
    return {};
  }
  void See(const TScriptLine& line) override {
    const bool named = line.LineNumber >= FirstLine && line.LineNumber - FirstLine < static_cast<int>(Names.size());
    if (line.EndsSection && !line.Text.empty())
      Refuse(line.LineNumber, Quoted(line.Text) + " holds '#', which would make its line a comment");
    else if (line.StartsSection && named)
      Refuse(line.LineNumber, Quoted(line.Text) + " would start a section");
  }
  bool GoOn(const TScriptRefusal& refusal) override {
    Refused.emplace(refusal.LineNumber, Shown(DiagnoseRefusal(refusal, Platform)).Text);
    return true;
  }

 private:
  // Refuses the name at line for why, in the ANSI code page; the first refusal of a line stands.
  void Refuse(int line, const std::string& why) { Refused.emplace(line, Platform.AnsiToUtf8(why)); }

  TPlatform& Platform;
  std::unique_ptr<TBatchWriter> Writer = std::make_unique<TBatchWriter>(Platform, DefaultInstallDir);
  const std::vector<std::string>& Names;
  int FirstLine;
};

// A script of head and then names, one a line, read from the names themselves.
class TNamesFile : public TInputFile {
 public:
  TNamesFile(std::string head, const std::vector<std::string>& names) : Head(std::move(head)), Names(names) {}
  bool Read(char* buffer, std::size_t size, std::size_t& got) override {
    got = 0;
    while (got < size && Line <= Names.size()) {
      const std::string_view text = Line == 0 ? std::string_view(Head) : std::string_view(Names[Line - 1]);
      const std::size_t length = text.size() + (Line == 0 ? 0 : 1);  // a name with its line feed
      for (; got < size && At < length; ++At) buffer[got++] = At < text.size() ? text[At] : '\n';
      if (At == length) {
        ++Line;
        At = 0;
      }
    }
    return true;
  }
  bool Rewind() override {
    Line = At = 0;
    return true;
  }

 private:
  std::string Head;
  const std::vector<std::string>& Names;
  std::size_t Line = 0, At = 0;  // the next byte: of Head (line 0) or of a name's line
};

// Why name can't be a line of a script, whatever the lines around it: a control character would
// end the line, be taken out of it or end the script. "" when it holds none.
std::string RefuseControl(std::string_view name) {
  const auto control = std::find_if(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
  if (control == name.end()) return "";
  switch (*control) {
    case '\n': return Quoted(name) + " holds a line feed, which would end its line of the script";
    case '\r': return Quoted(name) + " holds a carriage return, which the installer takes out of every line";
    case '\x1A': return Quoted(name) + " holds a Ctrl-Z, where the installer's reading of the script ends";
    default: return Quoted(name) + " holds a control character, which a Windows file name can't hold";
  }
}

// Adds to errors each of names that a line of the script's lists can't be, by the installer's own
// reading of one, and why; each of them is then left out. No name stands right after a header,
// whose line is read with fewer tests.
void RefuseNames(TPlatform& platform, std::vector<std::string>& names,
                 std::vector<std::string>& errors) {
  constexpr int FirstLine = 5;
  std::vector<std::pair<std::string, std::string>> refused;  // name, why
  std::size_t kept = 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (const std::string reason = RefuseControl(names[i]); !reason.empty()) {
      refused.emplace_back(names[i], platform.AnsiToUtf8(reason));
      continue;
    }
    if (kept != i) names[kept] = std::move(names[i]);
    ++kept;
  }
  names.resize(kept);
  // Each pass refuses each name that has a reason of its own, and the first that the installer
  // does not insert as itself in any case; the names after a refused one (a comment ends the
  // section, a header starts one) are read again without it. So every pass leaves out a name,
  // until one reads every name back as itself.
  for (bool leftOut = true; leftOut;) {
    TNamesFile file(std::string(UpdateHeader) + "\nmain.big\n" + std::string(InsertHeader) + "\nfirst.dat\n", names);
    TReadBack read(platform, names, FirstLine);
    ReadScript(file, platform, read, "");
    leftOut = false;
    kept = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
      const auto why = read.Refused.find(FirstLine + static_cast<int>(i));
      if (why != read.Refused.end() || (!read.Inserted[i] && !leftOut)) {
        refused.emplace_back(names[i], why != read.Refused.end()
                                           ? why->second
                                           : platform.AnsiToUtf8(Quoted(names[i]) + " is not inserted as a file of its own"));
        leftOut = true;
        continue;
      }
      if (kept != i) names[kept] = std::move(names[i]);
      ++kept;
    }
    names.resize(kept);
  }
  // In the order of the names, which are sorted.
  std::stable_sort(refused.begin(), refused.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [name, why] : refused) errors.push_back(platform.AnsiToUtf8(name) + ": " + why);
}

}  // namespace

TInitScript MakeInitScript(TPlatform& platform, const std::string& gameFile, std::vector<std::string> listed,
                           const std::vector<std::string>& compressed) {
  TInitScript made;
  if (const std::string control = RefuseControl(gameFile); !control.empty()) {
    made.Errors.push_back(platform.AnsiToUtf8("the game file: " + control));
  } else {
    TStringInputFile file(std::string(UpdateHeader) + "\n" + gameFile + "\n" + std::string(RebuildHeader) + "\n");
    const std::vector<std::string> game = {gameFile};
    TReadBack read(platform, game, 2);
    ReadScript(file, platform, read, "");
    if (!read.Refused.empty()) made.Errors.push_back("the game file: " + read.Refused.begin()->second);
  }
  if (listed.empty()) made.Errors.push_back("the data folder holds no file to insert");
  // The names in the ANSI code page, as the script holds them, in the place of the listing's: one
  // that loses a character to it can't be named.
  std::vector<std::string>& files = listed;
  std::size_t kept = 0;
  for (std::string& name : listed) {
    std::string ansi = platform.Utf8ToAnsi(name);
    // The listing has "/" between folders: a backslash is a Linux file's own, which Windows would split.
    if (name.find('\\') != std::string::npos)
      made.Errors.push_back(name + ": " + Quoted(name) + " holds '\\', which Windows takes for a separator of "
                                                         "folders: rename it");
    else if (platform.AnsiToUtf8(ansi) == name)
      files[kept++] = std::move(ansi);
    else
      made.Errors.push_back(name + ": " + ExplainLost(platform, name) + ": rename it");
  }
  files.resize(kept);
  // Sorted by the names as the script writes them: the bytes of "\\" and "/" differ.
  for (std::string& name : files) std::replace(name.begin(), name.end(), '/', '\\');
  std::sort(files.begin(), files.end());
  RefuseNames(platform, files, made.Errors);
  if (!made.Errors.empty()) return made;
  made.Compressed.resize(files.size());
  std::vector<bool> matched(compressed.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string_view own = std::string_view(files[i]).substr(files[i].find_last_of('\\') + 1);
    for (std::size_t p = 0; p < compressed.size(); ++p)
      if (Matches(compressed[p], own)) made.Compressed[i] = matched[p] = true;
  }
  for (std::size_t p = 0; p < compressed.size(); ++p)
    if (!matched[p]) made.Unmatched.push_back(compressed[p]);
  made.Names = std::move(files);

  const auto line = [](std::string& text, std::string_view piece) { text.append(piece).append("\r\n"); };
  std::string& head = made.Head;
  line(head, "# A package script made by setupcheck --init. Comments stand before the headers: the line");
  line(head, "# right after a header is always that section's first line.");
  line(head, "# The line after the SPLASH header is the package's title: write your own.");
  line(head, SplashHeader);
  line(head, "My MOD");
  line(head, "");
  line(head, "# The game file that the package changes, inside the game folder.");
  line(head, UpdateHeader);
  line(head, gameFile);
  line(head, "");
  std::string& tail = made.Tail;
  line(tail, RebuildHeader);
  line(tail, "");
  line(tail, "# The text of the box that the installer shows at the end: write your own.");
  line(tail, InfoHeader);
  line(tail, "My MOD, made with the " + Texts::ProductName + ".");
  return made;
}

bool TInitScriptFile::Advance() {
  for (;;) {
    switch (Stage) {
      case 0:
        Piece = Script.Head;
        Stage = 1;
        return true;
      case 1:
      case 2: {
        // A section of the names that compressed or not, as the stage says, in the order of the names.
        const bool compressed = Stage == 2;
        const std::vector<bool>& packed = Script.Compressed;
        if (Item == 0 && std::find(packed.begin(), packed.end(), compressed) == packed.end()) {
          ++Stage;
          continue;
        }
        if (Item == 0) {
          Line = std::string(compressed ? InsertCompressedHeader : InsertHeader) + "\r\n";
        } else {
          while (Item <= packed.size() && packed[Item - 1] != compressed) ++Item;
          if (Item <= packed.size()) {
            Line = Script.Names[Item - 1] + "\r\n";
          } else {
            Line = "\r\n";
            ++Stage;
            Item = 0;
            Piece = Line;
            return true;
          }
        }
        ++Item;
        Piece = Line;
        return true;
      }
      case 3:
        Piece = Script.Tail;
        Stage = 4;
        return true;
      default:
        return false;
    }
  }
}

bool TInitScriptFile::Read(char* buffer, std::size_t size, std::size_t& got) {
  got = 0;
  while (got < size && (!Piece.empty() || Advance())) {
    const std::size_t part = std::min(size - got, Piece.size());
    std::copy_n(Piece.data(), part, buffer + got);
    got += part;
    Piece.remove_prefix(part);
  }
  return true;
}

bool TInitScriptFile::Rewind() {
  Stage = 0;
  Item = 0;
  Piece = {};
  return true;
}
