// Where setupcheck keeps the batch until it knows the script is accepted: in memory while it is
// small, in a temporary file beyond that, so that memory stays bounded and a typical batch never
// needs a temporary file (which Windows' C library makes in the root of the drive).
#pragma once

#include <cstdio>
#include <string>

#include "TPlatform.h"

class TSpool : public TOutputFile {
 public:
  static constexpr std::size_t MemoryLimit = 8u << 20;

  ~TSpool() override;
  bool Write(std::string_view bytes) override;
  bool Close() override { return !Failed; }
  // Copies everything written to out. Returns false when anything was lost.
  bool CopyTo(std::FILE* out);

 private:
  std::string Memory;
  std::FILE* File = nullptr;
  bool Failed = false;
};
