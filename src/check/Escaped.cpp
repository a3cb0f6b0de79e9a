#include "Escaped.h"

#include "Utf8.h"

std::string Escaped(std::string_view text) {
  static const char Digits[] = "0123456789abcdef";
  std::string escaped;
  escaped.reserve(text.size());
  while (!text.empty()) {
    const unsigned char byte = static_cast<unsigned char>(text.front());
    const std::size_t length = byte < 0x80 ? 1 : Utf8SequenceLength(text);
    if (byte < 0x20 || byte == 0x7F || length == 0) {
      escaped += "\\x";
      escaped += Digits[byte >> 4];
      escaped += Digits[byte & 0xF];
      text.remove_prefix(1);
    } else {
      escaped.append(text.substr(0, length));
      text.remove_prefix(length);
    }
  }
  return escaped;
}
