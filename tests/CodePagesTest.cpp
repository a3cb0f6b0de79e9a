// The host's code pages against Windows' own tables for 1252 and 437, every byte both ways, and
// the conversions that the installer and the checker make with them.
#include <gtest/gtest.h>

#include <iconv.h>

#include <locale>
#include <string>

#include "CodePageTables.h"
#include "ConversionFlags.h"
#include "FileNameCase.h"
#include "TCodePages.h"

namespace {

// The characters of bytes 0x80 to 0xFF, as Windows' tables give them (MultiByteToWideChar); the
// bytes below 0x80 are ASCII in both.
const std::u32string_view High1252 = U"€\u0081‚ƒ„…†‡ˆ‰Š‹Œ\u008DŽ\u008F\u0090‘’“”•–—˜™š›œ\u009DžŸ\u00A0¡¢£¤¥¦§¨©ª«¬\u00AD®¯°±²³´µ¶·¸¹º»¼½¾¿ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖ×ØÙÚÛÜÝÞßàáâãäåæçèéêëìíîïðñòóôõö÷øùúûüýþÿ";
const std::u32string_view High437 = U"ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";

TEST(CodePages, EveryByteBothWaysAsOnWindows) {
  for (const auto& [number, high] : {std::pair{1252, High1252}, std::pair{437, High437}}) {
    ASSERT_EQ(high.size(), 128u);
    const TSingleByteCodePage page(number);
    ASSERT_TRUE(page.Ok()) << number;
    for (int byte = 0; byte < 256; ++byte) {
      const char32_t expected = byte < 0x80 ? static_cast<char32_t>(byte) : high[static_cast<std::size_t>(byte - 0x80)];
      EXPECT_EQ(page.ToUnicode(static_cast<unsigned char>(byte)), expected) << number << " byte " << byte;
      char back = 0;
      EXPECT_TRUE(page.FromUnicode(expected, back)) << number << " byte " << byte;
      EXPECT_EQ(static_cast<unsigned char>(back), byte) << number << " byte " << byte;
    }
    char none = 0;
    EXPECT_FALSE(page.FromUnicode(U'\u20B9', none)) << number;  // no Windows code page of these has the rupee sign
  }
}

// The character of byte in the code page as the C library's iconv has it, or NoCharacter.
char32_t FromIconv(iconv_t converter, int byte) {
  char in = static_cast<char>(byte);
  unsigned char out[8];
  char* source = &in;
  char* target = reinterpret_cast<char*>(out);
  std::size_t left = 1, room = sizeof out;
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  if (iconv(converter, &source, &left, &target, &room) == static_cast<std::size_t>(-1) || room != sizeof out - 4)
    return TSingleByteCodePage::NoCharacter;
  return char32_t{out[0]} | char32_t{out[1]} << 8 | char32_t{out[2]} << 16 | char32_t{out[3]} << 24;
}

// The tables compiled in are the machine's own iconv's, but for the five bytes that Windows maps
// to C1 controls in 1252.
TEST(CodePages, TheCompiledTablesAreIconvs) {
  for (std::size_t i = 0; i < CodePageTableCount; ++i) {
    const TCodePageTable& table = CodePageTables[i];
    const iconv_t converter = iconv_open("UTF-32LE", ("CP" + std::to_string(table.Number)).c_str());
    if (converter == reinterpret_cast<iconv_t>(-1)) {
      ADD_FAILURE() << "this machine's iconv lacks CP" << table.Number << ", so its table is not checked";
      continue;
    }
    const TSingleByteCodePage page(table.Number);
    for (int byte = 0; byte < 256; ++byte) {
      const bool mended = table.Number == 1252 && (byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D);
      const char32_t character = page.ToUnicode(static_cast<unsigned char>(byte));
      EXPECT_EQ(character, mended ? static_cast<char32_t>(byte) : FromIconv(converter, byte))
          << table.Number << " byte " << byte;
    }
    iconv_close(converter);
  }
}

TEST(CodePages, Conversions) {
  const TCodePages pages(1252, 437);
  struct TCase {
    const char* Name;
    std::string Utf8, Ansi;
  } cases[] = {
      {"ASCII", "hud.dat", "hud.dat"},
      {"a letter of 1252", "Fu\xC3\x9F" "ball", "Fu\xDF" "ball"},
      {"a C1 control that Windows maps one to one", "A\xC2\x81" "B", "A\x81" "B"},
      {"a character 1252 lacks", "A\xCE\xA9" "B", "A?B"},
      {"a character beyond U+FFFF is one character", "A\xF0\x9F\x98\x80" "B", "A?B"},
      {"each byte of no valid sequence", "A\xC3\xC3" "B", "A??B"},
  };
  for (const TCase& c : cases) EXPECT_EQ(pages.Utf8ToAnsi(c.Utf8), c.Ansi) << c.Name;

  EXPECT_EQ(pages.AnsiToUtf8("Fu\xDF" "ball \x80 \x81"), "Fu\xC3\x9F" "ball \xE2\x82\xAC \xC2\x81");
  EXPECT_EQ(TCodePages(1253, 437).AnsiToUtf8("a\xAA" "b"), "a\xEF\xBF\xBD" "b") << "1253 leaves 0xAA unassigned";

  std::string oem;
  EXPECT_TRUE(pages.AnsiToOem("Fu\xDF" "ball \xC4", oem));
  EXPECT_EQ(oem, "Fu\xE1" "ball \x8E");
  EXPECT_FALSE(pages.AnsiToOem("A\x81", oem)) << "437 lacks U+0081";
  EXPECT_FALSE(pages.AnsiToOem("A\x80", oem)) << "437 lacks the euro sign";
}

// Windows compares file names by the simple upper case of each UTF-16 code unit: the compiled
// table is the C.UTF-8 locale's, for every code unit that is a character.
TEST(CodePages, FileNamesInUpperCaseAsTheLocaleHasThem) {
  const std::locale locale("C.UTF-8");
  const auto& unicode = std::use_facet<std::ctype<wchar_t>>(locale);
  for (char32_t unit = 0; unit < 0x10000; ++unit) {
    if (unit >= 0xD800 && unit < 0xE000) continue;
    const auto upper = static_cast<char32_t>(unicode.toupper(static_cast<wchar_t>(unit)));
    EXPECT_EQ(UpperCodeUnit(static_cast<char16_t>(unit)), upper < 0x10000 ? upper : unit) << "U+" << std::hex << unit;
  }
  EXPECT_EQ(FileNameKey("Fu\xC3\x9F" "ball \xC3\xA9t\xC3\xA9 \xC3\xBF \xC2\xB5 \xF0\x90\x90\xA8"),
            "FU\xC3\x9F" "BALL \xC3\x89T\xC3\x89 \xC5\xB8 \xCE\x9C \xF0\x90\x90\xA8")
      << "no simple upper case of sharp s, that of y with diaeresis and micro beyond 1252, none beyond U+FFFF";
}

TEST(CodePages, OnlySingleByteCodePages) {
  EXPECT_FALSE(TSingleByteCodePage(932).Ok());
  EXPECT_FALSE(TSingleByteCodePage(99999).Ok());
  EXPECT_TRUE(TSingleByteCodePage(1250).Ok());
}

// What Windows converts to without look-alikes: a single-byte code page with WC_NO_BEST_FIT_CHARS
// and "?", UTF-8 (the ANSI and OEM code page of a system set to UTF-8) with neither, which it
// would refuse.
TEST(CodePages, ConversionFlagsAsWindowsTakesThem) {
  const struct {
    unsigned int CodePage;
    unsigned long Flags;
    std::string DefaultCharacter;
  } cases[] = {{1252, 0x400, "?"}, {437, 0x400, "?"}, {65001, 0, "none"}};
  for (const auto& expected : cases) {
    const TConversionFlags chosen = ConversionFlagsFor(expected.CodePage);
    EXPECT_EQ(chosen.Flags, expected.Flags) << expected.CodePage;
    EXPECT_EQ(chosen.DefaultCharacter == nullptr ? "none" : chosen.DefaultCharacter, expected.DefaultCharacter)
        << expected.CodePage;
  }
}

}  // namespace
