/*
 * Builds the whole reply as one string, the table of codes or one code's section, and only then
 * writes it, so a failed lookup leaves out untouched. Both forms join a row of DiagnosticCodes
 * with its explanation by the code's name.
 */
#include "RunExplain.h"

#include <algorithm>
#include <string>

#include "DiagnosticCodes.h"
#include "Escaped.h"
#include "Explanations.h"

namespace {

// Every code, one a line, with its severity and the first sentence of its section, in the table's
// order (errors, warnings, notes).
std::string CodeList(const std::string& program) {
  std::size_t width = 0;
  for (const TDiagnosticCode& code : DiagnosticCodes) width = std::max(width, code.Name.size());
  std::string list = "Every diagnostic's code, with its severity; " + program + " --explain CODE prints its section.\n\n";
  for (const TDiagnosticCode& code : DiagnosticCodes) {
    const TExplanation* explanation = FindExplanation(code.Name);
    const std::string severity = SeverityName(code.Severity);
    // Pads the names to the longest plus two spaces: if that is 20, a name of 12 gets 10. Severity
    // names must stay within 9 characters, since the subtraction is unsigned.
    list += std::string(code.Name) + std::string(width + 2 - code.Name.size(), ' ') + severity +
            std::string(9 - severity.size(), ' ') + std::string(explanation != nullptr ? explanation->Summary : "") + "\n";
  }
  return list;
}

}  // namespace

int RunExplain(const TCheckOptions& options, TCheckerPlatform& platform, std::FILE* out) {
  std::string text;
  if (options.Explain.empty()) {
    text = CodeList(Escaped(options.Program));
  } else {
    const TDiagnosticCode* code = FindDiagnosticCode(options.Explain);
    const TExplanation* explanation = FindExplanation(options.Explain);
    if (code == nullptr || explanation == nullptr) return 2;  // the options let no other code through
    text = std::string(code->Name) + ": " + (code->Severity == TSeverity::Error ? "an " : "a ") +
           SeverityName(code->Severity) + "\n\n" + std::string(explanation->Text);
  }
  // The flush counts too: buffered text may meet a full disk only there.
  return platform.WriteText(out, LogLines(text)) && std::fflush(out) == 0 ? 0 : 2;
}
