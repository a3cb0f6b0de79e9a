/*
 * Buffers found diagnostics and cuts the buffer back whenever it fills. Add appends and triggers
 * the cut, Trim drops hidden codes and counts what it cuts, and Finish trims once more, sorts by
 * place and makes the messages. Warning codes are kept apart, so a warning that was cut still
 * counts.
 */
#include "TDiagnosticList.h"

#include <algorithm>
#include <tuple>

namespace {

using TKept = std::pair<std::size_t, TFoundDiagnostic>;

// The arrival number breaks ties, so the unstable sort and nth_element still give one fixed
// result.
auto Place(const TKept& kept) { return std::make_tuple(kept.second.Line, kept.second.Column, kept.first); }

}  // namespace

void TDiagnosticList::Add(const TFoundDiagnostic& d) {
  if (d.Code->Severity == TSeverity::Warning) WarningCodes.insert(d.Code);
  Kept.emplace_back(Added++, d);
  // Trim leaves at most 1000 entries and each call adds one, so the size can't step over 2000.
  if (Kept.size() == 2 * ShownDiagnostics) Trim();
}

void TDiagnosticList::Finish(std::vector<TDiagnostic>& diagnostics, std::map<std::string, std::size_t>& omitted,
                             bool& warned) {
  Trim();
  std::sort(Kept.begin(), Kept.end(), [](const TKept& a, const TKept& b) { return Place(a) < Place(b); });
  diagnostics.clear();
  diagnostics.reserve(Kept.size());
  for (const TKept& d : Kept) diagnostics.push_back(Shown(d.second));
  Kept.clear();
  omitted.clear();
  // A code may be turned off after Trim counted it, so it is filtered again.
  for (const auto& [code, count] : Omitted)
    if (!Suppressions.Hides(code->Name)) omitted[std::string(code->Name)] += count;
  warned = std::any_of(WarningCodes.begin(), WarningCodes.end(),
                       [&](const TDiagnosticCode* code) { return !Suppressions.Hides(code->Name); });
}

void TDiagnosticList::Trim() {
  Kept.erase(std::remove_if(Kept.begin(), Kept.end(),
                            [&](const TKept& d) { return Suppressions.Hides(d.second.Code->Name); }),
             Kept.end());
  if (Kept.size() <= ShownDiagnostics) return;
  // Errors first, then warnings, then notes: TSeverity's order.
  const auto first = [](const TKept& a, const TKept& b) {
    return std::make_tuple(a.second.Code->Severity, Place(a)) < std::make_tuple(b.second.Code->Severity, Place(b));
  };
  std::nth_element(Kept.begin(), Kept.begin() + ShownDiagnostics, Kept.end(), first);
  for (auto d = Kept.begin() + ShownDiagnostics; d != Kept.end(); ++d) ++Omitted[d->second.Code];
  Kept.erase(Kept.begin() + ShownDiagnostics, Kept.end());
}
