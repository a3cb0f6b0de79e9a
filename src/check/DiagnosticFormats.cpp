/*
 * Words the per-code counts of omitted diagnostics as one phrase, walking the table rather than
 * the map so that the table sets the order.
 */
#include "DiagnosticFormats.h"

#include <vector>

#include "DiagnosticCodes.h"

std::string OmittedSummary(const TCheckFindings& found) {
  std::vector<std::string> counts;
  for (const TDiagnosticCode& code : DiagnosticCodes) {
    const auto omitted = found.OmittedByCode.find(std::string(code.Name));
    if (omitted == found.OmittedByCode.end()) continue;
    counts.push_back(std::to_string(omitted->second) + " more " + std::string(code.Name) + " " +
                     SeverityName(code.Severity) + (omitted->second == 1 ? "" : "s"));
  }
  std::string summary;
  // Three counts join as "a, b and c"; with none, only " not shown" is returned.
  for (std::size_t i = 0; i < counts.size(); ++i)
    summary += (i == 0 ? "" : i + 1 == counts.size() ? " and " : ", ") + counts[i];
  return summary + " not shown";
}
