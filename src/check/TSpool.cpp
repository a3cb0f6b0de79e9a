/*
 * Gathers bytes in a string until a write would pass MemoryLimit, then moves them to a temporary
 * file that takes all later writes. A failed Write sticks: later calls to Write, Close and CopyTo
 * return false.
 */
#include "TSpool.h"

TSpool::~TSpool() {
  if (File != nullptr) std::fclose(File);
}

bool TSpool::Write(std::string_view bytes) {
  if (Failed) return false;
  if (File == nullptr && Memory.size() + bytes.size() <= MemoryLimit) {
    Memory.append(bytes);
    return true;
  }
  if (File == nullptr) {
    File = std::tmpfile();
    // setvbuf must come before the stream's first write.
    Failed = File == nullptr || std::setvbuf(File, nullptr, _IOFBF, 1 << 20) != 0 ||
             std::fwrite(Memory.data(), 1, Memory.size(), File) != Memory.size();
    Memory = std::string();
  }
  Failed = Failed || std::fwrite(bytes.data(), 1, bytes.size(), File) != bytes.size();
  return !Failed;
}

bool TSpool::CopyTo(std::FILE* out) {
  if (Failed) return false;
  if (File == nullptr) return std::fwrite(Memory.data(), 1, Memory.size(), out) == Memory.size() && std::fflush(out) == 0;
  if (std::fflush(File) != 0 || std::fseek(File, 0, SEEK_SET) != 0) return false;
  char buffer[1 << 16];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, File)) > 0)
    if (std::fwrite(buffer, 1, got, out) != got) return false;
  // fread returns 0 both at the end and on an error; ferror tells them apart.
  return !std::ferror(File) && std::fflush(out) == 0;
}
