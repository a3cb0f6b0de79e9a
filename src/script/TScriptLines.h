// The lines of a package script, taken from its bytes: everything from the first Ctrl-Z on is
// dropped; the text is UTF-8 when it starts with a byte order mark (dropped) or is valid UTF-8
// with a byte of 0x80 or more, else ANSI; carriage returns are dropped; lines end at line feeds;
// a line is cut at its first NUL; UTF-8 lines are converted to the ANSI code page.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "ScriptCharacters.h"
#include "TPlatform.h"

// The most bytes a line may hold, carriage returns not counted.
constexpr std::size_t MaxLineBytes = 65536;

class TScriptLines {
 public:
  enum class TNext { Line, End, ReadError };

  TScriptLines(TInputFile& file, TTextConverter& converter) : File(file), Converter(converter) {}

  // Reads the whole script once to decide its encoding, then goes back to its start. False on a read error.
  bool Start();
  // Whether Start found the script to be UTF-16, which no line of it can be read from.
  bool IsUtf16() const { return Utf16; }
  // Gives the next line, valid until the next call, and the characters it holds. tooLong tells
  // that it held more than MaxLineBytes (its text is then cut short).
  TNext Next(std::string_view& line, TCharacters& characters, bool& tooLong);
  // The line that Next gave as the script holds it, UTF-8, when the ANSI code page lacks a
  // character of it (the line has "?" for each); else empty. Valid until the next call.
  std::string_view Written() const { return LostWritten; }

 private:
  bool Fill();
  // Adds piece to the line being put together in Kept, carriage returns dropped.
  void Keep(std::string_view piece);
  // Finishes a line whose last piece (the whole line, when nothing was kept before) is piece.
  TNext Finish(std::string_view piece, bool ended, std::string_view& line, TCharacters& characters, bool& tooLong);

  TInputFile& File;
  TTextConverter& Converter;
  std::size_t Length = 0;  // bytes before the first Ctrl-Z
  bool Utf8 = false;
  bool Utf16 = false;
  bool HasCarriageReturn = false, HasNul = false;  // anywhere before the first Ctrl-Z
  std::size_t Skip = 0;  // bytes of the byte order mark still to drop
  std::vector<char> Buffer = std::vector<char>(1 << 16);
  std::size_t Begin = 0, End = 0;  // the unread part of Buffer
  std::size_t Taken = 0;           // bytes taken from the file so far
  std::string Kept;                // a line that needed changes, or that outgrew Buffer
  std::string LostWritten;         // see Written
  std::size_t KeptBytes = 0;       // of that line so far, carriage returns not counted
};
