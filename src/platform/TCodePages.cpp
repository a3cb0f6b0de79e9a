#include "TCodePages.h"

#include <iconv.h>

#include <cerrno>
#include <locale>

#include "Utf8.h"

namespace {

struct TMend {
  int CodePage;
  unsigned char Byte;
  char32_t Character;
};

// Where Windows' tables differ from iconv's: Windows maps the five bytes that 1252 leaves
// unassigned to the C1 controls of the same number, both ways.
constexpr TMend Mends[] = {{1252, 0x81, 0x81}, {1252, 0x8D, 0x8D}, {1252, 0x8F, 0x8F},
                           {1252, 0x90, 0x90}, {1252, 0x9D, 0x9D}};

}  // namespace

TSingleByteCodePage::TSingleByteCodePage(int number) {
  Characters.fill(NoCharacter);
  const iconv_t converter = iconv_open("UTF-32LE", ("CP" + std::to_string(number)).c_str());
  if (converter == reinterpret_cast<iconv_t>(-1)) return;
  Made = true;
  for (int byte = 0; byte < 256; ++byte) {
    char in = static_cast<char>(byte);
    unsigned char out[8];
    char* source = &in;
    char* target = reinterpret_cast<char*>(out);
    std::size_t left = 1, room = sizeof out;
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    if (iconv(converter, &source, &left, &target, &room) == static_cast<std::size_t>(-1)) {
      // A lead byte of a longer sequence: this is no single-byte code page.
      if (errno == EINVAL) Made = false;
      continue;
    }
    if (room == sizeof out - 4)
      Characters[static_cast<std::size_t>(byte)] = char32_t{out[0]} | char32_t{out[1]} << 8 | char32_t{out[2]} << 16 |
                                                   char32_t{out[3]} << 24;
  }
  iconv_close(converter);
  for (const TMend& mend : Mends)
    if (mend.CodePage == number) Characters[mend.Byte] = mend.Character;
  for (int byte = 0; byte < 256; ++byte)
    if (Characters[static_cast<std::size_t>(byte)] != NoCharacter)
      Bytes.emplace(Characters[static_cast<std::size_t>(byte)], static_cast<char>(byte));
}

bool TSingleByteCodePage::FromUnicode(char32_t character, char& byte) const {
  if (character < 0x80 && Characters[character] == character) {
    byte = static_cast<char>(character);
    return true;
  }
  const auto found = Bytes.find(character);
  if (found == Bytes.end()) return false;
  byte = found->second;
  return true;
}

TCodePages::TCodePages(int ansiCodePage, int oemCodePage) : Ansi(ansiCodePage), Oem(oemCodePage) {
  // Unicode's simple upper case of each character, as Windows' table for file names has it.
  const std::locale locale("C.UTF-8");
  const auto& unicode = std::use_facet<std::ctype<wchar_t>>(locale);
  for (int byte = 0; byte < 256; ++byte) {
    char upper = static_cast<char>(byte);
    const char32_t character = Ansi.ToUnicode(static_cast<unsigned char>(byte));
    if (character != TSingleByteCodePage::NoCharacter)
      Ansi.FromUnicode(static_cast<char32_t>(unicode.toupper(static_cast<wchar_t>(character))), upper);
    Upper[static_cast<std::size_t>(byte)] = upper;
  }
}

std::string TCodePages::AnsiUpper(std::string_view text) const {
  std::string upper(text);
  for (char& c : upper) c = Upper[static_cast<unsigned char>(c)];
  return upper;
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
    if (character == TSingleByteCodePage::NoCharacter || !Oem.FromUnicode(character, byte)) return false;
    oem += byte;
  }
  return true;
}
