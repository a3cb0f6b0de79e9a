// Windows' single-byte code pages, compiled in: made once by scripts/make-code-pages.
#pragma once

#include <array>
#include <cstddef>

// Below 0x80 every one of them is ASCII: the tables hold the bytes from 0x80 on.
struct TCodePageTable {
  int Number;                                 // as Windows numbers it: 1252, 437, ...
  std::array<char32_t, 128> HighCharacters;   // of each byte; 0xFFFFFFFF where the code page has none
  std::array<unsigned char, 128> HighUpper;   // each byte in upper case, as Windows compares file names
};

extern const TCodePageTable CodePageTables[];
extern const std::size_t CodePageTableCount;
