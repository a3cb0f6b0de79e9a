// File names compared as Windows compares them, ignoring case the way CompareStringOrdinal does:
// each UTF-16 code unit in its simple upper case, whatever the ANSI code page. Two names are one
// name to Windows iff their keys are equal.
#pragma once

#include <string>
#include <string_view>

// The code unit's upper case, or the unit itself when it has none.
char16_t UpperCodeUnit(char16_t unit);

// The key of a name in valid UTF-8: each character below U+10000 in upper case, the others (two
// code units each, neither of which has a case) as they are; in UTF-8.
std::string FileNameKey(std::string_view utf8);
