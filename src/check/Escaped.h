// Text for people, as a terminal, an editor or a CI log shows it: no text from outside (a script
// line, a file name, an argument) may end a line, start one, or send a terminal an escape sequence.
#pragma once

#include <string>
#include <string_view>

// Returns text, UTF-8, with each byte below 0x20, 0x7F and each byte that is no part of a valid
// UTF-8 sequence written as \xNN.
std::string Escaped(std::string_view text);
