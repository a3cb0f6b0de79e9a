/*
 * Escaped walks the text one UTF-8 sequence at a time, copying what is harmless and spelling the
 * rest in hex; Say sends the result out as one line.
 */
#include "Escaped.h"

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

void Say(TPlatform& platform, std::FILE* err, const std::string& text) {
  // The line feed is added after escaping, which would turn it into \x0a.
  platform.WriteText(err, Escaped(text) + "\n");
}
