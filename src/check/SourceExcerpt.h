// A diagnostic's line as a terminal shows it under the diagnostic, the way compilers show theirs:
// the line, made safe as every text for people, and under it a caret at the diagnostic's column.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The widest line shown: a wider one would wrap, and the caret would stand under another character.
constexpr std::size_t MaxExcerptColumns = 200;

struct TSourceExcerpt {
  std::string Line;         // "    7 | [insert]"
  std::string CaretIndent;  // "      | ", and a space for each column before the caret's
};

// The excerpt of line, UTF-8, the script's line number, with the caret under the character that
// starts at byte caret of it (at its end when caret is past it). Tabs are spaces to the next
// multiple of 8 columns; a control, an escape as Escaped writes it, which the caret counts in full.
// False when the line is wider than MaxExcerptColumns.
bool MakeSourceExcerpt(int number, std::string_view line, std::size_t caret, TSourceExcerpt& excerpt);
