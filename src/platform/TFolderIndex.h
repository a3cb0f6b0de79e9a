// The entries of one folder on a host, known by its identity, read once and found by the key of
// their names, as Windows compares file names. Every lookup of a name on the host goes through
// an index, so that a run of the checker over a package of many thousand files reads each folder
// once, however many paths (links, names that differ only in case) reach it. Compact: one block
// of text and a sorted table.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "TCodePages.h"

// What a folder is, whatever the paths that reach it.
struct TFolderId {
  dev_t Device = 0;
  ino_t Inode = 0;
  bool operator==(const TFolderId& other) const { return Device == other.Device && Inode == other.Inode; }
  bool operator!=(const TFolderId& other) const { return !(*this == other); }
  bool operator<(const TFolderId& other) const {
    return Device != other.Device ? Device < other.Device : Inode < other.Inode;
  }
};

// The identity of the folder open at descriptor; false when it can't be examined.
bool IdentityOf(int descriptor, TFolderId& id);

// One entry of a folder as the system lists it: its name and its d_type, which a file system may
// leave DT_UNKNOWN.
struct TListedEntry {
  std::string_view Name;
  unsigned char Type;
};

// Calls each with every entry of the folder open at a descriptor, "." and ".." left out; with none
// when it can't be read. The descriptor stays open, and where it is.
using TFolderEntries = std::function<void(const TListedEntry& entry)>;
using TFolderLister = std::function<void(int folder, const TFolderEntries& each)>;

// The system's own listing, from readdir.
void ListFolder(int folder, const TFolderEntries& each);

class TFolderIndex {
 public:
  // What an entry is: a link counts as what it leads to, and one that leads nowhere is Other, as
  // is anything that is neither a file nor a folder (a device, a pipe).
  enum class TKind : std::uint8_t { File, Folder, Other };

  struct TEntry {
    std::string_view Name;  // as the file system names it
    TKind Kind;
    bool Link;       // a symbolic link
    bool Loops;      // a link that the system can't follow: it leads round in a circle (ELOOP)
    TFolderId Folder;  // for a folder, the one it is (a link's, the one it leads to)
  };

  // Reads the folder open at descriptor through lister; one that can't be read has no entries.
  TFolderIndex(int descriptor, const TFolderLister& lister, const TCodePages& codePages);
  // A folder that can't be read.
  TFolderIndex() = default;

  // What the entry name of the folder open at descriptor is, from the type its listing gives, or
  // from the entry itself where the file system gives none. Name is left unset.
  static TEntry Examine(int descriptor, std::string_view name, unsigned char type);
  // The key of part, an ANSI name: two names are one to Windows iff their keys are equal.
  static std::string KeyOfPart(std::string_view part, const TCodePages& codePages);
  // The key of a file system's name: one that is no UTF-8 is taken as ANSI bytes, as it is shown.
  static std::string KeyOfName(std::string_view name, const TCodePages& codePages);

  std::size_t Size() const { return Slots.size(); }
  // The entries in the order of their keys, then of their kinds; two with one key are names of one
  // file to Windows.
  std::string_view KeyAt(std::size_t i) const { return View(Slots[i].Key, Slots[i].KeyLength); }
  TEntry EntryAt(std::size_t i) const {
    const TSlot& slot = Slots[i];
    return {View(slot.Name, slot.NameLength), slot.Kind, slot.Link, slot.Loops,
            slot.Kind == TKind::Folder ? Folders[slot.Folder] : TFolderId{}};
  }
  // The positions [from, to) of the entries of key whose kinds are from first to last.
  std::pair<std::size_t, std::size_t> Find(std::string_view key, TKind first = TKind::File,
                                           TKind last = TKind::Other) const;

 private:
  struct TSlot {
    std::uint32_t Key, Name, Folder;  // Folder: in Folders, for a folder
    std::uint16_t KeyLength, NameLength;
    TKind Kind;
    bool Link, Loops;
  };

  std::string_view View(std::uint32_t at, std::uint16_t length) const {
    return std::string_view(Text).substr(at, length);
  }
  void Add(int descriptor, const TListedEntry& entry, const TCodePages& codePages);

  std::string Text;          // the keys and names, one after another
  std::vector<TSlot> Slots;  // sorted by key, then kind
  std::vector<TFolderId> Folders;
};
