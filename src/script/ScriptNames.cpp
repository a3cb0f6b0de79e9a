#include "ScriptNames.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool HasParentSegment(std::string_view name) {
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = start;
    while (end < name.size() && !IsSeparator(name[end])) ++end;
    if (name.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

std::string RefuseName(std::string_view name) {
  if (name.empty()) return "";
  const std::string quoted = "'" + std::string(name) + "'";
  if (IsSeparator(name.front())) return quoted + " starts at the root of a drive: name a path inside the folder";
  if (name.size() >= 2 && IsAsciiLetter(name[0]) && name[1] == ':')
    return quoted + " names a drive: name a path inside the folder";
  if (HasParentSegment(name)) return quoted + " leaves the folder through '..'";
  if (IsSeparator(name.back())) return quoted + " ends with a path separator: name a file";
  for (const char c : name) {
    if (static_cast<unsigned char>(c) < 0x20)
      return quoted + " holds a control character";
    if (std::string_view("\"<>|?*").find(c) != std::string_view::npos)
      return quoted + " holds '" + c + "', which a Windows file name can't hold" +
             (c == '?' ? " (or a character that the ANSI code page lacks)" : "");
  }
  return "";
}
