#include "TFolderIndex.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "FileNameCase.h"
#include "Utf8.h"

bool IdentityOf(int descriptor, TFolderId& id) {
  struct stat status;
  if (fstat(descriptor, &status) != 0) return false;
  id = {status.st_dev, status.st_ino};
  return true;
}

void ListFolder(int folder, const TFolderEntries& each) {
  // A descriptor of its own, read from the start: closedir closes it.
  const int own = dup(folder);
  if (own == -1) return;
  DIR* listing = fdopendir(own);
  if (listing == nullptr) {
    close(own);
    return;
  }
  rewinddir(listing);
  while (const dirent* entry = readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") each({name, entry->d_type});
  }
  closedir(listing);
}

// The one rule for what an entry is, whatever the file system tells of it.
TFolderIndex::TEntry TFolderIndex::Examine(int descriptor, std::string_view name, unsigned char type) {
  TEntry entry{{}, TKind::Other, false, false, {}};
  if (type == DT_REG) {
    entry.Kind = TKind::File;
    return entry;
  }
  if (type != DT_UNKNOWN && type != DT_DIR && type != DT_LNK) return entry;
  const std::string own(name);
  struct stat status;
  if (fstatat(descriptor, own.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return entry;
  entry.Link = S_ISLNK(status.st_mode);
  if (entry.Link && fstatat(descriptor, own.c_str(), &status, 0) != 0) {
    entry.Loops = errno == ELOOP;
    return entry;
  }
  entry.Kind = S_ISREG(status.st_mode) ? TKind::File : S_ISDIR(status.st_mode) ? TKind::Folder : TKind::Other;
  entry.Folder = {status.st_dev, status.st_ino};
  return entry;
}

std::string TFolderIndex::KeyOfName(std::string_view name, const TCodePages& codePages) {
  return FileNameKey(IsUtf8(name) ? name : codePages.AnsiToUtf8(name));
}

std::string TFolderIndex::KeyOfPart(std::string_view part, const TCodePages& codePages) {
  return FileNameKey(IsAscii(part) ? part : codePages.AnsiToUtf8(part));
}

TFolderIndex::TFolderIndex(int descriptor, const TFolderLister& lister, const TCodePages& codePages) {
  lister(descriptor, [&](const TListedEntry& entry) { Add(descriptor, entry, codePages); });
  std::sort(Slots.begin(), Slots.end(), [this](const TSlot& a, const TSlot& b) {
    // The names break a tie, so that what a lookup finds of names Windows takes for one does not
    // hang on the order in which the file system lists them.
    const int order = View(a.Key, a.KeyLength).compare(View(b.Key, b.KeyLength));
    if (order != 0) return order < 0;
    if (a.Kind != b.Kind) return a.Kind < b.Kind;
    return View(a.Name, a.NameLength) < View(b.Name, b.NameLength);
  });
}

void TFolderIndex::Add(int descriptor, const TListedEntry& listed, const TCodePages& codePages) {
  const TEntry entry = Examine(descriptor, listed.Name, listed.Type);
  const std::string key = KeyOfName(listed.Name, codePages);
  const auto at = static_cast<std::uint32_t>(Text.size());
  Text += key;
  Text += listed.Name;
  const auto folder = static_cast<std::uint32_t>(Folders.size());
  if (entry.Kind == TKind::Folder) Folders.push_back(entry.Folder);
  Slots.push_back({at, static_cast<std::uint32_t>(at + key.size()), folder, static_cast<std::uint16_t>(key.size()),
                   static_cast<std::uint16_t>(listed.Name.size()), entry.Kind, entry.Link, entry.Loops});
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
