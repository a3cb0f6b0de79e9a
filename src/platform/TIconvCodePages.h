// The ANSI and OEM code pages of a Windows system, reproduced with the C library's iconv.
#pragma once

#include <iconv.h>

#include <string>
#include <string_view>

class TIconvCodePages {
 public:
  // Code pages by number, as Windows numbers them (1252, 437, ...). Ok() tells whether iconv knows both.
  TIconvCodePages(int ansiCodePage, int oemCodePage);
  ~TIconvCodePages();
  TIconvCodePages(const TIconvCodePages&) = delete;
  TIconvCodePages& operator=(const TIconvCodePages&) = delete;

  bool Ok() const;
  std::string Utf8ToAnsi(std::string_view text);
  bool AnsiToOem(std::string_view text, std::string& oem);

 private:
  iconv_t FromUtf8;
  iconv_t ToOem;
};
