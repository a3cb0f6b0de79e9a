// UTF-8 sequences and ASCII, as the script reader, the checker and the host platform need them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Returns how many bytes a sequence that starts with lead takes (1 to 4), or 0 when no valid one can.
std::size_t Utf8LengthFromLead(unsigned char lead);

// Returns the length of the UTF-8 sequence at the start of text (1 to 4), or 0 when text does not
// start with a complete, valid one (overlong forms, surrogates and code points past U+10FFFF are not).
std::size_t Utf8SequenceLength(std::string_view text);

// Returns the code point of sequence, one whole valid UTF-8 sequence.
char32_t DecodeUtf8(std::string_view sequence);

// Appends the UTF-8 form of character, a code point of U+10FFFF at most, to text.
void AppendUtf8(std::string& text, char32_t character);

// Returns true iff text is valid UTF-8 from end to end.
bool IsUtf8(std::string_view text);

// Returns how many bytes text starts with that are below 0x80.
std::size_t AsciiPrefixLength(std::string_view text);

// An ASCII letter in upper case, and every other byte as it is: how headers, device names and
// file names are compared without regard to case.
inline char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

inline std::string AsciiUpper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = AsciiUpper(c);
  return upper;
}

// Returns true iff every byte of text is below 0x80.
inline bool IsAscii(std::string_view text) { return AsciiPrefixLength(text) == text.size(); }
