// The platform on a host system: files in one folder, as strict as Windows about names and open
// files, and Windows' code pages from tables. The checker runs on it; the tests run the installer
// on it, with the registry, the environment and the log of tests/support.
#pragma once

#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "TCodePages.h"
#include "TFolderCursor.h"
#include "TFolderIndex.h"
#include "TCheckerPlatform.h"

class THostPlatform : public TCheckerPlatform {
 public:
  // Names without a folder are looked up in folder, the working folder of the run.
  explicit THostPlatform(std::string folder, int ansiCodePage = DefaultAnsiCodePage,
                         int oemCodePage = DefaultOemCodePage);

  bool CodePagesOk() const { return CodePages.Ok(); }

  void ShowBox(TBoxKind kind, std::string_view text, std::string_view caption) override;
  bool OpenWithShell(std::string_view file) override;
  void Print(std::string_view text) override;
  bool WriteText(std::FILE* stream, std::string_view text) override;
  bool OwnsConsole() override;
  void FlushOutput() override;
  std::string EnvironmentValue(std::string_view name) override;
  std::unique_ptr<TRegistry> CreateRegistry() override;
  bool FileExists(std::string_view name) override;
  bool FolderExists(std::string_view name) override;
  std::string FindFile(std::string_view folder, std::string_view name) override;
  std::vector<std::vector<std::string>> FindCaseClashes(std::string_view folder) override;
  TEntryKind EntryKind(std::string_view name, bool followingLinks) override;
  bool SameFile(std::string_view one, std::string_view other) override;
  std::unique_ptr<TInputFile> OpenForReading(std::string_view name) override;
  std::unique_ptr<TStagedFile> CreateStagedFile(std::string_view name) override;
  std::unique_ptr<TOutputFile> CreateNewFile(std::string_view name) override;
  bool Move(std::string_view from, std::string_view to, bool replacing) override;
  std::vector<std::string> ListFiles(std::string_view folder) override;
  // A file without write permission stands for a read-only one, and one this platform holds open
  // for one that is in use.
  TChangeAccess ProbeChange(std::string_view path) override;
  void Pause(int milliseconds) override;
  bool RemoveFile(std::string_view name) override;
  int AnsiCodePage() override;
  std::string Utf8ToAnsi(std::string_view text) override;
  std::string AnsiToUtf8(std::string_view text) override;
  bool AnsiToOem(std::string_view text, std::string& oem) override;

  // A file on a path that goes round through links is not found; the host tells it so.
  bool GoesRoundThroughLinks(std::string_view folder, std::string_view name) override;

 protected:
  // Whether name is open here: as on Windows, it can't then be removed, nor moved, nor moved over.
  bool IsOpen(std::string_view name);
  // The entries of the folder open at descriptor folder as the system lists them, which every
  // reading of a folder goes through.
  virtual void ListFolder(int folder, const TFolderEntries& each);

 private:
  class TInput;
  class TOutput;
  class TStaged;

  // A folder that a walk reached: which it is, and the entry that it was reached through, so that
  // the walk keeps no path of it.
  struct TReached {
    TFolderId Id;
    std::string_view Name;  // the entry's, as the file system names it; "" for the walk's root
    std::size_t From;       // in the walk, the folder of the entry
    std::size_t Depth;      // the number of entries from the root
    std::size_t Links;      // the links followed from the root
    bool Link;              // whether the entry is a link
  };
  using TWalk = std::vector<TReached>;

  // What a lookup of the parts of a name found.
  struct TLookup {
    TWalk Walk;                     // every folder reached, the root first
    std::vector<std::size_t> View;  // in Walk, the folders of the last part walked, all that Windows takes for one
    std::size_t Walked = 0;         // how many of the parts were walked as folders
    std::size_t Folder = 0;         // in Walk, the folder of Entry
    bool Found = false;             // whether the last part is an entry of the kinds sought, Entry
    TFolderIndex::TEntry Entry{};
    bool Loops = false;             // whether a part went round through links
  };

  // The file system's path of name, as Windows would find it.
  std::string PathOf(std::string_view name);
  // Creates the named file, which must not exist yet, with the permissions of mode, logs it and
  // sets path to where it is; returns its descriptor, or -1 when it can't be created.
  int CreateExclusive(std::string_view name, unsigned mode, std::string& path);

  // A file system's name in the ANSI code page.
  std::string AnsiName(const std::string& name) const;
  // A file system's name in UTF-8.
  std::string Utf8Name(const std::string& name) const;
  // The file system's path of folder, with a "/" after it.
  const std::string& RootOf(std::string_view folder);
  // Walks from the folder at root, a path of the file system ending with "/" (or ""), through each
  // of parts but the last as folders, all that Windows takes for each, and finds the last as an
  // entry of a kind from first to last, as Windows finds it. A link counts as what it leads to; a
  // name that follows more links than Linux does (MaxLinks) is not found.
  TLookup Look(const std::string& root, const std::vector<std::string_view>& parts, TFolderIndex::TKind first,
               TFolderIndex::TKind last);
  // The index of the folder at of walk, read when no walk has read it yet.
  const TFolderIndex& IndexOf(const TWalk& walk, std::size_t at);
  // Moves Cursor, started at walk's root, to the folder at of walk; returns its descriptor, or -1.
  int Reach(const TWalk& walk, std::size_t at);
  // The path of the folder at of walk from its root, ending with "/" unless it is the root: names
  // as the file system has them, in UTF-8 or, unless utf8, in the ANSI code page.
  std::string PathIn(const TWalk& walk, std::size_t at, bool utf8) const;
  // Drops every index and root read, after a change to the files: the change may show in any
  // spelling of its folder's path.
  void Forget();

  std::string Folder;
  // The paths of the files open, for reading or writing: as on Windows, they can't be removed or moved.
  std::multiset<std::string> Open;
  TCodePages CodePages;
  int AnsiNumber;  // the number of CodePages' ANSI code page
  TFolderLister Lister;
  // Each folder is read once between changes, whatever the paths that reach it: a run of the
  // checker looks up every file of a package in it.
  std::map<TFolderId, TFolderIndex> Indexes;
  std::unordered_map<std::string, std::string> Roots;
  TFolderCursor Cursor;  // where the walks are
};
