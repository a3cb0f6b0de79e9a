// Text for people, as a terminal, an editor or a CI log shows it: no text from outside (a script
// line, a file name, an argument) may end a line, start one, send a terminal an escape sequence,
// or turn the text around it right to left.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "TPlatform.h"

// Returns text, UTF-8, with each byte below 0x20, 0x7F and each byte that is no part of a valid
// UTF-8 sequence written as \xNN, and each C1 control (U+0080 to U+009F) and bidi control
// (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069) as \uNNNN.
std::string Escaped(std::string_view text);

// Writes text as one line for people to err, escaped, so that it stays one line.
void Say(TPlatform& platform, std::FILE* err, const std::string& text);
