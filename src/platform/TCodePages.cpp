/*
 * Converts text between UTF-8 and two single-byte code pages, one Unicode character at a time. The
 * constructor expands a compiled-in table into an array from byte to character and a hash map for
 * the way back. Utf8ToAnsi and AnsiToUtf8 put a substitute where a counterpart is lacking, while
 * AnsiToOem gives up.
 */
#include "TCodePages.h"

#include "CodePageTables.h"
#include "Utf8.h"

TSingleByteCodePage::TSingleByteCodePage(int number) {
  Characters.fill(NoCharacter);
  for (std::size_t i = 0; i < CodePageTableCount; ++i) {
    const TCodePageTable& table = CodePageTables[i];
    if (table.Number != number) continue;
    Made = true;
    for (std::size_t byte = 0; byte < 256; ++byte) {
      const bool high = byte >= 0x80;
      Characters[byte] = high ? table.HighCharacters[byte - 0x80] : static_cast<char32_t>(byte);
      // emplace keeps an earlier entry, so of two bytes with one character the lower would win.
      if (Characters[byte] != NoCharacter) Bytes.emplace(Characters[byte], static_cast<char>(byte));
    }
  }
}

bool TSingleByteCodePage::FromUnicode(char32_t character, char& byte) const {
  // ASCII skips the hash map. Without a matching table the array holds NoCharacter, so the
  // comparison fails.
  if (character < 0x80 && Characters[character] == character) {
    byte = static_cast<char>(character);
    return true;
  }
  const auto found = Bytes.find(character);
  if (found == Bytes.end()) return false;
  byte = found->second;
  return true;
}

std::string TCodePages::Utf8ToAnsi(std::string_view text) const {
  std::string ansi;
  ansi.reserve(text.size());
  while (!text.empty()) {
    const std::size_t length = Utf8SequenceLength(text);
    char byte = '?';
    if (length != 0 && !Ansi.FromUnicode(DecodeUtf8(text.substr(0, length)), byte)) byte = '?';
    ansi += byte;
    text.remove_prefix(length == 0 ? 1 : length);
  }
  return ansi;
}

std::string TCodePages::AnsiToUtf8(std::string_view text) const {
  std::string utf8;
  for (const char c : text) {
    const char32_t character = Ansi.ToUnicode(static_cast<unsigned char>(c));
    AppendUtf8(utf8, character == TSingleByteCodePage::NoCharacter ? U'\uFFFD' : character);
  }
  return utf8;
}

bool TCodePages::AnsiToOem(std::string_view text, std::string& oem) const {
  oem.clear();
  for (const char c : text) {
    const char32_t character = Ansi.ToUnicode(static_cast<unsigned char>(c));
    char byte = 0;
    // On failure oem keeps what was converted so far.
    if (character == TSingleByteCodePage::NoCharacter || !Oem.FromUnicode(character, byte)) return false;
    oem += byte;
  }
  return true;
}
