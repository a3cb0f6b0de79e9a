// Text for people, as a terminal, an editor or a CI log shows it: no text from outside (a script
// line, a file name, an argument) may end a line, start one, send a terminal an escape sequence,
// turn the text around it right to left, or make a line that a CI runner takes for a workflow command.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "TCheckerPlatform.h"

// Returns text, UTF-8, with each byte below 0x20, 0x7F and each byte that is no part of a valid
// UTF-8 sequence written as \xNN, and each C1 control (U+0080 to U+009F) and bidi control
// (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069) as \uNNNN.
std::string Escaped(std::string_view text);

// Returns text as one line of a terminal or a CI log: Escaped, and with the character that would
// open a workflow command written \xNN: the first ':' of a "::" that starts the line after white
// space, and the first '#' of each "##[" (see OpensWorkflowCommand). Every text that people or a
// CI log read goes through it; where no such character is, it is Escaped(text).
std::string LogLine(std::string_view text);

// LogLine(text), and where the byte at place of text (the first byte of a character of it, or its
// end) is in that line: so that a caret can be put under it.
std::string LogLine(std::string_view text, std::size_t& place);

// LogLine of each line of text, a line feed after each but a last one that ends without.
std::string LogLines(std::string_view text);

// Returns document, JSON as its writer made it, with each character of a line that would open a
// workflow command (see OpensWorkflowCommand) written \u00NN: a log that prints the document
// then shows no workflow command, and its values stay the same (such a character is always inside
// a string, since JSON has '#' nowhere else and no line of it starts with ':').
std::string LogJson(std::string_view document);

// Whether a CI runner could take line, as it reads a log (UTF-8, a byte that is none taken for a
// character of its own), for a workflow command: GitHub's runner takes a line that starts with
// "::" once .NET's String.TrimStart() has taken the white space off its start, and one that holds
// "##[" anywhere. Its comparisons are culture-sensitive, which skips the characters that have no
// weight in a comparison (U+00AD, U+200B, U+FEFF, ...), so those count for nothing here either;
// a stream's first byte-order mark is dropped as it is read, so it counts as white space.
bool OpensWorkflowCommand(std::string_view line);

// Writes text as one line for people to err, as LogLine makes it.
void Say(TCheckerPlatform& platform, std::FILE* err, const std::string& text);
