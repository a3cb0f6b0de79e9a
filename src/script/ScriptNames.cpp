#include "ScriptNames.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Returns where a ".." segment starts, or npos.
std::size_t ParentSegment(std::string_view name) {
  if (name.find("..") == std::string_view::npos) return std::string_view::npos;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = start;
    while (end < name.size() && !IsSeparator(name[end])) ++end;
    if (name.substr(start, end - start) == "..") return start;
    start = end + 1;
  }
  return std::string_view::npos;
}

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

TNameRefusal RefuseName(std::string_view name, TCharacters characters) {
  if (name.empty()) return {};
  const auto quoted = [&] { return "'" + std::string(name) + "'"; };
  if (IsSeparator(name.front())) return {quoted() + " starts at the root of a drive: name a path inside the folder", 0};
  if (name.size() >= 2 && IsAsciiLetter(name[0]) && name[1] == ':')
    return {quoted() + " names a drive: name a path inside the folder", 0};
  const std::size_t parent = Holds(characters, HoldsDot) ? ParentSegment(name) : std::string_view::npos;
  if (parent != std::string_view::npos) return {quoted() + " leaves the folder through '..'", parent};
  if (IsSeparator(name.back())) return {quoted() + " ends with a path separator: name a file", name.size() - 1};
  if (!Holds(characters, HoldsForbidden)) return {};
  const std::size_t at = FindForbiddenCharacter(name);
  const char c = name[at];
  if (static_cast<unsigned char>(c) < 0x20) return {quoted() + " holds a control character", at};
  return {quoted() + " holds '" + c + "', which a Windows file name can't hold" +
              (c == '?' ? " (or a character that the ANSI code page lacks)" : ""),
          at};
}

std::size_t FindForbiddenCharacter(std::string_view text) { return FindCharacter(text, HoldsForbidden); }
