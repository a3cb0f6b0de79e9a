// A fresh temporary folder for one test, removed with everything in it at the end.
#pragma once

#include <string>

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

 private:
  std::string Folder;
};
