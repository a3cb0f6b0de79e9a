#include "TSuppressions.h"

#include <algorithm>

#include "DiagnosticCodes.h"
#include "ScriptNames.h"

std::string TSuppressions::Disable(std::string_view code) {
  const TDiagnosticCode* known = FindDiagnosticCode(code);
  if (known == nullptr) return UnknownCode(code);
  if (known->Severity == TSeverity::Error)
    return Quoted(code) + " is an error, which can't be turned off: the installer refuses the script";
  // The warning that a misplaced directive gives, which nothing turns off.
  if (known->Kind == TDiagnosticKind(TCheckKind::DisableMisplaced)) return Quoted(code) + " can't be turned off: the directive it names does nothing";
  Codes.emplace(code);
  return "";
}

bool TSuppressions::Hides(std::string_view code) const { return Codes.find(code) != Codes.end(); }

std::vector<std::string_view> SplitCodes(std::string_view list) {
  std::vector<std::string_view> codes;
  for (std::size_t start = 0; start <= list.size();) {
    const std::size_t end = std::min(list.find(',', start), list.size());
    std::string_view code = list.substr(start, end - start);
    code.remove_prefix(std::min(code.find_first_not_of(" \t"), code.size()));
    code.remove_suffix(code.size() - (code.find_last_not_of(" \t") + 1));
    codes.push_back(code);
    start = end + 1;
  }
  return codes;
}
