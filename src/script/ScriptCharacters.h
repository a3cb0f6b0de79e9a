// The characters that the script's rules look for. A line is scanned for all of them at once, so
// that the reader, the checker and the writer learn what it holds without searching it again.
#pragma once

#include <array>
#include <string_view>

using TCharacters = unsigned;

enum : TCharacters {
  HoldsHash = 1u << 0,          // '#': a comment
  HoldsOpenBracket = 1u << 1,   // '['
  HoldsCloseBracket = 1u << 2,  // ']'
  HoldsPercent = 1u << 3,       // '%': cmd expands it, even inside quotes
  HoldsCmdSpecial = 1u << 4,    // ' ', '&' or '^': cmd splits a word there or takes it as an operator
  HoldsForbidden = 1u << 5,     // a control character, '"', '<', '>', '|', '?' or '*': no Windows path holds one
  HoldsSeparator = 1u << 6,     // '\\' or '/': between the folders of a path
  HoldsNonAscii = 1u << 7,      // a byte of 0x80 or more
  HoldsColon = 1u << 8,         // ':': a drive, or a stream of another file, never part of a name
  HoldsEquals = 1u << 9,        // '=': an INI file's habit, a plain character to the installer
};

// The class of each byte.
inline constexpr std::array<TCharacters, 256> CharacterClasses = [] {
  std::array<TCharacters, 256> classes{};
  for (int c = 0; c < 0x20; ++c) classes[static_cast<std::size_t>(c)] = HoldsForbidden;
  for (int c = 0x80; c < 0x100; ++c) classes[static_cast<std::size_t>(c)] = HoldsNonAscii;
  for (const char c : {'"', '<', '>', '|', '?', '*'}) classes[static_cast<unsigned char>(c)] = HoldsForbidden;
  for (const char c : {' ', '&', '^'}) classes[static_cast<unsigned char>(c)] = HoldsCmdSpecial;
  classes['#'] = HoldsHash;
  classes['['] = HoldsOpenBracket;
  classes[']'] = HoldsCloseBracket;
  classes['%'] = HoldsPercent;
  classes['\\'] = HoldsSeparator;
  classes['/'] = HoldsSeparator;
  classes[':'] = HoldsColon;
  classes['='] = HoldsEquals;
  return classes;
}();

inline TCharacters ClassOf(char c) { return CharacterClasses[static_cast<unsigned char>(c)]; }

inline TCharacters CharactersOf(std::string_view text) {
  TCharacters characters = 0;
  for (const char c : text) characters |= ClassOf(c);
  return characters;
}

// Whether characters include any of which.
inline bool Holds(TCharacters characters, TCharacters which) { return (characters & which) != 0; }

// Returns where text first holds a character of which, or npos.
inline std::size_t FindCharacter(std::string_view text, TCharacters which) {
  for (std::size_t i = 0; i < text.size(); ++i)
    if (Holds(ClassOf(text[i]), which)) return i;
  return std::string_view::npos;
}
