#include "TDiagnosticList.h"

#include <algorithm>

void TDiagnosticList::Add(const TDiagnostic& d) {
  Kept.push_back(d);
  if (Kept.size() == 2 * ShownDiagnostics) Trim();
}

void TDiagnosticList::Finish(std::vector<TDiagnostic>& diagnostics, std::size_t& omitted) {
  Trim();
  omitted = Omitted;
  diagnostics = std::move(Kept);
}

void TDiagnosticList::Trim() {
  std::stable_sort(Kept.begin(), Kept.end(), [](const TDiagnostic& a, const TDiagnostic& b) {
    return a.Line != b.Line ? a.Line < b.Line : a.Column < b.Column;
  });
  if (Kept.size() <= ShownDiagnostics) return;
  Omitted += Kept.size() - ShownDiagnostics;
  Kept.resize(ShownDiagnostics);
}
