#include "UnifiedDiff.h"

#include <algorithm>
#include <cstdio>

#include "Escaped.h"
#include "Utf8.h"

namespace {

constexpr int Context = 3;

// The lines of text, each with its line feed but a last one that ends without.
std::vector<std::string_view> LinesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size() - 1) + 1;
    lines.push_back(text.substr(start, end - start));
    start = end;
  }
  return lines;
}

// path after prefix ("a/" or "b/") as a diff's header names it. GNU patch takes the name to end
// at a tab, so a name with a space has one after it, as git writes it.
std::string DiffName(std::string_view prefix, std::string_view path) {
  std::string name(prefix);
  bool quoted = false;
  for (const char c : path) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (c == '\\') {
      name += '/';
    } else if (c == '"' || byte < 0x20 || byte >= 0x7F) {
      char octal[5];
      std::snprintf(octal, sizeof octal, "\\%03o", byte);
      name += c == '"' ? "\\\"" : c == '\t' ? "\\t" : c == '\n' ? "\\n" : octal;
      quoted = true;
    } else {
      name += c;
    }
  }
  if (quoted) return "\"" + name + "\"";
  return path.find(' ') != std::string_view::npos ? name + "\t" : name;
}

void AddLine(std::string& diff, char mark, std::string_view line) {
  diff += mark;
  diff += line;
  if (line.empty() || line.back() != '\n') diff += "\n\\ No newline at end of file\n";
}

// Whether line shows on a terminal and in a CI log as its bytes are.
bool ShowsAsWritten(std::string_view line) {
  if (OpensWorkflowCommand(line)) return false;
  for (std::size_t at = 0; at < line.size();) {
    const std::size_t length = Utf8SequenceLength(line.substr(at));
    const unsigned char byte = static_cast<unsigned char>(line[at]);
    if (length == 1 && ((byte < 0x20 && byte != '\t') || byte == 0x7F)) return false;
    // A C1 or a bidi control; a byte that is no part of a sequence is of an ANSI script, and a
    // terminal shows a stand-in for it.
    if (length > 1 && Escaped(line.substr(at, length)).size() != length) return false;
    at += std::max<std::size_t>(length, 1);
  }
  return true;
}

}  // namespace

std::string UnifiedDiff(std::string_view path, std::string_view before, std::string_view after,
                        const std::vector<int>& changed) {
  if (changed.empty()) return "";
  const std::vector<std::string_view> old = LinesOf(before), now = LinesOf(after);
  const int count = static_cast<int>(old.size());
  std::string diff = "--- " + DiffName("a/", path) + "\n+++ " + DiffName("b/", path) + "\n";
  for (std::size_t i = 0; i < changed.size();) {
    // One hunk holds the changes whose contexts meet.
    std::size_t last = i;
    while (last + 1 < changed.size() && changed[last + 1] - changed[last] - 1 <= 2 * Context) ++last;
    const int from = std::max(1, changed[i] - Context), to = std::min(count, changed[last] + Context);
    const std::string range = std::to_string(from) + "," + std::to_string(to - from + 1);
    diff += "@@ -" + range + " +" + range + " @@\n";
    for (int line = from; line <= to; ++line) {
      const std::size_t at = static_cast<std::size_t>(line - 1);
      if (i <= last && changed[i] == line) {
        AddLine(diff, '-', old[at]);
        AddLine(diff, '+', now[at]);
        ++i;
      } else {
        AddLine(diff, ' ', old[at]);
      }
    }
  }
  return diff;
}

int FirstUnsafeLine(std::string_view diff) {
  int number = 1;
  for (std::string_view line : LinesOf(diff)) {
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!ShowsAsWritten(line)) return number;
    ++number;
  }
  return 0;
}
