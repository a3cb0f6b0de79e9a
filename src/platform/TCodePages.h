// The ANSI and OEM code pages of a Windows system, reproduced on a host from the tables compiled
// in (CodePageTables.cpp): no iconv and no locale is needed when the program runs. The conversions
// are those of Windows with no best fit: a character the target lacks has no form.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <unordered_map>

// The code pages of a Western Windows, which a host takes where no others are asked for.
constexpr int DefaultAnsiCodePage = 1252, DefaultOemCodePage = 437;

// One single-byte code page, both ways.
class TSingleByteCodePage {
 public:
  // The code page numbered as Windows numbers it (1252, 437, ...). Ok() tells whether it is one
  // of Windows' single-byte code pages.
  explicit TSingleByteCodePage(int number);

  bool Ok() const { return Made; }
  // The character of byte, or NoCharacter when the code page leaves the byte unassigned.
  char32_t ToUnicode(unsigned char byte) const { return Characters[byte]; }
  // Finds the byte of character; false when the code page lacks it.
  bool FromUnicode(char32_t character, char& byte) const;

  static constexpr char32_t NoCharacter = 0xFFFFFFFF;

 private:
  std::array<char32_t, 256> Characters;
  std::unordered_map<char32_t, char> Bytes;
  bool Made = false;
};

class TCodePages {
 public:
  TCodePages(int ansiCodePage, int oemCodePage) : Ansi(ansiCodePage), Oem(oemCodePage) {}

  // Whether both are single-byte code pages of Windows.
  bool Ok() const { return Ansi.Ok() && Oem.Ok(); }
  // The character of an ANSI byte, or TSingleByteCodePage::NoCharacter.
  char32_t AnsiToUnicode(unsigned char byte) const { return Ansi.ToUnicode(byte); }
  // Each character the ANSI code page lacks, and each byte that starts no valid sequence, becomes one "?".
  std::string Utf8ToAnsi(std::string_view text) const;
  // A byte that the ANSI code page leaves unassigned becomes U+FFFD.
  std::string AnsiToUtf8(std::string_view text) const;
  // False when a character has no OEM form.
  bool AnsiToOem(std::string_view text, std::string& oem) const;

 private:
  TSingleByteCodePage Ansi, Oem;
};
