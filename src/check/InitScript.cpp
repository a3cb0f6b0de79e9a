#include "InitScript.h"

#include <algorithm>

#include "ScriptCharacters.h"
#include "ScriptNames.h"
#include "TScriptReader.h"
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

// Why name can't be a line of the script's lists, or "".
std::string Refuse(const std::string& name) {
  const TCharacters characters = CharactersOf(name);
  if (name.empty()) return "an empty name";
  // A listed line with "#" is a comment, and one with a bracket is refused.
  if (Holds(characters, HoldsHash)) return Quoted(name) + " holds '#', which would make its line a comment";
  if (Holds(characters, HoldsOpenBracket | HoldsCloseBracket))
    return Quoted(name) + " holds '[' or ']', which only the headers may";
  return RefuseName(name, characters).Reason;
}

// Appends a section of the names that compressed or not, as which says, in the order of files.
void AppendSection(std::string& text, std::string_view header, const std::vector<std::string>& files,
                   const std::vector<bool>& compressed, bool which) {
  if (std::find(compressed.begin(), compressed.end(), which) == compressed.end()) return;
  text.append(header).append("\r\n");
  for (std::size_t i = 0; i < files.size(); ++i)
    if (compressed[i] == which) text.append(files[i]).append("\r\n");
  text += "\r\n";
}

}  // namespace

TInitScript MakeInitScript(const std::string& gameFile, std::vector<std::string> files,
                           const std::vector<std::string>& compressed) {
  TInitScript made;
  if (const std::string reason = Refuse(gameFile); !reason.empty()) made.Errors.push_back("the game file: " + reason);
  if (files.empty()) made.Errors.push_back("the data folder holds no file to insert");
  // Sorted by the names as the script writes them: the bytes of "\\" and "/" differ.
  for (std::string& name : files) std::replace(name.begin(), name.end(), '/', '\\');
  std::sort(files.begin(), files.end());
  std::vector<bool> packed(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (const std::string reason = Refuse(files[i]); !reason.empty()) {
      made.Errors.push_back(files[i] + ": " + reason);
      continue;
    }
    const std::string_view own = std::string_view(files[i]).substr(files[i].find_last_of('\\') + 1);
    packed[i] = std::any_of(compressed.begin(), compressed.end(),
                            [&](const std::string& pattern) { return Matches(pattern, own); });
  }
  if (!made.Errors.empty()) return made;

  std::string& text = made.Text;
  std::size_t size = 1024 + gameFile.size();
  for (const std::string& name : files) size += name.size() + 2;
  text.reserve(size);
  text +=
      "# A package script made by setupcheck --init. Comments stand before the headers: the line\r\n"
      "# right after a header is always that section's first line.\r\n"
      "# The line after the SPLASH header is the package's title: write your own.\r\n"
      "[SPLASH]\r\n"
      "My MOD\r\n"
      "\r\n"
      "# The game file that the package changes, inside the game folder.\r\n"
      "[UPDATE]\r\n" + gameFile + "\r\n\r\n";
  AppendSection(text, InsertHeader, files, packed, false);
  AppendSection(text, InsertCompressedHeader, files, packed, true);
  text +=
      "[REBUILD]\r\n"
      "\r\n"
      "# The text of the box that the installer shows at the end: write your own.\r\n"
      "[INFO]\r\n"
      "My MOD, made with the Corvath 2005 Patch Installer.\r\n";
  return made;
}
