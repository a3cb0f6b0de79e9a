// Every diagnostic that setupcheck can report has a stable code, the name that its section in the
// author's guide, --explain, --format sarif and the gcc and JSON forms give it; each code has one
// severity. DiagnosticCodes lists them all: a diagnostic with a code not listed there is a fault.
#pragma once

#include <string_view>
#include <vector>

enum class TSeverity { Error, Warning, Note };

struct TDiagnosticCode {
  std::string_view Name;  // kebab-case, the heading of its section in docs/setup-ini.md
  TSeverity Severity;
};

extern const std::vector<TDiagnosticCode> DiagnosticCodes;

// The code named name, or null.
const TDiagnosticCode* FindDiagnosticCode(std::string_view name);

// "error", "warning" or "note".
const char* SeverityName(TSeverity severity);
