// Files held in memory: a script that the checker makes, and the tests' and the fuzzer's files.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

#include "TPlatform.h"

// Gives at most piece bytes a read, as a file may.
class TStringInputFile : public TInputFile {
 public:
  explicit TStringInputFile(std::string bytes, std::size_t piece = std::string::npos)
      : Bytes(std::move(bytes)), Piece(piece) {}
  bool Read(char* buffer, std::size_t size, std::size_t& got) override {
    got = std::min({size, Piece, Bytes.size() - Position});
    if (got != 0) std::memcpy(buffer, Bytes.data() + Position, got);
    Position += got;
    return true;
  }
  bool Rewind() override {
    Position = 0;
    return true;
  }

 private:
  std::string Bytes;
  std::size_t Piece;
  std::size_t Position = 0;
};

class TStringOutputFile : public TOutputFile {
 public:
  std::string Bytes;
  bool Closed = false;
  bool Write(std::string_view bytes) override {
    Bytes += bytes;
    return true;
  }
  bool Close() override {
    Closed = true;
    return true;
  }
};
