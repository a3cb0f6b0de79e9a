#include "InitScript.h"

#include <algorithm>

#include "ScriptCharacters.h"
#include "ScriptNames.h"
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

void AppendSection(std::string& text, const char* header, const std::vector<std::string>& names) {
  if (names.empty()) return;
  text += std::string(header) + "\n";
  for (const std::string& name : names) text += name + "\n";
  text += "\n";
}

}  // namespace

TInitScript MakeInitScript(const std::string& gameFile, const std::vector<std::string>& files,
                           const std::vector<std::string>& compressed) {
  TInitScript made;
  if (const std::string reason = Refuse(gameFile); !reason.empty()) made.Errors.push_back("the game file: " + reason);
  std::vector<std::string> plain, packed;
  for (std::string name : files) {
    const std::string own = name.substr(name.find_last_of('/') + 1);
    std::replace(name.begin(), name.end(), '/', '\\');
    if (const std::string reason = Refuse(name); !reason.empty()) {
      made.Errors.push_back(name + ": " + reason);
      continue;
    }
    const bool compress = std::any_of(compressed.begin(), compressed.end(),
                                      [&](const std::string& pattern) { return Matches(pattern, own); });
    (compress ? packed : plain).push_back(name);
  }
  if (files.empty()) made.Errors.push_back("the data folder holds no file to insert");
  if (!made.Errors.empty()) return made;
  std::sort(plain.begin(), plain.end());
  std::sort(packed.begin(), packed.end());

  std::string text =
      "# A package script made by setupcheck --init. Comments stand before the headers: the line\n"
      "# right after a header is always that section's first line.\n"
      "# The line after the SPLASH header is the package's title: write your own.\n"
      "[SPLASH]\n"
      "My MOD\n"
      "\n"
      "# The game file that the package changes, inside the game folder.\n"
      "[UPDATE]\n" + gameFile + "\n\n";
  AppendSection(text, "[INSERT]", plain);
  AppendSection(text, "[INSERTCOM]", packed);
  text +=
      "[REBUILD]\n"
      "\n"
      "# The text of the box that the installer shows at the end: write your own.\n"
      "[INFO]\n"
      "My MOD, made with the Corvath 2005 Patch Installer.\n";
  for (const char c : text) {
    if (c == '\n') made.Text += '\r';
    made.Text += c;
  }
  return made;
}
