/*
 * Makes a uniquely named folder in the system's temporary directory, resolves names against it and
 * deletes the tree on destruction.
 */
#include "TestFolder.h"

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

TTestFolder::~TTestFolder() {
  std::error_code ignored;
  // The error_code form reports a failed removal without throwing from the destructor.
  fs::remove_all(Folder, ignored);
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
