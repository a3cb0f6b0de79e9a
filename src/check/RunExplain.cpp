#include "RunExplain.h"

#include <string>

#include "DiagnosticCodes.h"
#include "Escaped.h"
#include "Explanations.h"

int RunExplain(const TCheckOptions& options, TCheckerPlatform& platform, std::FILE* out) {
  const TDiagnosticCode* code = FindDiagnosticCode(options.Explain);
  const TExplanation* explanation = FindExplanation(options.Explain);
  if (code == nullptr || explanation == nullptr) return 2;  // the options let no other code through
  const std::string text =
      std::string(code->Name) + ": " + (code->Severity == TSeverity::Error ? "an " : "a ") +
      SeverityName(code->Severity) + "\n\n" + std::string(explanation->Text);
  return platform.WriteText(out, LogLines(text)) && std::fflush(out) == 0 ? 0 : 2;
}
