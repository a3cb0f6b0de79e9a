#include "TFolderIndex.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "Utf8.h"

bool TFolderIndex::KeyOf(const std::string& name, const TCodePages& codePages, std::string& key, bool& bytes) {
  bytes = !IsUtf8(name);
  if (bytes) {
    // A name in no encoding that Windows could read: its bytes, with ASCII letters in either case.
    key = AsciiUpper(name);
    return true;
  }
  if (IsAscii(name)) {
    key = codePages.AnsiUpper(name);
    return true;
  }
  const std::string ansi = codePages.Utf8ToAnsi(name);
  key = codePages.AnsiUpper(ansi);
  return codePages.AnsiToUtf8(ansi) == name;
}

TFolderIndex::TFolderIndex(const std::string& path, const TCodePages& codePages) : CodePages(codePages) {
  DIR* listing = opendir(path.c_str());
  if (listing == nullptr) return;
  std::string key;
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    bool bytes = false;
    if (name == "." || name == ".." || !KeyOf(name, codePages, key, bytes)) continue;
    bool folder = entry->d_type == DT_DIR;
    const bool link = entry->d_type == DT_LNK;
    if (entry->d_type != DT_DIR && entry->d_type != DT_REG) {
      // A link counts as what it leads to; one that leads nowhere, as nothing.
      struct stat status;
      if (stat((path + name).c_str(), &status) != 0) continue;
      folder = S_ISDIR(status.st_mode);
    }
    const auto at = static_cast<std::uint32_t>(Text.size());
    Text += key;
    Text += name;
    Slots.push_back({at, static_cast<std::uint32_t>(at + key.size()), static_cast<std::uint16_t>(key.size()),
                     static_cast<std::uint16_t>(name.size()), bytes, folder, link});
  }
  closedir(listing);
  std::sort(Slots.begin(), Slots.end(),
            [this](const TSlot& a, const TSlot& b) { return View(a.Key, a.KeyLength) < View(b.Key, b.KeyLength); });
}

std::vector<TFolderIndex::TEntry> TFolderIndex::Find(std::string_view part) const {
  std::vector<TEntry> found;
  const auto collect = [&](const std::string& key, bool bytes) {
    const auto first = std::lower_bound(Slots.begin(), Slots.end(), key, [this](const TSlot& slot, const std::string& k) {
      return View(slot.Key, slot.KeyLength) < k;
    });
    for (auto slot = first; slot != Slots.end() && View(slot->Key, slot->KeyLength) == key; ++slot)
      if (slot->Bytes == bytes) found.push_back(EntryAt(static_cast<std::size_t>(slot - Slots.begin())));
  };
  collect(CodePages.AnsiUpper(part), false);
  collect(AsciiUpper(part), true);
  return found;
}

bool TFolderIndex::Matches(std::string_view part, const std::string& entry, const TCodePages& codePages) {
  std::string key;
  bool bytes = false;
  if (!KeyOf(entry, codePages, key, bytes)) return false;
  return key == (bytes ? AsciiUpper(part) : codePages.AnsiUpper(part));
}
