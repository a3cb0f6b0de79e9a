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

// Every code page is ASCII below 0x80 (CodePageTables.h), so runs of ASCII, most of any script,
// pass each conversion whole.
std::string TCodePages::Utf8ToAnsi(std::string_view text) const {
  std::string ansi;
  ansi.reserve(text.size());
  while (!text.empty()) {
    if (const std::size_t ascii = AsciiPrefixLength(text); ascii != 0) {
      ansi.append(text.substr(0, ascii));
      text.remove_prefix(ascii);
      continue;
    }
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
  utf8.reserve(text.size());
  while (!text.empty()) {
    if (const std::size_t ascii = AsciiPrefixLength(text); ascii != 0) {
      utf8.append(text.substr(0, ascii));
      text.remove_prefix(ascii);
      continue;
    }
    const char32_t character = Ansi.ToUnicode(static_cast<unsigned char>(text.front()));
    AppendUtf8(utf8, character == TSingleByteCodePage::NoCharacter ? U'\uFFFD' : character);
    text.remove_prefix(1);
  }
  return utf8;
}

bool TCodePages::AnsiToOem(std::string_view text, std::string& oem) const {
  const std::size_t ascii = AsciiPrefixLength(text);
  oem.assign(text.substr(0, ascii));
  text.remove_prefix(ascii);
  for (const char c : text) {
    const char32_t character = Ansi.ToUnicode(static_cast<unsigned char>(c));
    char byte = 0;
    if (character == TSingleByteCodePage::NoCharacter || !Oem.FromUnicode(character, byte)) return false;
    oem += byte;
  }
  return true;
}
