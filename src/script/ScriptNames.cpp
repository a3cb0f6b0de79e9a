#include "ScriptNames.h"
#include "Utf8.h"

namespace {

bool IsSeparator(char c) { return Holds(ClassOf(c), HoldsSeparator); }

// Whether the part of name that starts at start is "..".
bool IsParent(std::string_view name, std::size_t start) {
  return name.substr(start, 2) == ".." && (start + 2 == name.size() || IsSeparator(name[start + 2]));
}

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Whether the part of name that starts at start names a device: what stands before its first "."
// is one of Windows' device names, in any case.
bool IsDevice(std::string_view name, std::size_t start) {
  // Every device name starts with one of these letters: most parts are passed over at once.
  if (start == name.size()) return false;
  const char first = AsciiUpper(name[start]);
  if (first != 'C' && first != 'P' && first != 'A' && first != 'N' && first != 'L') return false;
  std::size_t end = start + 1;
  while (end < name.size() && end - start < 8 && name[end] != '.' && !IsSeparator(name[end])) ++end;
  if (end - start < 3 || end - start > 7) return false;
  const std::string upper = AsciiUpper(name.substr(start, end - start));
  if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL") return true;
  if (upper == "CONIN$" || upper == "CONOUT$" || upper == "CLOCK$") return true;
  return upper.size() == 4 && (upper.compare(0, 3, "COM") == 0 || upper.compare(0, 3, "LPT") == 0) &&
         upper[3] >= '1' && upper[3] <= '9';
}

// Where the part of name that starts at start ends: at the next separator or the end of name.
std::size_t PartEnd(std::string_view name, std::size_t start) {
  while (start < name.size() && !IsSeparator(name[start])) ++start;
  return start;
}

// Whether Windows would open the part of name from start to end as another name: it drops the
// dots and spaces at the end of a part, so a part that ends with one, or holds nothing else, is
// not the one written. A lone "." is the folder itself, as written.
bool IsAltered(std::string_view name, std::size_t start, std::size_t end) {
  if (end == start || (end == start + 1 && name[start] == '.')) return false;
  return name[end - 1] == '.' || name[end - 1] == ' ';
}

// Where the first part of name, which holds characters, that is ".." starts, where the first
// that Windows would alter ends, and where the first that names a device starts, or npos. The
// parts start at 0 and after each separator.
struct TParts {
  std::size_t Parent = std::string_view::npos;
  std::size_t Altered = std::string_view::npos;  // of the part's last character
  std::size_t Device = std::string_view::npos;
};

TParts FindParts(std::string_view name, TCharacters characters) {
  TParts parts;
  const auto look = [&](std::size_t start) {
    if (start < parts.Parent && IsParent(name, start)) parts.Parent = start;
    if (parts.Altered == std::string_view::npos)
      if (const std::size_t end = PartEnd(name, start); IsAltered(name, start, end)) parts.Altered = end - 1;
    if (start < parts.Device && IsDevice(name, start)) parts.Device = start;
  };
  look(0);
  if (!Holds(characters, HoldsSeparator)) return parts;
  for (std::size_t i = 0; i < name.size(); ++i)
    if (IsSeparator(name[i])) look(i + 1);
  return parts;
}

}  // namespace

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

std::optional<TNameRefusal> RefuseName(std::string_view name, TCharacters characters) {
  if (name.empty()) return {};
  if (IsSeparator(name.front()) || (name.size() >= 2 && IsAsciiLetter(name[0]) && name[1] == ':'))
    return TNameRefusal{TRefusalKind::AbsolutePath, 0, {}};
  const TParts parts = FindParts(name, characters);
  if (parts.Parent != std::string_view::npos) return TNameRefusal{TRefusalKind::ParentFolder, parts.Parent, {}};
  if (IsSeparator(name.back())) return TNameRefusal{TRefusalKind::TrailingSeparator, name.size() - 1, {}};
  if (parts.Altered != std::string_view::npos) return TNameRefusal{TRefusalKind::AlteredName, parts.Altered, {}};
  if (Holds(characters, HoldsForbidden))
    return TNameRefusal{TRefusalKind::ForbiddenCharacter, FindCharacter(name, HoldsForbidden), {}};
  if (Holds(characters, HoldsColon)) return TNameRefusal{TRefusalKind::StreamName, name.find(':'), {}};
  if (const std::size_t device = parts.Device; device != std::string_view::npos) {
    const std::string_view rest = name.substr(device);
    const std::string_view part = rest.substr(0, FindCharacter(rest, HoldsSeparator));
    return TNameRefusal{TRefusalKind::DeviceName, device, part.substr(0, part.find('.'))};
  }
  return {};
}

std::optional<std::string_view> EvidentTarget(std::string_view target) {
  while (!target.empty() && IsSeparator(target.back())) target.remove_suffix(1);
  // "archives\" names a folder: the file in it is the author's to name.
  std::size_t part = target.size();
  while (part > 0 && !IsSeparator(target[part - 1])) --part;
  if (target.find('.', part) == std::string_view::npos || RefuseName(target, CharactersOf(target))) return {};
  return target;
}

std::size_t RefuseInstallFolder(std::string_view folder) { return FindCharacter(folder, HoldsForbidden); }

TInstallFolderVerdict JudgeInstallFolder(std::string_view folder, bool namable) {
  if (folder.empty()) return TInstallFolderVerdict::GameNotFound;
  if (!namable) return TInstallFolderVerdict::BatchUnwritable;
  return RefuseInstallFolder(folder) == std::string_view::npos ? TInstallFolderVerdict::Accepted
                                                               : TInstallFolderVerdict::GameNotFound;
}
