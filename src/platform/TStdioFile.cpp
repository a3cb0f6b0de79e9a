/*
 * Wraps C streams, each owned and closed by its object, and turns short counts and stream errors
 * into false.
 */
#include "TStdioFile.h"

TStdioInputFile::~TStdioInputFile() { std::fclose(File); }

bool TStdioInputFile::Read(char* buffer, std::size_t size, std::size_t& got) {
  got = std::fread(buffer, 1, size, File);
  // A short count may just be the end: 100 bytes left of 4096 asked for gives got 100 and true.
  return got == size || !std::ferror(File);
}

bool TStdioInputFile::Rewind() { return std::fseek(File, 0, SEEK_SET) == 0; }

TStdioOutputFile::~TStdioOutputFile() {
  if (File != nullptr) std::fclose(File);
}

bool TStdioOutputFile::Write(std::string_view bytes) {
  if (File == nullptr || Failed) return false;
  Failed = std::fwrite(bytes.data(), 1, bytes.size(), File) != bytes.size();
  return !Failed;
}

bool TStdioOutputFile::Close() {
  if (File == nullptr) return false;
  const bool stored = !Failed && std::fflush(File) == 0;
  // Closes even after a failed write or flush, so the stream can't leak; the null then stops the
  // destructor closing it twice.
  const bool closed = std::fclose(File) == 0;
  File = nullptr;
  return stored && closed;
}

std::unique_ptr<TInputFile> OpenStdioForReading(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return nullptr;
  return std::make_unique<TStdioInputFile>(file);
}
