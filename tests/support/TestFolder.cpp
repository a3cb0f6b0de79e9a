#include "TestFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

TTestFolder::TTestFolder() {
  std::string pattern = (fs::temp_directory_path() / "installer-test-XXXXXX").string();
  // mkdtemp replaces the Xs in place, so pattern then holds the real path.
  Folder = mkdtemp(pattern.data()) == nullptr ? "" : pattern;
  EXPECT_FALSE(Folder.empty());
}

namespace {

// Removes what the folder at path holds, and it, however deep: down one folder at a time and back
// up through "..", with two descriptors open at most, since its paths may be too long to name.
void RemoveDeep(const std::string& path) {
  int folder = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  std::vector<std::string> names;  // of the folders entered
  while (folder != -1) {
    std::string inner;
    if (DIR* listing = fdopendir(dup(folder))) {
      rewinddir(listing);
      while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        struct stat status;
        if (name == "." || name == ".." || fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISDIR(status.st_mode)) unlinkat(folder, name.c_str(), 0);
        else if (inner.empty()) inner = name;
      }
      closedir(listing);
    }
    const int next = !inner.empty() ? openat(folder, inner.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
                     : !names.empty() ? openat(folder, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                                      : -1;
    close(folder);
    folder = next;
    if (folder == -1) break;
    if (!inner.empty()) {
      names.push_back(inner);
    } else {
      unlinkat(folder, names.back().c_str(), AT_REMOVEDIR);
      names.pop_back();
    }
  }
  rmdir(path.c_str());
}

}  // namespace

TTestFolder::~TTestFolder() {
  std::error_code ignored;
  fs::remove_all(Folder, ignored);
  if (fs::exists(Folder, ignored)) RemoveDeep(Folder);
}

void TTestFolder::WriteDeep(const std::vector<std::string>& parts) const {
  int folder = open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (std::size_t i = 0; i + 1 < parts.size() && folder != -1; ++i) {
    mkdirat(folder, parts[i].c_str(), 0755);
    const int inner = openat(folder, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    close(folder);
    folder = inner;
  }
  ASSERT_NE(folder, -1) << "the folders of " << parts.back() << " can't be made";
  const int file = openat(folder, parts.back().c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  EXPECT_NE(file, -1) << parts.back() << " can't be made";
  if (file != -1) close(file);
  close(folder);
}

void TTestFolder::Write(const std::string& name, const std::string& bytes) const {
  const fs::path path = fs::path(Folder) / name;
  // For data/hud.dat this creates data, which ofstream wouldn't do.
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string TTestFolder::Read(const std::string& name) const {
  std::ifstream file(fs::path(Folder) / name, std::ios::binary);
  EXPECT_TRUE(file) << name << " can't be read";
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool TTestFolder::Exists(const std::string& name) const { return fs::exists(fs::path(Folder) / name); }

void TTestFolder::MakeFolder(const std::string& name) const { fs::create_directories(fs::path(Folder) / name); }
