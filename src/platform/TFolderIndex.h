// The entries of the folders on a host that Windows takes for one folder (one, unless a file
// system tells case apart), read once and found by the key of their names, as Windows compares
// file names. Every lookup of a name on the host goes through an index, so that a run of the
// checker over a package of many thousand files reads each folder once. Compact: one block of
// text and a sorted table.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "TCodePages.h"

// One entry of a folder as the system lists it: its name and its d_type, which a file system may
// leave DT_UNKNOWN.
struct TListedEntry {
  std::string_view Name;
  unsigned char Type;
};

// Calls each with every entry of the folder at path ("" for the working folder), "." and ".." left
// out; with none when it can't be read.
using TFolderEntries = std::function<void(const TListedEntry& entry)>;
using TFolderLister = std::function<void(const std::string& path, const TFolderEntries& each)>;

// The system's own listing, from readdir.
void ListFolder(const std::string& path, const TFolderEntries& each);

class TFolderIndex {
 public:
  // What an entry is: a link counts as what it leads to, and one that leads nowhere is Other, as
  // is anything that is neither a file nor a folder (a device, a pipe).
  enum class TKind : std::uint8_t { File, Folder, Other };

  struct TFolder {
    std::string Path;   // as the file system names it, ending with "/" ("" for the working folder)
    std::string Shown;  // relative to the folder the lookups start in, ending with "/": ANSI, or UTF-8 for the clashes
  };

  struct TEntry {
    std::string_view Name;  // as the file system names it
    TKind Kind;
    bool Link;            // a symbolic link
    std::size_t Folder;   // in Folders()
  };

  // Reads the folders through lister; a folder met twice (through a link) is read once, and one
  // that can't be read has no entries.
  TFolderIndex(const std::vector<TFolder>& folders, const TFolderLister& lister, const TCodePages& codePages);

  // What the entry name of the folder at path is, from the type its listing gives, or from the
  // entry itself where the file system gives none; link tells whether it is a symbolic link.
  static TKind KindOf(const std::string& path, std::string_view name, unsigned char type, bool& link);
  // The key of part, an ANSI name: two names are one to Windows iff their keys are equal.
  static std::string KeyOfPart(std::string_view part, const TCodePages& codePages);

  const std::vector<TFolder>& Folders() const { return Read; }
  std::size_t Size() const { return Slots.size(); }
  // The entries in the order of their keys, then of their kinds; two with one key are names of one
  // file to Windows.
  std::string_view KeyAt(std::size_t i) const { return View(Slots[i].Key, Slots[i].KeyLength); }
  TEntry EntryAt(std::size_t i) const {
    const TSlot& slot = Slots[i];
    return {View(slot.Name, slot.NameLength), slot.Kind, slot.Link, slot.Folder};
  }
  // The positions [from, to) of the entries of key whose kinds are from first to last.
  std::pair<std::size_t, std::size_t> Find(std::string_view key, TKind first = TKind::File,
                                           TKind last = TKind::Other) const;

 private:
  struct TSlot {
    std::uint32_t Key, Name, Folder;
    std::uint16_t KeyLength, NameLength;
    TKind Kind;
    bool Link;
  };

  std::string_view View(std::uint32_t at, std::uint16_t length) const {
    return std::string_view(Text).substr(at, length);
  }
  void Add(const std::string& path, const TListedEntry& entry, std::uint32_t folder, const TCodePages& codePages);

  std::vector<TFolder> Read;
  std::string Text;          // the keys and names, one after another
  std::vector<TSlot> Slots;  // sorted by key, then kind
};
