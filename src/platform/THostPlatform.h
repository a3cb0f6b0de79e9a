// The platform on a host system: files in one folder, the registry held in memory, Windows' code
// pages from tables, and every box, launch and console write recorded in one ordered log.
// The tests run the installer on it; the checker uses its files and code pages.
#pragma once

#include <sys/types.h>

#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "TCodePages.h"
#include "TFolderIndex.h"
#include "TPlatform.h"

class THostPlatform : public TPlatform {
 public:
  using TKey = std::map<std::string, TRegistryValue>;

  // Names without a folder are looked up in folder, the working folder of the run.
  explicit THostPlatform(std::string folder, int ansiCodePage = 1252, int oemCodePage = 437);

  // The registry: keys of HKEY_LOCAL_MACHINE by path (no leading backslash), each with its values.
  std::map<std::string, TKey> Registry;
  // The environment: of the programs launched, and that expandable registry values are expanded from.
  std::map<std::string, std::string> Environment;
  // One entry for each box ("box error|warning|information <caption>: <text>"), launch
  // ("launch <file>"), write to standard output ("print <text>"), flush ("flush"), and for each
  // file created ("create <name>"), closed ("close <name>"), removed ("remove <name>") and moved
  // ("move <from> <to>"); a removal or move refused because a file is open adds
  // "refused <operation> <name>: it is open".
  std::vector<std::string> Log;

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
  std::vector<std::string> FindFiles(std::string_view folder, std::string_view name) override;
  std::vector<std::vector<std::string>> FindCaseClashes(std::string_view folder) override;
  TEntryKind EntryKind(std::string_view name, bool followingLinks) override;
  bool SameFile(std::string_view one, std::string_view other) override;
  std::unique_ptr<TInputFile> OpenForReading(std::string_view name) override;
  std::unique_ptr<TOutputFile> CreateProtectedFile(std::string_view name) override;
  std::unique_ptr<TOutputFile> CreateNewFile(std::string_view name) override;
  bool MoveOver(std::string_view from, std::string_view to) override;
  std::vector<std::string> ListFiles(std::string_view folder) override;
  bool RemoveFile(std::string_view name) override;
  std::string Utf8ToAnsi(std::string_view text) override;
  std::string AnsiToUtf8(std::string_view text) override;
  bool AnsiToOem(std::string_view text, std::string& oem) override;

 private:
  class TInput;
  class TOutput;

  // The file system's path of name, as Windows would find it.
  std::string PathOf(std::string_view name) const;
  // Whether name is open, which refuses operation; logs the refusal.
  bool Refused(std::string_view name, std::string_view operation);
  std::unique_ptr<TOutputFile> Create(std::string_view name, mode_t mode);
  void List(const std::string& path, const std::string& prefix, std::vector<std::string>& files);
  // A file system's name in the ANSI code page.
  std::string AnsiName(const std::string& name);
  // The index of the folder at path (ending with "/"), read the first time it is asked for.
  const TFolderIndex& IndexOf(const std::string& path);
  // The file system's path of folder, with a "/" after it, found once.
  const std::string& RootOf(std::string_view folder);
  void CollectClashes(const std::vector<std::pair<std::string, std::string>>& folders,
                      std::vector<std::vector<std::string>>& groups);

  std::string Folder;
  // The paths of the files open, for reading or writing: as on Windows, they can't be removed or moved.
  std::multiset<std::string> Open;
  TCodePages CodePages;
  // Each folder is read once: a run of the checker looks up every file of a package in it.
  std::unordered_map<std::string, TFolderIndex> Indexes;
  std::unordered_map<std::string, std::string> Roots;
};
