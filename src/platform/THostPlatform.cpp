#include "THostPlatform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <thread>

#include "FileNameCase.h"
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
  // The "<=" gives an empty last part to a name that ends in a separator: "a/b/" becomes "a", "b"
  // and "". An empty name still yields one part, which FindFile needs for parts.back().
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

// Leaves out arguments[0], the program's own name; count must be at least 1.
std::vector<std::string> ProgramArguments(int count, char** arguments) {
  return std::vector<std::string>(arguments + 1, arguments + count);
}

THostPlatform::THostPlatform(std::string folder, int ansiCodePage, int oemCodePage)
    : Folder(std::move(folder)),
      CodePages(ansiCodePage, oemCodePage),
      AnsiNumber(ansiCodePage),
      Lister([this](int descriptor, const TFolderEntries& each) { ListFolder(descriptor, each); }) {}

void THostPlatform::ListFolder(int folder, const TFolderEntries& each) { ::ListFolder(folder, each); }

int THostPlatform::Reach(const TWalk& walk, std::size_t at) {
  // Up from where the cursor is to the nearest folder of at's path, then down the rest of it.
  std::vector<std::size_t> down;
  for (std::size_t t = at;;) {
    for (; walk[t].Depth > Cursor.Depth(); t = walk[t].From) down.push_back(t);
    while (Cursor.Depth() > walk[t].Depth) Cursor.Up();
    if (Cursor.Id() == walk[t].Id) break;
    if (walk[t].Depth == 0) return -1;
    down.push_back(t);
    t = walk[t].From;
  }
  for (auto step = down.rbegin(); step != down.rend(); ++step)
    if (!Cursor.Down(walk[*step].Name, walk[*step].Id, walk[*step].Link)) return -1;
  return Cursor.Descriptor();
}

const TFolderIndex& THostPlatform::IndexOf(const TWalk& walk, std::size_t at) {
  if (const auto found = Indexes.find(walk[at].Id); found != Indexes.end()) return found->second;
  const int descriptor = Reach(walk, at);
  if (descriptor == -1) return Indexes.try_emplace(walk[at].Id).first->second;
  return Indexes.try_emplace(walk[at].Id, descriptor, Lister, CodePages).first->second;
}

std::string THostPlatform::PathIn(const TWalk& walk, std::size_t at, bool utf8) const {
  std::vector<std::string_view> names;
  for (; walk[at].Depth != 0; at = walk[at].From) names.push_back(walk[at].Name);
  std::string path;
  for (auto name = names.rbegin(); name != names.rend(); ++name) {
    const std::string own(*name);
    path += (utf8 ? Utf8Name(own) : AnsiName(own)) + "/";
  }
  return path;
}

THostPlatform::TLookup THostPlatform::Look(const std::string& root, const std::vector<std::string_view>& parts,
                                           TFolderIndex::TKind first, TFolderIndex::TKind last) {
  using TKind = TFolderIndex::TKind;
  // Linux follows at most 40 links in one name (ELOOP after them): a name through more of them
  // than that goes round, as through a link that leads round in a circle.
  constexpr std::size_t MaxLinks = 40;
  TLookup look;
  if (!Cursor.Start(root)) return look;
  look.Walk.push_back({Cursor.RootIdentity(), {}, 0, 0, 0, false});
  look.View = {0};
  for (; look.Walked + 1 < parts.size(); ++look.Walked) {
    const std::string key = TFolderIndex::KeyOfPart(parts[look.Walked], CodePages);
    std::vector<std::size_t> inner;  // in the walk, each folder once
    for (const std::size_t at : look.View) {
      const TFolderIndex& index = IndexOf(look.Walk, at);
      const auto [from, to] = index.Find(key, TKind::Folder, TKind::Other);
      for (std::size_t i = from; i < to; ++i) {
        const TFolderIndex::TEntry entry = index.EntryAt(i);
        const std::size_t links = look.Walk[at].Links + entry.Link;
        if (entry.Loops || (entry.Kind == TKind::Folder && links > MaxLinks)) look.Loops = true;
        if (entry.Kind != TKind::Folder || links > MaxLinks) continue;
        const auto same = std::find_if(inner.begin(), inner.end(),
                                       [&](std::size_t reached) { return look.Walk[reached].Id == entry.Folder; });
        const TReached reached{entry.Folder, entry.Name, at, look.Walk[at].Depth + 1, links, entry.Link};
        if (same == inner.end()) {
          look.Walk.push_back(reached);
          inner.push_back(look.Walk.size() - 1);
        } else if (links < look.Walk[*same].Links) {
          look.Walk[*same] = reached;  // the fewest links: as long as the name may still follow some
        }
      }
    }
    if (inner.empty()) return look;
    look.View = std::move(inner);
  }
  if (look.Walked + 1 != parts.size()) return look;
  const std::string key = TFolderIndex::KeyOfPart(parts.back(), CodePages);
  for (const std::size_t at : look.View) {
    const TFolderIndex& index = IndexOf(look.Walk, at);
    const auto [from, to] = index.Find(key);
    for (std::size_t i = from; i < to; ++i) {
      const TFolderIndex::TEntry entry = index.EntryAt(i);
      if (entry.Loops || (entry.Link && look.Walk[at].Links + 1 > MaxLinks)) {
        look.Loops = true;
        continue;
      }
      if (entry.Kind < first || entry.Kind > last) continue;
      look.Folder = at;
      look.Entry = entry;
      look.Found = true;
      return look;
    }
  }
  return look;
}

void THostPlatform::Forget() {
  Indexes.clear();
  Roots.clear();
  Cursor.Stop();
}

std::string THostPlatform::PathOf(std::string_view name) {
  // As on Windows, "\\" and "/" both stand between folders, ".." takes the part before it away,
  // and each part names the entry it matches without regard to case: the one of its very name
  // when there is one.
  const bool absolute = !name.empty() && (name.front() == '/' || name.front() == '\\');
  std::vector<std::string_view> parts;
  std::string root = absolute ? "/" : Folder.empty() ? "" : Folder + "/";
  for (const std::string_view part : PartsOf(name)) {
    if (part.empty() || part == ".") continue;
    if (part != "..")
      parts.push_back(part);
    else if (!parts.empty())
      parts.pop_back();
    else if (!absolute)
      root += "../";  // above the folder that names start in: its path says where
  }
  const auto spelt = [&parts](std::string path, std::size_t from) {
    for (std::size_t i = from; i < parts.size(); ++i) path += std::string(parts[i]) + "/";
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    return path.empty() ? "." : path;
  };
  struct stat entry;
  const std::string exact = spelt(root, 0);
  if (lstat(exact.c_str(), &entry) == 0) return exact;
  const TLookup look = Look(root, parts, TFolderIndex::TKind::File, TFolderIndex::TKind::Other);
  const auto real = [&](std::size_t at) {
    std::string path = root;
    std::vector<std::string_view> names;
    for (; look.Walk[at].Depth != 0; at = look.Walk[at].From) names.push_back(look.Walk[at].Name);
    for (auto part = names.rbegin(); part != names.rend(); ++part) path += std::string(*part) + "/";
    return path;
  };
  if (look.Found) return real(look.Folder) + std::string(look.Entry.Name);
  if (look.View.empty()) return exact;
  return spelt(real(look.View.front()), look.Walked);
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
  // With an item size of 1 the result counts bytes, so a partial write returns false.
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
  // stat follows links: a link to a file exists, a broken one does not. Whatever is no folder
  // counts, a device included.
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

// Remembers the resolved path, so that repeated lookups in one folder don't search for it again.
// The reference is good until Forget.
const std::string& THostPlatform::RootOf(std::string_view folder) {
  auto at = Roots.find(std::string(folder));
  if (at == Roots.end()) at = Roots.emplace(std::string(folder), PathOf(folder) + "/").first;
  return at->second;
}

std::string THostPlatform::FindFile(std::string_view folder, std::string_view name) {
  // The folders of each path Windows takes for one are walked together, so that no name costs
  // more than a lookup for each of its parts, however many folders differ from its own only in case.
  const TLookup look = Look(RootOf(folder), PartsOf(name), TFolderIndex::TKind::File, TFolderIndex::TKind::File);
  if (!look.Found) return "";
  return PathIn(look.Walk, look.Folder, false) + AnsiName(std::string(look.Entry.Name));
}

bool THostPlatform::GoesRoundThroughLinks(std::string_view folder, std::string_view name) {
  const TLookup look = Look(RootOf(folder), PartsOf(name), TFolderIndex::TKind::File, TFolderIndex::TKind::File);
  return !look.Found && look.Loops;
}

std::vector<std::vector<std::string>> THostPlatform::FindCaseClashes(std::string_view folder) {
  // Depth first through the folders that Windows takes for one (whose names differ only in
  // case): the files of one key clash, and the folders of one key are one folder to look in. A
  // folder that is a link is not entered: it could lead round in a circle; nor is one entered
  // twice. Each folder is read in passing, with its files kept as the hashes of their keys alone,
  // and read again for the names of those whose hashes meet: however many files a folder holds,
  // the search keeps little more than a number for each.
  std::vector<std::vector<std::string>> groups;
  if (!Cursor.Start(RootOf(folder))) return groups;
  TWalk walk{{Cursor.RootIdentity(), {}, 0, 0, 0, false}};
  std::deque<std::string> names;  // of the folders entered, which walk holds
  std::set<TFolderId> entered{walk.front().Id};
  std::vector<std::vector<std::size_t>> pending{{0}};
  using TEach = std::function<void(const TFolderIndex::TEntry& entry, std::string_view name, std::size_t at)>;
  const auto read = [&](const std::vector<std::size_t>& view, const TEach& each) {
    for (const std::size_t at : view)
      if (const int descriptor = Reach(walk, at); descriptor != -1)
        Lister(descriptor, [&](const TListedEntry& listed) {
          each(TFolderIndex::Examine(descriptor, listed.Name, listed.Type), listed.Name, at);
        });
  };
  const std::hash<std::string> hash;
  while (!pending.empty()) {
    const std::vector<std::size_t> view = std::move(pending.back());
    pending.pop_back();
    struct TInner {
      std::string Key, Name;
      std::size_t From;  // in walk
      TFolderId Id;
    };
    std::vector<std::size_t> hashes;
    std::vector<TInner> inner;
    read(view, [&](const TFolderIndex::TEntry& entry, std::string_view name, std::size_t at) {
      if (entry.Kind == TFolderIndex::TKind::File)
        hashes.push_back(hash(TFolderIndex::KeyOfName(name, CodePages)));
      else if (entry.Kind == TFolderIndex::TKind::Folder && !entry.Link)
        inner.push_back({TFolderIndex::KeyOfName(name, CodePages), std::string(name), at, entry.Folder});
    });
    std::sort(hashes.begin(), hashes.end());
    std::vector<std::size_t> met;  // the hashes of several files
    for (std::size_t i = 1; i < hashes.size(); ++i)
      if (hashes[i] == hashes[i - 1] && (met.empty() || met.back() != hashes[i])) met.push_back(hashes[i]);
    std::vector<std::size_t>().swap(hashes);
    if (!met.empty()) {
      // The files of the hashes met, as ListFiles gives them: those of one key clash.
      std::vector<std::pair<std::size_t, std::string>> files;  // the hash of the key, the path
      read(view, [&](const TFolderIndex::TEntry& entry, std::string_view name, std::size_t at) {
        if (entry.Kind != TFolderIndex::TKind::File) return;
        const std::size_t hashed = hash(TFolderIndex::KeyOfName(name, CodePages));
        if (std::binary_search(met.begin(), met.end(), hashed))
          files.emplace_back(hashed, PathIn(walk, at, true) + Utf8Name(std::string(name)));
      });
      std::sort(files.begin(), files.end());
      const auto key = [](const std::string& path) { return FileNameKey(path.substr(path.rfind('/') + 1)); };
      for (std::size_t start = 0, end; start < files.size(); start = end) {
        for (end = start + 1; end < files.size() && files[end].first == files[start].first;) ++end;
        std::vector<std::pair<std::string, std::string>> same;  // the key, the path: of one hash
        for (std::size_t i = start; i < end; ++i) same.emplace_back(key(files[i].second), std::move(files[i].second));
        std::sort(same.begin(), same.end());
        for (std::size_t first = 0, last; first < same.size(); first = last) {
          for (last = first + 1; last < same.size() && same[last].first == same[first].first;) ++last;
          if (last - first < 2) continue;
          std::vector<std::string>& group = groups.emplace_back();
          for (std::size_t i = first; i < last; ++i) group.push_back(std::move(same[i].second));
        }
      }
    }
    std::stable_sort(inner.begin(), inner.end(), [](const TInner& a, const TInner& b) { return a.Key < b.Key; });
    for (std::size_t start = 0, end; start < inner.size(); start = end) {
      std::vector<std::size_t> same;  // in walk
      for (end = start; end < inner.size() && inner[end].Key == inner[start].Key; ++end) {
        if (!entered.insert(inner[end].Id).second) continue;
        names.push_back(std::move(inner[end].Name));
        walk.push_back({inner[end].Id, names.back(), inner[end].From, walk[inner[end].From].Depth + 1, 0, false});
        same.push_back(walk.size() - 1);
      }
      if (!same.empty()) pending.push_back(std::move(same));
    }
  }
  std::sort(groups.begin(), groups.end());
  return groups;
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
  // Device and inode together identify a file, so hard links and symbolic links to one file are
  // the same. If either name can't be resolved, the answer is false.
  return stat(PathOf(one).c_str(), &first) == 0 && stat(PathOf(other).c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// A file opened for reading that the platform counts as open until it is destroyed.
class THostPlatform::TInput : public TInputFile {
 public:
  TInput(THostPlatform& platform, std::string path, std::unique_ptr<TInputFile> file)
      : Platform(platform), Path(std::move(path)), File(std::move(file)) {}
  // Erasing by iterator takes out a single entry, where erasing by value would take every equal
  // one. The platform must outlive the file.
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
  // Counted once the file has really been opened, so a failure leaves nothing behind in Open. The
  // path is copied here because the next line moves it away.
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

bool THostPlatform::Move(std::string_view from, std::string_view to, bool replacing) {
  // Windows moves no file that is open, and none over one.
  if (IsOpen(from) || IsOpen(to)) return false;
  const bool moved = renameat2(AT_FDCWD, PathOf(from).c_str(), AT_FDCWD, PathOf(to).c_str(),
                               replacing ? 0 : RENAME_NOREPLACE) == 0;
  Forget();
  return moved;
}

std::vector<std::string> THostPlatform::ListFiles(std::string_view folder) {
  // Depth first, each folder read as it is listed and never kept: a link to a folder is not
  // followed, since it could lead round in a circle; one to a file counts.
  std::vector<std::string> files;
  if (!Cursor.Start(RootOf(folder))) return files;
  std::deque<std::string> names;  // of the folders reached, which walk holds
  TWalk walk{{Cursor.RootIdentity(), {}, 0, 0, 0, false}};
  std::set<TFolderId> entered{walk.front().Id};
  std::vector<std::size_t> pending{0};
  while (!pending.empty()) {
    const std::size_t at = pending.back();
    pending.pop_back();
    const int descriptor = Reach(walk, at);
    if (descriptor == -1) continue;
    const std::string shown = PathIn(walk, at, true);
    Lister(descriptor, [&](const TListedEntry& listed) {
      const TFolderIndex::TEntry entry = TFolderIndex::Examine(descriptor, listed.Name, listed.Type);
      if (entry.Kind == TFolderIndex::TKind::File) {
        files.push_back(shown + Utf8Name(std::string(listed.Name)));
      } else if (entry.Kind == TFolderIndex::TKind::Folder && !entry.Link && entered.insert(entry.Folder).second) {
        names.emplace_back(listed.Name);
        walk.push_back({entry.Folder, names.back(), at, walk[at].Depth + 1, 0, false});
        pending.push_back(walk.size() - 1);
      }
    });
  }
  std::sort(files.begin(), files.end());
  return files;
}

TChangeAccess THostPlatform::ProbeChange(std::string_view path) {
  const std::string found = PathOf(path);
  struct stat entry;
  // ENOTDIR means that a part before the last is no folder, so nothing can exist under that name.
  if (stat(found.c_str(), &entry) != 0) return errno == ENOENT || errno == ENOTDIR ? TChangeAccess::Missing : TChangeAccess::Refused;
  if (S_ISDIR(entry.st_mode)) return TChangeAccess::Folder;
  // The permission bit is tested by itself because a superuser's open succeeds on a read-only file
  // too.
  if ((entry.st_mode & S_IWUSR) == 0) return TChangeAccess::ReadOnly;
  // Windows shares no file that this platform has open with an open that shares nothing.
  if (Open.count(found) != 0) return TChangeAccess::InUse;
  // Without O_CREAT and O_TRUNC the probe neither creates the file nor changes its content.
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
