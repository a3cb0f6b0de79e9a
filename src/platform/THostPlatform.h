// The platform on a host system: files in one folder, as strict as Windows about names and open
// files, and Windows' code pages from tables. The checker runs on it; the tests run the installer
// on it, with the registry, the environment and the log of tests/support.
#pragma once

#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "TCodePages.h"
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
  bool MoveOver(std::string_view from, std::string_view to) override;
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

 protected:
  // Whether name is open here: as on Windows, it can't then be removed, nor moved, nor moved over.
  bool IsOpen(std::string_view name);
  // The entries of the folder at path as the system lists them, which every reading of a folder
  // goes through.
  virtual void ListFolder(const std::string& path, const TFolderEntries& each);

 private:
  class TInput;
  class TOutput;
  class TStaged;

  // The index of the folders that Windows takes for one: Id names them by the path where a lookup
  // started and the keys of the names it followed from there.
  struct TView {
    const TFolderIndex* Index;
    std::string Id;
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
  // The view of the one folder at path, a path of the file system ending with "/" (or "").
  TView Root(const std::string& path);
  // The view of the folders in view's that Windows takes for part, a folder's name (".." their
  // parents); its Index is null when there are none.
  TView Inner(const TView& view, std::string_view part);
  // Drops every index and root read, after a change to the files: the change may show in any
  // spelling of its folder's path.
  void Forget();
  void CollectClashes(const TFolderIndex& index, std::vector<std::vector<std::string>>& groups);
  // Adds the files below the folder at path, as paths after shown (UTF-8, as ListFiles gives them), to files.
  void List(const std::string& path, const std::string& shown, std::vector<std::string>& files);

  std::string Folder;
  // The paths of the files open, for reading or writing: as on Windows, they can't be removed or moved.
  std::multiset<std::string> Open;
  TCodePages CodePages;
  int AnsiNumber;  // the number of CodePages' ANSI code page
  TFolderLister Lister;
  // Each folder is read once between changes: a run of the checker looks up every file of a package in it.
  std::unordered_map<std::string, TFolderIndex> Indexes;  // by the Id of their views
  std::unordered_map<std::string, std::string> Roots;
};
