/*
 * Converts command-line text to the ANSI code page and words the message for text that doesn't fit
 * it; a separate helper names a sibling of a file by text alone.
 */
#include "Arguments.h"

#include <algorithm>

#include "Escaped.h"
#include "ScriptNames.h"
#include "Utf8.h"

bool ArgumentToAnsi(TPlatform& platform, const std::string& argument, std::string& ansi) {
  if (IsAscii(argument) || !IsUtf8(argument)) {
    ansi = argument;
    return true;
  }
  ansi = platform.Utf8ToAnsi(argument);
  // A character that the code page lacks doesn't survive the way back, so the comparison shows the
  // loss.
  return platform.AnsiToUtf8(ansi) == argument;
}

std::string ExplainLost(TPlatform& platform, std::string_view text) {
  std::string_view rest = text;
  std::string_view lost;
  while (!rest.empty() && lost.empty()) {
    // A byte that starts no valid sequence is lost alone.
    const std::string_view character = rest.substr(0, std::max<std::size_t>(Utf8SequenceLength(rest), 1));
    // A "?" converts to itself, so it must not count as lost.
    if (character != "?" && platform.Utf8ToAnsi(character) == "?") lost = character;
    rest.remove_prefix(character.size());
  }
  return Quoted(text) + " holds " + Quoted(lost) + ", which the ANSI code page " + std::to_string(platform.AnsiCodePage()) +
         " lacks";
}

std::string Beside(const std::string& file, const std::string& name) {
  const std::size_t separator = file.find_last_of("/\\");
  return separator == std::string::npos ? name : file.substr(0, separator + 1) + name;
}
