#include "SourceExcerpt.h"

#include <algorithm>
#include <iterator>

#include "Escaped.h"
#include "Utf8.h"

namespace {

// The characters that a terminal shows in no column or in two; every other one takes one.
struct TWidthRange {
  char32_t First, Last;
  std::size_t Width;
};

constexpr TWidthRange WidthRanges[] = {
    {0x0300, 0x036F, 0},    {0x0483, 0x0489, 0},    {0x0591, 0x05BD, 0},   {0x0610, 0x061A, 0},
    {0x064B, 0x065F, 0},    {0x0E31, 0x0E31, 0},    {0x0E34, 0x0E3A, 0},   {0x0E47, 0x0E4E, 0},
    {0x1100, 0x115F, 2},    {0x1AB0, 0x1AFF, 0},    {0x1DC0, 0x1DFF, 0},   {0x200B, 0x200D, 0},
    {0x2060, 0x2064, 0},    {0x20D0, 0x20FF, 0},    {0x2E80, 0x303E, 2},   {0x3041, 0x33FF, 2},
    {0x3400, 0x4DBF, 2},    {0x4E00, 0x9FFF, 2},    {0xA000, 0xA4CF, 2},   {0xAC00, 0xD7A3, 2},
    {0xF900, 0xFAFF, 2},    {0xFE00, 0xFE0F, 0},    {0xFE20, 0xFE2F, 0},   {0xFE30, 0xFE4F, 2},
    {0xFEFF, 0xFEFF, 0},    {0xFF00, 0xFF60, 2},    {0xFFE0, 0xFFE6, 2},   {0x1F300, 0x1F64F, 2},
    {0x1F900, 0x1F9FF, 2},  {0x20000, 0x3FFFD, 2},
};

std::size_t Width(char32_t character) {
  const auto range = std::find_if(std::begin(WidthRanges), std::end(WidthRanges), [&](const TWidthRange& r) {
    return character >= r.First && character <= r.Last;
  });
  return range == std::end(WidthRanges) ? 1 : range->Width;
}

// The columns that text, valid UTF-8, takes; a byte that starts no sequence takes one.
std::size_t Columns(std::string_view text) {
  std::size_t columns = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = std::max<std::size_t>(Utf8SequenceLength(text.substr(at)), 1);
    columns += length == 1 ? 1 : Width(DecodeUtf8(text.substr(at, length)));
    at += length;
  }
  return columns;
}

// Line with each tab made spaces to the next tab stop, and caret moved with the byte it names;
// cut short once it is wider than an excerpt may be, since escapes only make it wider.
std::string WithoutTabs(std::string_view line, std::size_t& caret) {
  constexpr std::size_t TabStop = 8;
  const std::size_t given = std::min(caret, line.size());
  std::string expanded;
  std::size_t columns = 0;
  for (std::size_t at = 0; at < line.size() && columns <= MaxExcerptColumns;) {
    if (at == given) caret = expanded.size();
    const std::size_t length = std::max<std::size_t>(Utf8SequenceLength(line.substr(at)), 1);
    const std::size_t width = line[at] == '\t' ? TabStop - columns % TabStop
                              : length == 1     ? 1
                                                : Width(DecodeUtf8(line.substr(at, length)));
    if (line[at] == '\t')
      expanded.append(width, ' ');
    else
      expanded.append(line.substr(at, length));
    columns += width;
    at += length;
  }
  if (given == line.size()) caret = expanded.size();
  return expanded;
}

}  // namespace

bool MakeSourceExcerpt(int number, std::string_view line, std::size_t caret, TSourceExcerpt& excerpt) {
  const std::string shown = LogLine(WithoutTabs(line, caret), caret);
  if (Columns(shown) > MaxExcerptColumns) return false;
  std::string gutter = std::to_string(number);
  gutter.insert(0, gutter.size() < 5 ? 5 - gutter.size() : 0, ' ');
  excerpt.Line = gutter + " | " + shown;
  excerpt.CaretIndent = std::string(gutter.size(), ' ') + " | " + std::string(Columns(shown.substr(0, caret)), ' ');
  return true;
}
