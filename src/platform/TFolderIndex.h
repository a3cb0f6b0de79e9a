// The entries of one folder on a host, read once and found by the key of their names: the name
// in upper case as Windows compares file names, so that a run of the checker over a package of
// many thousand files reads each folder once. Compact: one block of text and a sorted table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "TCodePages.h"

class TFolderIndex {
 public:
  struct TEntry {
    std::string_view Name;  // as the file system names it
    bool Folder;            // a folder, or a link to one
    bool Link;              // a symbolic link
  };

  // Reads the folder at path, which ends with "/"; one that can't be read has no entries.
  TFolderIndex(const std::string& path, const TCodePages& codePages);

  // The entries that Windows takes for part, an ANSI name.
  std::vector<TEntry> Find(std::string_view part) const;
  // Whether Windows takes the file system's name entry for part.
  static bool Matches(std::string_view part, const std::string& entry, const TCodePages& codePages);

  std::size_t Size() const { return Slots.size(); }
  // The entries in the order of their keys; two with one key are names of one file to Windows.
  std::string_view KeyAt(std::size_t i) const { return View(Slots[i].Key, Slots[i].KeyLength); }
  TEntry EntryAt(std::size_t i) const {
    return {View(Slots[i].Name, Slots[i].NameLength), Slots[i].Folder, Slots[i].Link};
  }

 private:
  struct TSlot {
    std::uint32_t Key, Name;
    std::uint16_t KeyLength, NameLength;
    bool Bytes;  // the name is no UTF-8: its key is its bytes with ASCII letters in upper case
    bool Folder, Link;
  };

  // The key of a file system's name: a UTF-8 name in the ANSI code page in upper case, or a name
  // that is no UTF-8 as its bytes with ASCII letters in upper case. False for a UTF-8 name with a
  // character that the code page lacks, which no script name can match.
  static bool KeyOf(const std::string& name, const TCodePages& codePages, std::string& key, bool& bytes);
  std::string_view View(std::uint32_t at, std::uint16_t length) const {
    return std::string_view(Text).substr(at, length);
  }

  const TCodePages& CodePages;
  std::string Text;          // the keys and names, one after another
  std::vector<TSlot> Slots;  // sorted by key
};
