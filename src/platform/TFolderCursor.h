// One folder of a tree held open at a time, reached from the tree's root folder through the
// names of its path, each opened relative to the one before: however deep the folder, and
// however long its path, the walk holds two descriptors and never names a path to the system.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "TFolderIndex.h"

class TFolderCursor {
 public:
  TFolderCursor() = default;
  ~TFolderCursor() { Stop(); }
  TFolderCursor(const TFolderCursor&) = delete;
  TFolderCursor& operator=(const TFolderCursor&) = delete;

  // Starts at the folder at path ("" for the working folder), unless the cursor is there already.
  // Returns false, stopped, when it can't be opened.
  bool Start(const std::string& path);
  // Closes what the cursor holds.
  void Stop();

  // Which folder the root is.
  TFolderId RootIdentity() const { return RootId; }
  // How many names below the root the folder held is, and which folder it is.
  std::size_t Depth() const { return Path.size(); }
  TFolderId Id() const { return Path.empty() ? RootId : Path.back().Id; }
  // The descriptor of the folder held, which stays the cursor's.
  int Descriptor() const { return Path.empty() ? Root : Current; }

  // Goes into the entry name of the folder held, a folder that must be id; through a link only
  // when link. Returns false, where it was, when it can't.
  bool Down(std::string_view name, TFolderId id, bool link);
  // Goes back to the folder that the one held was entered from: through ".." where that is the
  // folder it was, else from the root down again; at the root when even that fails.
  void Up();

 private:
  struct TStep {
    std::string Name;
    TFolderId Id;
    bool Link;
  };

  std::string RootPath;
  int Root = -1, Current = -1;  // Current: the folder held, below the root
  TFolderId RootId;
  std::vector<TStep> Path;
};
