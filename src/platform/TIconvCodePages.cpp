#include "TIconvCodePages.h"

#include <cerrno>

#include "Utf8.h"

namespace {

const iconv_t NoConverter = reinterpret_cast<iconv_t>(-1);

std::string CodePageName(int codePage) { return "CP" + std::to_string(codePage); }

// Converts as much of in as the converter takes, appending to out; returns what errno said, 0 at the end.
int Convert(iconv_t converter, std::string_view& in, std::string& out) {
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  char buffer[4096];
  while (!in.empty()) {
    char* source = const_cast<char*>(in.data());
    std::size_t left = in.size();
    char* target = buffer;
    std::size_t room = sizeof buffer;
    const std::size_t result = iconv(converter, &source, &left, &target, &room);
    out.append(buffer, static_cast<std::size_t>(target - buffer));
    in.remove_prefix(in.size() - left);
    if (result == static_cast<std::size_t>(-1) && errno != E2BIG) return errno;
  }
  return 0;
}

}  // namespace

TIconvCodePages::TIconvCodePages(int ansiCodePage, int oemCodePage)
    : FromUtf8(iconv_open(CodePageName(ansiCodePage).c_str(), "UTF-8")),
      ToOem(iconv_open(CodePageName(oemCodePage).c_str(), CodePageName(ansiCodePage).c_str())) {}

TIconvCodePages::~TIconvCodePages() {
  if (FromUtf8 != NoConverter) iconv_close(FromUtf8);
  if (ToOem != NoConverter) iconv_close(ToOem);
}

bool TIconvCodePages::Ok() const { return FromUtf8 != NoConverter && ToOem != NoConverter; }

std::string TIconvCodePages::Utf8ToAnsi(std::string_view text) {
  std::string ansi;
  while (Convert(FromUtf8, text, ansi) != 0) {
    // A character the code page lacks, or a byte of no valid sequence: one "?" and go on after it.
    const std::size_t length = Utf8SequenceLength(text);
    text.remove_prefix(length == 0 ? 1 : length);
    ansi += '?';
  }
  return ansi;
}

bool TIconvCodePages::AnsiToOem(std::string_view text, std::string& oem) {
  oem.clear();
  return Convert(ToOem, text, oem) == 0;
}
