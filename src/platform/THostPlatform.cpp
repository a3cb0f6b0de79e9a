#include "THostPlatform.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "TFolderIndex.h"
#include "TStdioFile.h"
#include "Utf8.h"

namespace {

// Replaces each %NAME% of text that environment holds.
std::string Expand(std::string_view text, const std::map<std::string, std::string>& environment) {
  std::string expanded;
  while (!text.empty()) {
    const std::size_t open = text.find('%');
    const std::size_t close = open == text.npos ? text.npos : text.find('%', open + 1);
    const auto value = close == text.npos ? environment.end()
                                          : environment.find(std::string(text.substr(open + 1, close - open - 1)));
    if (value == environment.end()) {
      // Windows leaves an unknown %NAME% as it stands.
      const std::size_t keep = close == text.npos ? text.size() : close + 1;
      expanded += text.substr(0, keep);
      text.remove_prefix(keep);
      continue;
    }
    expanded += text.substr(0, open);
    expanded += value->second;
    text.remove_prefix(close + 1);
  }
  return expanded;
}

class THostRegistry : public TRegistry {
 public:
  THostRegistry(const std::map<std::string, THostPlatform::TKey>& keys,
                const std::map<std::string, std::string>& environment)
      : Keys(keys), Environment(environment) {}

  bool OpenKey(std::string_view path) override {
    if (!path.empty() && path.front() == '\\') path.remove_prefix(1);
    const auto key = Keys.find(std::string(path));
    Open = key == Keys.end() ? nullptr : &key->second;
    return Open != nullptr;
  }

  TRegistryValue ReadValue(std::string_view name) override {
    if (Open == nullptr) return {};
    const auto value = Open->find(std::string(name));
    if (value == Open->end()) return {};
    TRegistryValue read = value->second;
    if (read.Type == TValueType::ExpandString) read.Text = Expand(read.Text, Environment);
    return read;
  }

 private:
  const std::map<std::string, THostPlatform::TKey>& Keys;
  const std::map<std::string, std::string>& Environment;
  const THostPlatform::TKey* Open = nullptr;
};

const char* KindName(TBoxKind kind) {
  switch (kind) {
    case TBoxKind::Error: return "error";
    case TBoxKind::Warning: return "warning";
    case TBoxKind::Information: return "information";
  }
  return "";
}

// The names in the folder at path, "." and ".." left out; none when it can't be read.
std::vector<std::string> Entries(const std::string& path) {
  std::vector<std::string> names;
  DIR* listing = opendir(path.c_str());
  if (listing == nullptr) return names;
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(listing);
  return names;
}

}  // namespace

// A host program looks for its libraries in the system's folders only.
void RestrictLibrarySearch() {}

std::vector<std::string> ProgramArguments(int count, char** arguments) {
  return std::vector<std::string>(arguments + 1, arguments + count);
}

THostPlatform::THostPlatform(std::string folder, int ansiCodePage, int oemCodePage)
    : Folder(std::move(folder)), CodePages(ansiCodePage, oemCodePage) {}

std::string THostPlatform::PathOf(std::string_view name) const {
  // As on Windows, "\\" and "/" both stand between folders, and each part names the entry it
  // matches without regard to case: the one of its very name when there is one.
  const bool absolute = !name.empty() && (name.front() == '/' || name.front() == '\\');
  std::string path = absolute ? "/" : Folder.empty() ? "" : Folder + "/";
  for (std::size_t start = 0; start <= name.size();) {
    std::size_t end = name.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = name.size();
    const std::string part(name.substr(start, end - start));
    start = end + 1;
    if (part.empty()) continue;
    struct stat entry;
    std::string found = part;
    if (part != "." && part != ".." && lstat((path + part).c_str(), &entry) != 0) {
      for (const std::string& other : Entries(path.empty() ? "." : path))
        if (TFolderIndex::Matches(part, other, CodePages)) {
          found = other;
          break;
        }
    }
    path += found + "/";
  }
  if (path.size() > 1) path.pop_back();
  return path.empty() ? "." : path;
}

bool THostPlatform::Refused(std::string_view name, std::string_view operation) {
  if (Open.count(PathOf(name)) == 0) return false;
  Log.push_back("refused " + std::string(operation) + " " + std::string(name) + ": it is open");
  return true;
}

void THostPlatform::ShowBox(TBoxKind kind, std::string_view text, std::string_view caption) {
  Log.push_back(std::string("box ") + KindName(kind) + " " + std::string(caption) + ": " + std::string(text));
}

bool THostPlatform::OpenWithShell(std::string_view file) {
  Log.push_back("launch " + std::string(file));
  return true;
}

void THostPlatform::Print(std::string_view text) { Log.push_back("print " + std::string(text)); }

void THostPlatform::FlushOutput() { Log.push_back("flush"); }

bool THostPlatform::WriteText(std::FILE* stream, std::string_view text) {
  return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}

bool THostPlatform::OwnsConsole() { return false; }

std::string THostPlatform::EnvironmentValue(std::string_view name) {
  const auto value = Environment.find(std::string(name));
  return value == Environment.end() ? "" : value->second;
}

std::unique_ptr<TRegistry> THostPlatform::CreateRegistry() { return std::make_unique<THostRegistry>(Registry, Environment); }

bool THostPlatform::FileExists(std::string_view name) {
  struct stat entry;
  return stat(PathOf(name).c_str(), &entry) == 0 && !S_ISDIR(entry.st_mode);
}

bool THostPlatform::FolderExists(std::string_view name) {
  struct stat entry;
  return stat(PathOf(name).c_str(), &entry) == 0 && S_ISDIR(entry.st_mode);
}

std::string THostPlatform::AnsiName(const std::string& name) {
  // File names here are UTF-8, as a rule; one that is not is taken as ANSI bytes.
  return !IsAscii(name) && IsUtf8(name) ? CodePages.Utf8ToAnsi(name) : name;
}

const TFolderIndex& THostPlatform::IndexOf(const std::string& path) {
  auto at = Indexes.find(path);
  if (at == Indexes.end()) at = Indexes.try_emplace(path, path, CodePages).first;
  return at->second;
}

const std::string& THostPlatform::RootOf(std::string_view folder) {
  auto at = Roots.find(std::string(folder));
  if (at == Roots.end()) at = Roots.emplace(std::string(folder), PathOf(folder) + "/").first;
  return at->second;
}

std::vector<std::string> THostPlatform::FindFiles(std::string_view folder, std::string_view name) {
  struct TFound {
    std::string Path;  // as the file system names it, with "/" after each part
    std::string Ansi;
  };
  std::vector<TFound> found = {{"", ""}};
  const std::string& root = RootOf(folder);
  for (std::size_t start = 0; start <= name.size();) {
    std::size_t end = name.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = name.size();
    const bool last = end == name.size();
    const std::string separator = last ? "" : "/";
    std::vector<TFound> next;
    for (const TFound& at : found)
      for (const TFolderIndex::TEntry& entry : IndexOf(root + at.Path).Find(name.substr(start, end - start)))
        if (entry.Folder != last) {
          const std::string entryName(entry.Name);
          next.push_back({at.Path + entryName + separator, at.Ansi + AnsiName(entryName) + separator});
        }
    found = std::move(next);
    start = end + 1;
  }
  std::vector<std::string> files;
  for (const TFound& file : found) files.push_back(file.Ansi);
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::vector<std::string>> THostPlatform::FindCaseClashes(std::string_view folder) {
  std::vector<std::vector<std::string>> groups;
  CollectClashes({{RootOf(folder), ""}}, groups);
  std::sort(groups.begin(), groups.end());
  return groups;
}

// Adds to groups the clashes below folders, all of which Windows takes for one folder: each
// entry of any of them clashes with the entries of the same key in all of them. A folder is
// a path of the file system, ending with "/", and its ANSI name as the groups give it.
void THostPlatform::CollectClashes(const std::vector<std::pair<std::string, std::string>>& folders,
                                   std::vector<std::vector<std::string>>& groups) {
  struct TMember {
    const TFolderIndex* Index;
    std::size_t At;
    std::size_t In;  // in folders
    std::string_view Key() const { return Index->KeyAt(At); }
  };
  std::vector<TMember> members;
  for (std::size_t in = 0; in < folders.size(); ++in) {
    const TFolderIndex& index = IndexOf(folders[in].first);
    for (std::size_t i = 0; i < index.Size(); ++i) members.push_back({&index, i, in});
  }
  // One folder's entries are in the order of their keys already.
  if (folders.size() > 1)
    std::stable_sort(members.begin(), members.end(), [](const TMember& a, const TMember& b) { return a.Key() < b.Key(); });
  for (std::size_t start = 0, end; start < members.size(); start = end) {
    for (end = start + 1; end < members.size() && members[end].Key() == members[start].Key();) ++end;
    if (end - start == 1 && !members[start].Index->EntryAt(members[start].At).Folder) continue;
    std::vector<std::string> files;
    std::vector<std::pair<std::string, std::string>> inner;
    for (std::size_t i = start; i < end; ++i) {
      const TFolderIndex::TEntry entry = members[i].Index->EntryAt(members[i].At);
      const std::string name(entry.Name);
      const auto& [path, ansi] = folders[members[i].In];
      // A folder that is a link is not entered: it could lead round in a circle.
      if (!entry.Folder)
        files.push_back(ansi + AnsiName(name));
      else if (!entry.Link)
        inner.push_back({path + name + "/", ansi + AnsiName(name) + "/"});
    }
    if (files.size() > 1) {
      std::sort(files.begin(), files.end());
      groups.push_back(std::move(files));
    }
    if (!inner.empty()) CollectClashes(inner, groups);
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
  TOutput(THostPlatform& platform, std::string name, std::string path, std::FILE* stream)
      : Platform(platform), Name(std::move(name)), Path(std::move(path)), File(stream) {}
  ~TOutput() override { Close(); }
  bool Write(std::string_view bytes) override { return File.Write(bytes); }
  bool Close() override {
    if (Closed) return false;
    Closed = true;
    Platform.Open.erase(Platform.Open.find(Path));
    Platform.Log.push_back("close " + Name);
    return File.Close();
  }

 private:
  THostPlatform& Platform;
  std::string Name, Path;
  TStdioOutputFile File;
  bool Closed = false;
};

std::unique_ptr<TOutputFile> THostPlatform::CreateProtectedFile(std::string_view name) {
  // Only the owner may write, as only administrators may on Windows.
  return Create(name, 0644);
}

std::unique_ptr<TOutputFile> THostPlatform::CreateNewFile(std::string_view name) { return Create(name, 0666); }

std::unique_ptr<TOutputFile> THostPlatform::Create(std::string_view name, mode_t mode) {
  Log.push_back("create " + std::string(name));
  std::string path = PathOf(name);
  const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (descriptor == -1) return nullptr;
  std::FILE* stream = fdopen(descriptor, "wb");
  if (stream == nullptr) {
    close(descriptor);
    return nullptr;
  }
  Open.insert(path);
  return std::make_unique<TOutput>(*this, std::string(name), std::move(path), stream);
}

bool THostPlatform::MoveOver(std::string_view from, std::string_view to) {
  Log.push_back("move " + std::string(from) + " " + std::string(to));
  // Windows moves no file that is open, and none over one.
  if (Refused(from, "move") || Refused(to, "move over")) return false;
  return std::rename(PathOf(from).c_str(), PathOf(to).c_str()) == 0;
}

void THostPlatform::List(const std::string& path, const std::string& prefix, std::vector<std::string>& files) {
  DIR* listing = opendir(path.c_str());
  if (listing == nullptr) return;
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string inside = path + "/" + name;
    unsigned char type = entry->d_type;
    struct stat status;
    if (type == DT_UNKNOWN) type = lstat(inside.c_str(), &status) != 0 ? DT_UNKNOWN : S_ISDIR(status.st_mode) ? DT_DIR : DT_LNK;
    // A link to a folder is not followed: it could lead round in a circle. One to a file counts.
    if (type == DT_DIR)
      List(inside, prefix + AnsiName(name) + "/", files);
    else if (type == DT_REG || (type != DT_UNKNOWN && stat(inside.c_str(), &status) == 0 && S_ISREG(status.st_mode)))
      files.push_back(prefix + AnsiName(name));
  }
  closedir(listing);
}

std::vector<std::string> THostPlatform::ListFiles(std::string_view folder) {
  std::vector<std::string> files;
  List(PathOf(folder), "", files);
  std::sort(files.begin(), files.end());
  return files;
}

bool THostPlatform::RemoveFile(std::string_view name) {
  Log.push_back("remove " + std::string(name));
  if (Refused(name, "remove")) return false;
  const std::string path = PathOf(name);
  struct stat entry;
  if (lstat(path.c_str(), &entry) != 0) return errno == ENOENT;
  // A file without write permission stands for a read-only one; its mark is shared by its links.
  if (S_ISREG(entry.st_mode) && entry.st_nlink > 1 && (entry.st_mode & S_IWUSR) == 0) return false;
  // unlink, not remove: Windows removes no folder in place of a file. A link goes, not its target.
  return unlink(path.c_str()) == 0 || errno == ENOENT;
}

std::string THostPlatform::Utf8ToAnsi(std::string_view text) { return CodePages.Utf8ToAnsi(text); }

std::string THostPlatform::AnsiToUtf8(std::string_view text) { return CodePages.AnsiToUtf8(text); }

bool THostPlatform::AnsiToOem(std::string_view text, std::string& oem) { return CodePages.AnsiToOem(text, oem); }
