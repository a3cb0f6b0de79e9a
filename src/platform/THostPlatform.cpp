#include "THostPlatform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "TFolderIndex.h"
#include "TStdioFile.h"
#include "Utf8.h"

namespace {

// The registry of a system that has none: no key opens.
class TNoRegistry : public TRegistry {
 public:
  bool OpenKey(std::string_view) override { return false; }
  TRegistryValue ReadValue(std::string_view) override { return {}; }
};

// The parts of name between its separators, "\\" and "/" both, as Windows reads them.
std::vector<std::string_view> PartsOf(std::string_view name) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0; start <= name.size();) {
    std::size_t end = name.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = name.size();
    parts.push_back(name.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

}  // namespace

// A host program looks for its libraries in the system's folders only.
void RestrictLibrarySearch() {}

std::vector<std::string> ProgramArguments(int count, char** arguments) {
  return std::vector<std::string>(arguments + 1, arguments + count);
}

THostPlatform::THostPlatform(std::string folder, int ansiCodePage, int oemCodePage)
    : Folder(std::move(folder)),
      CodePages(ansiCodePage, oemCodePage),
      AnsiNumber(ansiCodePage),
      Lister([this](const std::string& path, const TFolderEntries& each) { ListFolder(path, each); }) {}

void THostPlatform::ListFolder(const std::string& path, const TFolderEntries& each) { ::ListFolder(path, each); }

THostPlatform::TView THostPlatform::Root(const std::string& path) {
  std::string id = path + "\n";
  auto at = Indexes.find(id);
  if (at == Indexes.end()) at = Indexes.try_emplace(id, std::vector<TFolderIndex::TFolder>{{path, ""}}, Lister, CodePages).first;
  return {&at->second, std::move(id)};
}

THostPlatform::TView THostPlatform::Inner(const TView& view, std::string_view part) {
  const bool up = part == "..";
  std::string id = view.Id + "/" + (up ? std::string(part) : TFolderIndex::KeyOfPart(part, CodePages));
  auto at = Indexes.find(id);
  if (at == Indexes.end()) {
    const TFolderIndex& index = *view.Index;
    std::vector<TFolderIndex::TFolder> folders;
    if (up)
      for (const TFolderIndex::TFolder& folder : index.Folders()) folders.push_back({folder.Path + "../", folder.Shown + "../"});
    const auto [from, to] = up ? std::pair<std::size_t, std::size_t>{}
                               : index.Find(id.substr(view.Id.size() + 1), TFolderIndex::TKind::Folder, TFolderIndex::TKind::Folder);
    for (std::size_t i = from; i < to; ++i) {
      const TFolderIndex::TEntry entry = index.EntryAt(i);
      const TFolderIndex::TFolder& outer = index.Folders()[entry.Folder];
      const std::string name(entry.Name);
      folders.push_back({outer.Path + name + "/", outer.Shown + AnsiName(name) + "/"});
    }
    if (folders.empty()) return {nullptr, std::move(id)};
    at = Indexes.try_emplace(id, folders, Lister, CodePages).first;
  }
  return {&at->second, std::move(id)};
}

void THostPlatform::Forget() {
  Indexes.clear();
  Roots.clear();
}

std::string THostPlatform::PathOf(std::string_view name) {
  // As on Windows, "\\" and "/" both stand between folders, and each part names the entry it
  // matches without regard to case: the one of its very name when there is one.
  const bool absolute = !name.empty() && (name.front() == '/' || name.front() == '\\');
  std::vector<std::string_view> parts;
  for (const std::string_view part : PartsOf(name))
    if (!part.empty() && part != ".") parts.push_back(part);
  const std::string root = absolute ? "/" : Folder.empty() ? "" : Folder + "/";
  const auto spelt = [&parts](std::string path, std::size_t from) {
    for (std::size_t i = from; i < parts.size(); ++i) path += std::string(parts[i]) + "/";
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    return path.empty() ? "." : path;
  };
  struct stat entry;
  if (const std::string exact = spelt(root, 0); lstat(exact.c_str(), &entry) == 0) return exact;
  TView view = Root(root);
  std::size_t i = 0;
  for (; i < parts.size() && (i + 1 < parts.size() || parts[i] == ".."); ++i) {
    TView inner = Inner(view, parts[i]);
    if (inner.Index == nullptr) break;
    view = std::move(inner);
  }
  const TFolderIndex& index = *view.Index;
  if (i + 1 == parts.size()) {
    const auto [from, to] = index.Find(TFolderIndex::KeyOfPart(parts[i], CodePages));
    if (from < to) {
      const TFolderIndex::TEntry found = index.EntryAt(from);
      return index.Folders()[found.Folder].Path + std::string(found.Name);
    }
  }
  return spelt(index.Folders().front().Path, i);
}

bool THostPlatform::IsOpen(std::string_view name) { return Open.count(PathOf(name)) != 0; }

// A host shows a box as text on standard error.
void THostPlatform::ShowBox(TBoxKind, std::string_view text, std::string_view caption) {
  std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(caption.size()), caption.data(), static_cast<int>(text.size()),
               text.data());
}

// A host has no shell that runs a batch.
bool THostPlatform::OpenWithShell(std::string_view) { return false; }

void THostPlatform::Print(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

void THostPlatform::FlushOutput() { std::fflush(stdout); }

bool THostPlatform::WriteText(std::FILE* stream, std::string_view text) {
  return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}

bool THostPlatform::OwnsConsole() { return false; }

std::string THostPlatform::EnvironmentValue(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  return value == nullptr ? "" : value;
}

std::unique_ptr<TRegistry> THostPlatform::CreateRegistry() { return std::make_unique<TNoRegistry>(); }

bool THostPlatform::FileExists(std::string_view name) {
  struct stat entry;
  return stat(PathOf(name).c_str(), &entry) == 0 && !S_ISDIR(entry.st_mode);
}

bool THostPlatform::FolderExists(std::string_view name) {
  struct stat entry;
  return stat(PathOf(name).c_str(), &entry) == 0 && S_ISDIR(entry.st_mode);
}

std::string THostPlatform::AnsiName(const std::string& name) const {
  // File names here are UTF-8, as a rule; one that is not is taken as ANSI bytes.
  return !IsAscii(name) && IsUtf8(name) ? CodePages.Utf8ToAnsi(name) : name;
}

std::string THostPlatform::Utf8Name(const std::string& name) const {
  return IsUtf8(name) ? name : CodePages.AnsiToUtf8(name);
}

const std::string& THostPlatform::RootOf(std::string_view folder) {
  auto at = Roots.find(std::string(folder));
  if (at == Roots.end()) at = Roots.emplace(std::string(folder), PathOf(folder) + "/").first;
  return at->second;
}

std::string THostPlatform::FindFile(std::string_view folder, std::string_view name) {
  // One index for the folders of each path Windows takes for one, so that no name costs more than
  // a lookup for each of its parts, however many folders differ from its own only in case.
  const std::vector<std::string_view> parts = PartsOf(name);
  TView view = Root(RootOf(folder));
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    view = Inner(view, parts[i]);
    if (view.Index == nullptr) return "";
  }
  const TFolderIndex& index = *view.Index;
  const auto [from, to] = index.Find(TFolderIndex::KeyOfPart(parts.back(), CodePages), TFolderIndex::TKind::File,
                                     TFolderIndex::TKind::File);
  if (from == to) return "";
  const TFolderIndex::TEntry file = index.EntryAt(from);
  return index.Folders()[file.Folder].Shown + AnsiName(std::string(file.Name));
}

std::vector<std::vector<std::string>> THostPlatform::FindCaseClashes(std::string_view folder) {
  std::vector<std::vector<std::string>> groups;
  CollectClashes(*Root(RootOf(folder)).Index, groups);
  std::sort(groups.begin(), groups.end());
  return groups;
}

// Adds to groups the clashes below the folders of index, all of which Windows takes for one
// folder: the files of one key clash, and the folders of one key are one folder to look in.
void THostPlatform::CollectClashes(const TFolderIndex& index, std::vector<std::vector<std::string>>& groups) {
  for (std::size_t start = 0, end; start < index.Size(); start = end) {
    for (end = start + 1; end < index.Size() && index.KeyAt(end) == index.KeyAt(start);) ++end;
    std::vector<std::string> files;
    std::vector<TFolderIndex::TFolder> inner;
    for (std::size_t i = start; i < end; ++i) {
      const TFolderIndex::TEntry entry = index.EntryAt(i);
      const TFolderIndex::TFolder& folder = index.Folders()[entry.Folder];
      const std::string name(entry.Name);
      // A folder that is a link is not entered: it could lead round in a circle.
      if (entry.Kind == TFolderIndex::TKind::File)
        files.push_back(folder.Shown + Utf8Name(name));
      else if (entry.Kind == TFolderIndex::TKind::Folder && !entry.Link)
        inner.push_back({folder.Path + name + "/", folder.Shown + Utf8Name(name) + "/"});
    }
    if (files.size() > 1) {
      std::sort(files.begin(), files.end());
      groups.push_back(std::move(files));
    }
    if (!inner.empty()) CollectClashes(TFolderIndex(inner, Lister, CodePages), groups);
  }
}

TEntryKind THostPlatform::EntryKind(std::string_view name, bool followingLinks) {
  struct stat entry;
  const std::string path = PathOf(name);
  if ((followingLinks ? stat(path.c_str(), &entry) : lstat(path.c_str(), &entry)) != 0)
    return errno == ENOENT ? TEntryKind::Missing : TEntryKind::Other;
  return S_ISREG(entry.st_mode) ? TEntryKind::RegularFile : TEntryKind::Other;
}

bool THostPlatform::SameFile(std::string_view one, std::string_view other) {
  struct stat first, second;
  return stat(PathOf(one).c_str(), &first) == 0 && stat(PathOf(other).c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// A file opened for reading that the platform counts as open until it is destroyed.
class THostPlatform::TInput : public TInputFile {
 public:
  TInput(THostPlatform& platform, std::string path, std::unique_ptr<TInputFile> file)
      : Platform(platform), Path(std::move(path)), File(std::move(file)) {}
  ~TInput() override { Platform.Open.erase(Platform.Open.find(Path)); }
  bool Read(char* buffer, std::size_t size, std::size_t& got) override { return File->Read(buffer, size, got); }
  bool Rewind() override { return File->Rewind(); }

 private:
  THostPlatform& Platform;
  std::string Path;
  std::unique_ptr<TInputFile> File;
};

std::unique_ptr<TInputFile> THostPlatform::OpenForReading(std::string_view name) {
  std::string path = PathOf(name);
  std::unique_ptr<TInputFile> file = OpenStdioForReading(path);
  if (file == nullptr) return nullptr;
  Open.insert(path);
  return std::make_unique<TInput>(*this, std::move(path), std::move(file));
}

// A created file that tells the platform when it is closed.
class THostPlatform::TOutput : public TOutputFile {
 public:
  TOutput(THostPlatform& platform, std::string path, std::FILE* stream)
      : Platform(platform), Path(std::move(path)), File(stream) {}
  ~TOutput() override { Close(); }
  bool Write(std::string_view bytes) override { return File.Write(bytes); }
  bool Close() override {
    if (Closed) return false;
    Closed = true;
    Platform.Open.erase(Platform.Open.find(Path));
    return File.Close();
  }

 private:
  THostPlatform& Platform;
  std::string Path;
  TStdioOutputFile File;
  bool Closed = false;
};

// A staged file, written straight through its descriptor, that the platform counts as open until
// it is put in place or withdrawn.
class THostPlatform::TStaged : public TStagedFile {
 public:
  TStaged(THostPlatform& platform, std::string path, int descriptor)
      : Platform(platform), Path(std::move(path)), Descriptor(descriptor) {}
  ~TStaged() override {
    if (Descriptor != -1) Withdraw();
  }

  bool Write(std::string_view bytes) override {
    while (!Failed && !bytes.empty()) {
      const ssize_t written = write(Descriptor, bytes.data(), bytes.size());
      if (written <= 0) Failed = true;
      else bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return !Failed;
  }

  bool Close() override { return !Failed; }

  bool PutInPlace(std::string_view name) override {
    // As Windows renames with nothing replaced: no entry of the name may be there, in any case.
    if (Failed || renameat2(AT_FDCWD, Path.c_str(), AT_FDCWD, Platform.PathOf(name).c_str(), RENAME_NOREPLACE) != 0)
      return false;
    Platform.Forget();
    Release();
    return true;
  }

  bool Withdraw() override {
    const bool deleted = unlink(Path.c_str()) == 0;
    Platform.Forget();
    Release();
    return deleted;
  }

 private:
  void Release() {
    close(Descriptor);
    Descriptor = -1;
    Platform.Open.erase(Platform.Open.find(Path));
  }

  THostPlatform& Platform;
  std::string Path;
  int Descriptor;
  bool Failed = false;
};

int THostPlatform::CreateExclusive(std::string_view name, unsigned mode, std::string& path) {
  path = PathOf(name);
  const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
  if (descriptor != -1) Forget();
  return descriptor;
}

std::unique_ptr<TStagedFile> THostPlatform::CreateStagedFile(std::string_view name) {
  std::string path;
  // Only the owner may write, as only administrators may on Windows.
  const int descriptor = CreateExclusive(name, 0644, path);
  if (descriptor == -1) return nullptr;
  Open.insert(path);
  return std::make_unique<TStaged>(*this, std::move(path), descriptor);
}

std::unique_ptr<TOutputFile> THostPlatform::CreateNewFile(std::string_view name) {
  std::string path;
  const int descriptor = CreateExclusive(name, 0666, path);
  if (descriptor == -1) return nullptr;
  std::FILE* stream = fdopen(descriptor, "wb");
  if (stream == nullptr) {
    close(descriptor);
    return nullptr;
  }
  Open.insert(path);
  return std::make_unique<TOutput>(*this, std::move(path), stream);
}

bool THostPlatform::MoveOver(std::string_view from, std::string_view to) {
  // Windows moves no file that is open, and none over one.
  if (IsOpen(from) || IsOpen(to)) return false;
  const bool moved = std::rename(PathOf(from).c_str(), PathOf(to).c_str()) == 0;
  Forget();
  return moved;
}

void THostPlatform::List(const std::string& path, const std::string& shown, std::vector<std::string>& files) {
  Lister(path, [&](const TListedEntry& entry) {
    const std::string name(entry.Name);
    bool link = false;
    const TFolderIndex::TKind kind = TFolderIndex::KindOf(path, name, entry.Type, link);
    // A link to a folder is not followed: it could lead round in a circle. One to a file counts.
    if (kind == TFolderIndex::TKind::File)
      files.push_back(shown + Utf8Name(name));
    else if (kind == TFolderIndex::TKind::Folder && !link)
      List(path + name + "/", shown + Utf8Name(name) + "/", files);
  });
}

std::vector<std::string> THostPlatform::ListFiles(std::string_view folder) {
  std::vector<std::string> files;
  List(RootOf(folder), "", files);
  std::sort(files.begin(), files.end());
  return files;
}

TChangeAccess THostPlatform::ProbeChange(std::string_view path) {
  const std::string found = PathOf(path);
  struct stat entry;
  if (stat(found.c_str(), &entry) != 0) return errno == ENOENT || errno == ENOTDIR ? TChangeAccess::Missing : TChangeAccess::Refused;
  if (S_ISDIR(entry.st_mode)) return TChangeAccess::Folder;
  if ((entry.st_mode & S_IWUSR) == 0) return TChangeAccess::ReadOnly;
  // Windows shares no file that this platform has open with an open that shares nothing.
  if (Open.count(found) != 0) return TChangeAccess::InUse;
  const int descriptor = open(found.c_str(), O_RDWR | O_CLOEXEC);
  if (descriptor == -1) return TChangeAccess::Refused;
  close(descriptor);
  return TChangeAccess::Granted;
}

void THostPlatform::Pause(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

bool THostPlatform::RemoveFile(std::string_view name) {
  // Windows removes no file that is open.
  if (IsOpen(name)) return false;
  const std::string path = PathOf(name);
  struct stat entry;
  if (lstat(path.c_str(), &entry) != 0) return errno == ENOENT;
  // A file without write permission stands for a read-only one; its mark is shared by its links.
  if (S_ISREG(entry.st_mode) && entry.st_nlink > 1 && (entry.st_mode & S_IWUSR) == 0) return false;
  // unlink, not remove: Windows removes no folder in place of a file. A link goes, not its target.
  const bool removed = unlink(path.c_str()) == 0 || errno == ENOENT;
  Forget();
  return removed;
}

int THostPlatform::AnsiCodePage() { return AnsiNumber; }

std::string THostPlatform::Utf8ToAnsi(std::string_view text) { return CodePages.Utf8ToAnsi(text); }

std::string THostPlatform::AnsiToUtf8(std::string_view text) { return CodePages.AnsiToUtf8(text); }

bool THostPlatform::AnsiToOem(std::string_view text, std::string& oem) { return CodePages.AnsiToOem(text, oem); }
