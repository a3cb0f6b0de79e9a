/*
 * Folds a file name into its comparison key, raising runs of ASCII directly and looking the rest
 * up in the sorted case table.
 */
#include "FileNameCase.h"

#include <algorithm>

#include "CodePageTables.h"
#include "Utf8.h"

char16_t UpperCodeUnit(char16_t unit) {
  const TUpperCase* end = UpperCases + UpperCaseCount;
  const TUpperCase* found =
      std::lower_bound(UpperCases, end, unit, [](const TUpperCase& pair, char16_t u) { return pair.Lower < u; });
  // lower_bound stops at the first pair not below unit, which may belong to a larger one, so the
  // match is checked.
  return found != end && found->Lower == unit ? found->Upper : unit;
}

std::string FileNameKey(std::string_view utf8) {
  std::string key;
  key.reserve(utf8.size());
  while (!utf8.empty()) {
    const std::size_t ascii = AsciiPrefixLength(utf8);
    const std::size_t at = key.size();
    key += utf8.substr(0, ascii);
    for (std::size_t i = at; i < key.size(); ++i) key[i] = AsciiUpper(key[i]);
    utf8.remove_prefix(ascii);
    if (utf8.empty()) break;
    const std::size_t length = Utf8SequenceLength(utf8);
    const char32_t character = DecodeUtf8(utf8.substr(0, length));
    AppendUtf8(key, character < 0x10000 ? UpperCodeUnit(static_cast<char16_t>(character)) : character);
    utf8.remove_prefix(length);
  }
  return key;
}
