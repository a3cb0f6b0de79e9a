#include "Escaped.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "Utf8.h"

namespace {

const char Digits[] = "0123456789abcdef";

// Whether character, beyond ASCII, is a control that a terminal or a viewer acts on.
bool IsControl(char32_t character) {
  return (character >= 0x80 && character <= 0x9F) || character == 0x61C || character == 0x200E ||
         character == 0x200F || (character >= 0x202A && character <= 0x202E) ||
         (character >= 0x2066 && character <= 0x2069);
}

// Highest digit first: 0x1B in 2 digits shifts by 4, then 0, and gives "1b".
void AppendHex(std::string& text, unsigned value, int digits) {
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) text += Digits[(value >> shift) & 0xF];
}

// Whether .NET's Char.IsWhiteSpace holds for character, which String.TrimStart() takes off. U+FEFF,
// which a reader drops as a byte-order mark at the start of a stream, and U+180E, white space in
// the older Unicode of older .NET versions, are ignorable below, so they are skipped all the same.
bool IsWhiteSpace(char32_t character) {
  return (character >= 0x09 && character <= 0x0D) || character == 0x20 || character == 0x85 ||
         character == 0xA0 || character == 0x1680 || (character >= 0x2000 && character <= 0x200A) ||
         character == 0x2028 || character == 0x2029 || character == 0x202F || character == 0x205F ||
         character == 0x3000;
}

// Whether character has no weight in a culture-sensitive comparison, which then skips it: the
// controls that are no white space, and Unicode's default ignorable code points.
bool IsIgnorable(char32_t character) {
  return character <= 0x08 || (character >= 0x0E && character <= 0x1F) || (character >= 0x7F && character <= 0x9F) ||
         character == 0xAD || character == 0x34F || character == 0x61C || character == 0x115F || character == 0x1160 ||
         character == 0x17B4 || character == 0x17B5 || (character >= 0x180B && character <= 0x180F) ||
         (character >= 0x200B && character <= 0x200F) || (character >= 0x202A && character <= 0x202E) ||
         (character >= 0x2060 && character <= 0x206F) || character == 0x3164 ||
         (character >= 0xFE00 && character <= 0xFE0F) || character == 0xFEFF || character == 0xFFA0 ||
         (character >= 0xFFF0 && character <= 0xFFF8) || (character >= 0x1BCA0 && character <= 0x1BCA3) ||
         (character >= 0x1D173 && character <= 0x1D17A) || (character >= 0xE0000 && character <= 0xE0FFF);
}

// The places in line of the characters that would open a workflow command, in order: the first
// ':' of a "::" that starts it after white space, and the first '#' of each "##[".
std::vector<std::size_t> CommandOpenings(std::string_view line) {
  // The characters that a comparison sees, with their places; a byte that is no part of a valid
  // sequence is one character, U+FFFD.
  std::vector<std::pair<std::size_t, char32_t>> seen;
  for (std::size_t at = 0; at < line.size();) {
    const std::size_t length = Utf8SequenceLength(line.substr(at));
    const char32_t character = length == 0 ? 0xFFFD : DecodeUtf8(line.substr(at, length));
    if (!IsIgnorable(character)) seen.emplace_back(at, character);
    at += length == 0 ? 1 : length;
  }
  const auto is = [&](std::size_t i, char32_t character) { return i < seen.size() && seen[i].second == character; };
  std::vector<std::size_t> openings;
  std::size_t first = 0;
  while (first < seen.size() && IsWhiteSpace(seen[first].second)) ++first;
  if (is(first, ':') && is(first + 1, ':')) openings.push_back(seen[first].first);
  for (std::size_t i = 0; i < seen.size(); ++i)
    if (is(i, '#') && is(i + 1, '#') && is(i + 2, '[')) openings.push_back(seen[i].first);
  return openings;
}

// Line with each character that would open a workflow command written as prefix and its code in
// digits hexadecimal digits.
std::string WithoutCommands(std::string_view line, const char* prefix, int digits) {
  std::string safe;
  std::size_t done = 0;
  for (const std::size_t at : CommandOpenings(line)) {
    safe.append(line.substr(done, at - done));
    safe += prefix;
    AppendHex(safe, static_cast<unsigned char>(line[at]), digits);
    done = at + 1;
  }
  return safe.append(line.substr(done));
}

// Text with each of its lines made over by make, the line feeds kept.
template <typename TMake>
std::string ByLine(std::string_view text, TMake make) {
  std::string made;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t feed = std::min(text.find('\n', start), text.size());
    made += make(text.substr(start, feed - start));
    if (feed < text.size()) made += '\n';
    start = feed + 1;
  }
  return made;
}

}  // namespace

std::string Escaped(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  while (!text.empty()) {
    const unsigned char byte = static_cast<unsigned char>(text.front());
    const std::size_t length = byte < 0x80 ? 1 : Utf8SequenceLength(text);
    // A length of 0 marks a byte that starts no valid sequence. Only that byte is consumed, so
    // reading resumes at the next one.
    if (byte < 0x20 || byte == 0x7F || length == 0) {
      escaped += "\\x";
      AppendHex(escaped, byte, 2);
      text.remove_prefix(1);
      continue;
    }
    const std::string_view sequence = text.substr(0, length);
    if (const char32_t character = length > 1 ? DecodeUtf8(sequence) : byte; IsControl(character)) {
      escaped += "\\u";
      // Four digits suffice, as IsControl accepts nothing above U+2069.
      AppendHex(escaped, static_cast<unsigned>(character), 4);
    } else {
      escaped.append(sequence);
    }
    text.remove_prefix(length);
  }
  return escaped;
}

std::string LogLine(std::string_view text) { return WithoutCommands(Escaped(text), "\\x", 2); }

std::string LogLine(std::string_view text, std::size_t& place) {
  const std::string escaped = Escaped(text);
  // Escaped makes each character over by itself; WithoutCommands writes 3 more bytes for each
  // character it makes over.
  const std::size_t at = Escaped(text.substr(0, place)).size();
  const std::vector<std::size_t> openings = CommandOpenings(escaped);
  place = at + 3 * static_cast<std::size_t>(std::count_if(openings.begin(), openings.end(),
                                                          [&](std::size_t opening) { return opening < at; }));
  return WithoutCommands(escaped, "\\x", 2);
}

std::string LogLines(std::string_view text) { return ByLine(text, [](std::string_view line) { return LogLine(line); }); }

std::string LogJson(std::string_view document) {
  return ByLine(document, [](std::string_view line) { return WithoutCommands(line, "\\u", 4); });
}

bool OpensWorkflowCommand(std::string_view line) { return !CommandOpenings(line).empty(); }

void Say(TCheckerPlatform& platform, std::FILE* err, const std::string& text) {
  platform.WriteText(err, LogLine(text) + "\n");
}
