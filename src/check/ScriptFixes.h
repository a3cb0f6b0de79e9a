// The certain fixes of a script written into its bytes. A fix replaces the text of its own line
// and nothing else: the number of lines, every other line, each line end, the byte order mark
// and the encoding stay as the file has them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "TScriptCheck.h"
#include "TTextConverter.h"

struct TFixedScript {
  std::string Bytes;
  std::vector<int> Lines;  // the lines fixed, in order
};

// bytes, the script as its file holds it, with each fix written whose line holds the fix's text
// as the reader takes it: the same bytes (ANSI), or the text in UTF-8 (a script in UTF-8). A line
// with a carriage return (but that of a CR LF), a NUL or a Ctrl-Z in it is left as it is, as is
// one whose fix would take away or add a byte of 0x80 or more, which could change how the rest
// of the script is read. fixes are in the order of their lines.
TFixedScript ApplyFixes(std::string_view bytes, const std::vector<TLineFix>& fixes, TTextConverter& converter);
