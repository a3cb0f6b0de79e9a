#include "ScriptFixes.h"

#include <algorithm>
#include <iterator>

namespace {

const std::string_view ByteOrderMark = "\xEF\xBB\xBF";

std::string HighBytes(std::string_view text) {
  std::string high;
  std::copy_if(text.begin(), text.end(), std::back_inserter(high), [](char c) { return (c & 0x80) != 0; });
  return high;
}

// What text, a line's bytes without its line end and byte order mark, becomes by fix; "" when
// the fix is not for these bytes. A carriage return, a NUL or a Ctrl-Z is in no line that the
// reader gives, so a line with one never matches.
std::string Fixed(std::string_view text, const TLineFix& fix, TTextConverter& converter) {
  std::string fixed;
  if (text == fix.Text)
    fixed = fix.Fixed;
  else if (converter.AnsiToUtf8(fix.Text) == text)
    fixed = converter.AnsiToUtf8(fix.Fixed);
  return HighBytes(fixed) == HighBytes(text) ? fixed : "";
}

}  // namespace

TFixedScript ApplyFixes(std::string_view bytes, const std::vector<TLineFix>& fixes, TTextConverter& converter) {
  TFixedScript script;
  script.Bytes.reserve(bytes.size() + fixes.size());
  auto fix = fixes.begin();
  std::size_t start = 0;
  for (int line = 1; start < bytes.size(); ++line) {
    const std::size_t feed = std::min(bytes.find('\n', start), bytes.size());
    std::string_view text = bytes.substr(start, feed - start);
    start = feed + 1;
    const std::string_view mark = line == 1 && text.substr(0, 3) == ByteOrderMark ? ByteOrderMark : "";
    text.remove_prefix(mark.size());
    const std::string_view end = !text.empty() && text.back() == '\r' ? "\r" : "";
    text.remove_suffix(end.size());
    while (fix != fixes.end() && fix->Line < line) ++fix;
    std::string fixed = fix != fixes.end() && fix->Line == line ? Fixed(text, *fix, converter) : "";
    if (!fixed.empty()) script.Lines.push_back(line);
    script.Bytes.append(mark).append(fixed.empty() ? text : fixed).append(end);
    if (feed < bytes.size()) script.Bytes += '\n';
  }
  return script;
}
