/*
 * Keeps the codes turned off, as copies that outlive the views given, and splits comma-separated
 * lists into codes.
 */
#include "TSuppressions.h"

#include <algorithm>

#include "DiagnosticCodes.h"

std::string TSuppressions::Disable(std::string_view code) { return TryDisable(code) ? "" : WhyNotDisabled(code); }

bool TSuppressions::TryDisable(std::string_view code) {
  if (!CanDisable(code)) return false;
  Codes.emplace(code);
  return true;
}

bool TSuppressions::Hides(std::string_view code) const { return Codes.find(code) != Codes.end(); }

std::vector<std::string_view> SplitCodes(std::string_view list) {
  std::vector<std::string_view> codes;
  // Start may equal the size: "A," gives "A" and "", and an empty list gives one empty code.
  for (std::size_t start = 0; start <= list.size();) {
    const std::size_t end = std::min(list.find(',', start), list.size());
    std::string_view code = list.substr(start, end - start);
    code.remove_prefix(std::min(code.find_first_not_of(" \t"), code.size()));
    // For an empty code, npos + 1 wraps to 0 and nothing is removed.
    code.remove_suffix(code.size() - (code.find_last_not_of(" \t") + 1));
    codes.push_back(code);
    start = end + 1;
  }
  return codes;
}
