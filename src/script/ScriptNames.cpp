#include "ScriptNames.h"
#include "Utf8.h"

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

// Whether part, a folder or file name, names a device: what stands before its first "." is one of
// Windows' device names, in any case.
bool IsDevice(std::string_view part) {
  // Every device name starts with one of these letters: most parts are passed over at once.
  if (part.empty() || std::string_view("CcPpAaNnLl").find(part.front()) == std::string_view::npos) return false;
  const std::string_view stem = part.substr(0, part.find('.'));
  if (stem.size() != 3 && stem.size() != 4) return false;
  const std::string upper = AsciiUpper(stem);
  if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL") return true;
  return upper.size() == 4 && (upper.compare(0, 3, "COM") == 0 || upper.compare(0, 3, "LPT") == 0) &&
         upper[3] >= '1' && upper[3] <= '9';
}

// Returns where the first part of name that names a device starts, or npos.
std::size_t DevicePart(std::string_view name) {
  for (std::size_t start = 0; start <= name.size();) {
    std::size_t end = start;
    while (end < name.size() && !IsSeparator(name[end])) ++end;
    if (IsDevice(name.substr(start, end - start))) return start;
    start = end + 1;
  }
  return std::string_view::npos;
}

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// Tells why text holds a character of HoldsForbidden, at.
std::string ExplainForbidden(std::string_view text, std::size_t at) {
  const char c = text[at];
  if (static_cast<unsigned char>(c) < 0x20) return Quoted(text) + " holds a control character";
  return Quoted(text) + " holds '" + c + "', which a Windows file name can't hold" +
         (c == '?' ? " (or a character that the ANSI code page lacks)" : "");
}

}  // namespace

TNameRefusal RefuseName(std::string_view name, TCharacters characters) {
  if (name.empty()) return {};
  const auto quoted = [&] { return Quoted(name); };
  if (IsSeparator(name.front())) return {quoted() + " starts at the root of a drive: name a path inside the folder", 0};
  if (name.size() >= 2 && IsAsciiLetter(name[0]) && name[1] == ':')
    return {quoted() + " names a drive: name a path inside the folder", 0};
  const std::size_t parent = Holds(characters, HoldsDot) ? ParentSegment(name) : std::string_view::npos;
  if (parent != std::string_view::npos) return {quoted() + " leaves the folder through '..'", parent};
  if (IsSeparator(name.back())) return {quoted() + " ends with a path separator: name a file", name.size() - 1};
  if (Holds(characters, HoldsForbidden)) {
    const std::size_t at = FindCharacter(name, HoldsForbidden);
    return {ExplainForbidden(name, at), at};
  }
  if (Holds(characters, HoldsColon))
    return {quoted() + " holds ':', which Windows reads as a stream of another file", name.find(':')};
  const std::size_t device = DevicePart(name);
  if (device != std::string_view::npos) {
    const std::string_view part = name.substr(device, name.find_first_of("\\/", device) - device);
    return {quoted() + " names the device " + std::string(part.substr(0, part.find('.'))) +
                ", not a file: Windows keeps these names, with any extension, for devices",
            device};
  }
  return {};
}

std::string RefuseInstallFolder(std::string_view folder) {
  const std::size_t at = FindCharacter(folder, HoldsForbidden);
  return at == std::string_view::npos ? "" : ExplainForbidden(folder, at);
}
