// Files through the C library's streams, in binary mode: the same on every system.
#pragma once

#include <cstdio>
#include <string>

#include "TPlatform.h"

class TStdioInputFile : public TInputFile {
 public:
  explicit TStdioInputFile(std::FILE* file) : File(file) {}
  ~TStdioInputFile() override;
  bool Read(char* buffer, std::size_t size, std::size_t& got) override;
  bool Rewind() override;
  // The stream, which the file closes.
  std::FILE* Stream() const { return File; }

 private:
  std::FILE* File;
};

class TStdioOutputFile : public TOutputFile {
 public:
  explicit TStdioOutputFile(std::FILE* file) : File(file) {}
  ~TStdioOutputFile() override;
  bool Write(std::string_view bytes) override;
  bool Close() override;

 private:
  std::FILE* File;
  bool Failed = false;
};

std::unique_ptr<TInputFile> OpenStdioForReading(const std::string& path);
