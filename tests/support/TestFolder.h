// A fresh temporary folder for one test, removed with everything in it at the end.
#pragma once

#include <string>
#include <vector>

class TTestFolder {
 public:
  TTestFolder();
  ~TTestFolder();
  TTestFolder(const TTestFolder&) = delete;
  TTestFolder& operator=(const TTestFolder&) = delete;

  const std::string& Path() const { return Folder; }
  // Writes the file, and the folders of its path that are missing.
  void Write(const std::string& name, const std::string& bytes) const;
  // The file's bytes; fails the test when it can't be read.
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;
  void MakeFolder(const std::string& name) const;
  // Writes an empty file, the last of parts, in the folders of the parts before it, which it
  // makes where they are missing, each relative to the one before: its path may be longer than
  // the system takes in one name.
  void WriteDeep(const std::vector<std::string>& parts) const;

 private:
  std::string Folder;
};
