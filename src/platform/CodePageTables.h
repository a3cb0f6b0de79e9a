// Windows' single-byte code pages and its upper case of file names, compiled in: made once by
// scripts/make-code-pages.
#pragma once

#include <array>
#include <cstddef>

// Below 0x80 every one of them is ASCII: the tables hold the bytes from 0x80 on.
struct TCodePageTable {
  int Number;                                 // as Windows numbers it: 1252, 437, ...
  std::array<char32_t, 128> HighCharacters;   // of each byte; 0xFFFFFFFF where the code page has none
};

extern const TCodePageTable CodePageTables[];
extern const std::size_t CodePageTableCount;

// A UTF-16 code unit and its upper case, as Windows compares file names; sorted by Lower. A code
// unit that is not listed is its own upper case.
struct TUpperCase {
  char16_t Lower, Upper;
};

extern const TUpperCase UpperCases[];
extern const std::size_t UpperCaseCount;
