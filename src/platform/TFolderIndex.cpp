/*
 * Lists host folders and builds a searchable index of their entries. The constructor hands each
 * distinct folder to the lister, whose callback Add appends an entry's key and name to one block
 * of text and records a slot for them. Slots hold offsets, not pointers, because the text can move
 * as it grows. The sort comes last, and the binary searches in Find depend on it.
 */
#include "TFolderIndex.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <utility>

#include "FileNameCase.h"
#include "Utf8.h"

namespace {

// The key of a file system's name: a name that is no UTF-8 is taken as ANSI bytes, as it is shown.
std::string KeyOfName(std::string_view name, const TCodePages& codePages) {
  return FileNameKey(IsUtf8(name) ? name : codePages.AnsiToUtf8(name));
}

}  // namespace

void ListFolder(const std::string& path, const TFolderEntries& each) {
  DIR* listing = opendir(path.empty() ? "." : path.c_str());
  if (listing == nullptr) return;
  while (const dirent* entry = readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") each({name, entry->d_type});
  }
  closedir(listing);
}

// The one rule for what an entry is, whatever the file system tells of it.
TFolderIndex::TKind TFolderIndex::KindOf(const std::string& path, std::string_view name, unsigned char type,
                                         bool& link) {
  struct stat status;
  const auto entry = [&] { return path + std::string(name); };
  if (type == DT_UNKNOWN) {
    // lstat reports a link as a link, which the next step then follows.
    if (lstat(entry().c_str(), &status) != 0) return TKind::Other;
    type = static_cast<unsigned char>(IFTODT(status.st_mode));
  }
  link = type == DT_LNK;
  if (link) {
    // A link that leads nowhere leaves here as Other with link still true.
    if (stat(entry().c_str(), &status) != 0) return TKind::Other;
    type = static_cast<unsigned char>(IFTODT(status.st_mode));
  }
  return type == DT_REG ? TKind::File : type == DT_DIR ? TKind::Folder : TKind::Other;
}

std::string TFolderIndex::KeyOfPart(std::string_view part, const TCodePages& codePages) {
  return FileNameKey(IsAscii(part) ? part : codePages.AnsiToUtf8(part));
}

TFolderIndex::TFolderIndex(const std::vector<TFolder>& folders, const TFolderLister& lister,
                           const TCodePages& codePages) {
  std::set<std::pair<dev_t, ino_t>> seen;
  for (const TFolder& folder : folders) {
    struct stat status;
    // Device and inode identify a folder however it is reached. If stat fails, the folder still
    // goes into Read, so it keeps its place in Folders().
    if (stat(folder.Path.empty() ? "." : folder.Path.c_str(), &status) == 0 &&
        !seen.insert({status.st_dev, status.st_ino}).second)
      continue;
    const auto at = static_cast<std::uint32_t>(Read.size());
    Read.push_back(folder);
    lister(folder.Path, [&](const TListedEntry& entry) { Add(folder.Path, entry, at, codePages); });
  }
  std::sort(Slots.begin(), Slots.end(), [this](const TSlot& a, const TSlot& b) {
    // The names break a tie, so that what a lookup finds of names Windows takes for one does not
    // hang on the order in which the file system lists them.
    const int order = View(a.Key, a.KeyLength).compare(View(b.Key, b.KeyLength));
    if (order != 0) return order < 0;
    if (a.Kind != b.Kind) return a.Kind < b.Kind;
    return View(a.Name, a.NameLength) < View(b.Name, b.NameLength);
  });
}

void TFolderIndex::Add(const std::string& path, const TListedEntry& entry, std::uint32_t folder,
                       const TCodePages& codePages) {
  bool link = false;
  const TKind kind = KindOf(path, entry.Name, entry.Type, link);
  const std::string key = KeyOfName(entry.Name, codePages);
  // With 10 bytes in Text, the key "A.TXT" and the name "a.txt" give Key 10, Name 15 and both
  // lengths 5.
  const auto at = static_cast<std::uint32_t>(Text.size());
  Text += key;
  Text += entry.Name;
  Slots.push_back({at, static_cast<std::uint32_t>(at + key.size()), folder, static_cast<std::uint16_t>(key.size()),
                   static_cast<std::uint16_t>(entry.Name.size()), kind, link});
}

// Both searches use the order of the sort, key before kind, so the kinds from first to last form
// one run. With the slots A File, A Folder, B File, seeking A from Folder to Folder gives [1, 2).
// A missing key gives two equal positions.
std::pair<std::size_t, std::size_t> TFolderIndex::Find(std::string_view key, TKind first, TKind last) const {
  const auto before = [this](const TSlot& slot, const std::pair<std::string_view, TKind>& sought) {
    const int order = View(slot.Key, slot.KeyLength).compare(sought.first);
    return order != 0 ? order < 0 : slot.Kind < sought.second;
  };
  // upper_bound passes the sought value first and lower_bound the slot first, hence two
  // comparisons.
  const auto after = [this](const std::pair<std::string_view, TKind>& sought, const TSlot& slot) {
    const int order = sought.first.compare(View(slot.Key, slot.KeyLength));
    return order != 0 ? order < 0 : sought.second < slot.Kind;
  };
  const auto from = std::lower_bound(Slots.begin(), Slots.end(), std::pair{key, first}, before);
  const auto to = std::upper_bound(from, Slots.end(), std::pair{key, last}, after);
  return {static_cast<std::size_t>(from - Slots.begin()), static_cast<std::size_t>(to - Slots.begin())};
}
