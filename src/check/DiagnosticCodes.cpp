#include "DiagnosticCodes.h"

#include <algorithm>

#include "Explanations.h"

// A new diagnostic adds its code here and its section, headed by the code, to docs/setup-ini.md.
const std::vector<TDiagnosticCode> DiagnosticCodes = {
    // The lines that the installer refuses, and what it refuses before it reads the script.
    {"text-before-section", TSeverity::Error},
    {"utf16-script", TSeverity::Error},
    {"header-case", TSeverity::Error},
    {"header-spaces", TSeverity::Error},
    {"misspelt-header", TSeverity::Error},
    {"semicolon-comment", TSeverity::Error},
    {"bracket-in-comment", TSeverity::Error},
    {"stray-bracket", TSeverity::Error},
    {"line-too-long", TSeverity::Error},
    {"about-too-long", TSeverity::Error},
    {"absolute-path", TSeverity::Error},
    {"parent-folder", TSeverity::Error},
    {"trailing-separator", TSeverity::Error},
    {"forbidden-character", TSeverity::Error},
    {"lost-character", TSeverity::Error},
    {"stream-name", TSeverity::Error},
    {"altered-name", TSeverity::Error},
    {"device-name", TSeverity::Error},
    {"no-target", TSeverity::Error},
    {"empty-target", TSeverity::Error},
    {"command-too-long", TSeverity::Error},
    {"too-many-game-files", TSeverity::Error},
    {"oem-unwritable", TSeverity::Error},
    {"missing-data-file", TSeverity::Error},
    {"shadowing-tool", TSeverity::Error},
    // What the installer accepts but probably does not do what the author meant.
    {"ignored-line", TSeverity::Warning},
    {"lookahead-untested", TSeverity::Warning},
    {"lookahead-header", TSeverity::Warning},
    {"info-replaced", TSeverity::Warning},
    {"spaces-only", TSeverity::Warning},
    {"case-clash", TSeverity::Warning},
    {"never-rebuilt", TSeverity::Warning},
    {"unused-target", TSeverity::Warning},
    {"no-command", TSeverity::Warning},
    {"rebuild-again", TSeverity::Warning},
    {"equals-in-target", TSeverity::Warning},
    {"about-lost-character", TSeverity::Warning},
    {"disable-misplaced", TSeverity::Warning},
    {"disable-invalid", TSeverity::Warning},
    // What the check itself could not do.
    {"no-data-folder", TSeverity::Note},
    // What the installer takes care of itself.
    {"needs-escaping", TSeverity::Note},
};

const TDiagnosticCode* FindDiagnosticCode(std::string_view name) {
  const auto found = std::find_if(DiagnosticCodes.begin(), DiagnosticCodes.end(),
                                  [&](const TDiagnosticCode& code) { return code.Name == name; });
  return found == DiagnosticCodes.end() ? nullptr : &*found;
}

const char* SeverityName(TSeverity severity) {
  switch (severity) {
    case TSeverity::Error: return "error";
    case TSeverity::Warning: return "warning";
    case TSeverity::Note: return "note";
  }
  return "";
}

const TExplanation* FindExplanation(std::string_view code) {
  const TExplanation* end = Explanations + ExplanationCount;
  const TExplanation* found = std::find_if(Explanations, end, [&](const TExplanation& e) { return e.Code == code; });
  return found == end ? nullptr : found;
}
