#include "TDiagnosticList.h"

#include <algorithm>

void TDiagnosticList::Add(const TDiagnostic& d) {
  if (d.Severity == TSeverity::Warning) WarningCodes.insert(d.Name);
  Kept.push_back(d);
  if (Kept.size() == 2 * ShownDiagnostics) Trim();
}

void TDiagnosticList::Finish(std::vector<TDiagnostic>& diagnostics, std::size_t& omitted, bool& warned) {
  Trim();
  omitted = Omitted;
  diagnostics = std::move(Kept);
  warned = std::any_of(WarningCodes.begin(), WarningCodes.end(),
                       [&](const std::string& code) { return !Suppressions.Hides(code); });
}

void TDiagnosticList::Trim() {
  Kept.erase(std::remove_if(Kept.begin(), Kept.end(),
                            [&](const TDiagnostic& d) { return Suppressions.Hides(d.Name); }),
             Kept.end());
  std::stable_sort(Kept.begin(), Kept.end(), [](const TDiagnostic& a, const TDiagnostic& b) {
    return a.Line != b.Line ? a.Line < b.Line : a.Column < b.Column;
  });
  if (Kept.size() <= ShownDiagnostics) return;
  Omitted += Kept.size() - ShownDiagnostics;
  Kept.resize(ShownDiagnostics);
}
