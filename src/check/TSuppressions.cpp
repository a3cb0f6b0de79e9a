#include "TSuppressions.h"

#include "DiagnosticCodes.h"

std::string TSuppressions::Disable(std::string_view code) { return TryDisable(code) ? "" : WhyNotDisabled(code); }

bool TSuppressions::TryDisable(std::string_view code) {
  if (!CanDisable(code)) return false;
  Codes.emplace(code);
  return true;
}

bool TSuppressions::Hides(std::string_view code) const { return Codes.find(code) != Codes.end(); }
