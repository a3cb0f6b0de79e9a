#include "TSuppressions.h"

#include "DiagnosticCodes.h"
#include "ScriptNames.h"

std::string TSuppressions::Disable(std::string_view code) {
  const TDiagnosticCode* known = FindDiagnosticCode(code);
  if (known == nullptr) return "no diagnostic has the code " + Quoted(code) + "; setup-ini.html lists every code";
  if (known->Severity == TSeverity::Error)
    return Quoted(code) + " is an error, which can't be turned off: the installer refuses the script";
  // The warning that a misplaced directive gives, which nothing turns off.
  if (known->Kind == TDiagnosticKind(TCheckKind::DisableMisplaced)) return Quoted(code) + " can't be turned off: the directive it names does nothing";
  Codes.emplace(code);
  return "";
}

bool TSuppressions::Hides(std::string_view code) const { return Codes.find(code) != Codes.end(); }
