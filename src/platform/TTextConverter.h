// Text from one of Windows' code pages to another, the system's own: all that the script reader
// and the batch writer ask of a system.
#pragma once

#include <string>
#include <string_view>

class TTextConverter {
 public:
  virtual ~TTextConverter() = default;

  // Returns the number of the ANSI code page that the conversions use, as Windows numbers it
  // (1252, 932, 65001, ...).
  virtual int AnsiCodePage() = 0;
  // Converts UTF-8 text to the ANSI code page; each character the code page lacks,
  // and each byte that starts no valid sequence, becomes "?".
  virtual std::string Utf8ToAnsi(std::string_view text) = 0;
  // Converts ANSI text to UTF-8; a byte that the code page leaves unassigned becomes U+FFFD.
  virtual std::string AnsiToUtf8(std::string_view text) = 0;
  // Converts ANSI text to the OEM code page into oem. Returns false when a character has no OEM form.
  virtual bool AnsiToOem(std::string_view text, std::string& oem) = 0;
};
