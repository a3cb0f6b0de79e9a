/*
 * Collects diagnostics in a buffer that is cut back to ShownDiagnostics whenever it reaches twice
 * that. Finish cuts once more, sorts by place and filters the counts. It moves the contents out,
 * so it belongs after the last Add.
 */
#include "TDiagnosticList.h"

#include <algorithm>
#include <tuple>

namespace {

using TKept = std::pair<std::size_t, TDiagnostic>;

// The order of arrival comes last, so no two entries compare equal and the result is fixed, though
// neither sort nor nth_element is stable.
auto Place(const TKept& kept) { return std::make_tuple(kept.second.Line, kept.second.Column, kept.first); }

}  // namespace

void TDiagnosticList::Add(const TDiagnostic& d) {
  // Noted apart from Kept, since a cut may drop the entry itself.
  if (d.Severity == TSeverity::Warning) WarningCodes.insert(d.Name);
  Kept.emplace_back(Added++, d);
  if (Kept.size() == 2 * ShownDiagnostics) Trim();
}

void TDiagnosticList::Finish(std::vector<TDiagnostic>& diagnostics, std::map<std::string, std::size_t>& omitted,
                             bool& warned) {
  Trim();
  std::sort(Kept.begin(), Kept.end(), [](const TKept& a, const TKept& b) { return Place(a) < Place(b); });
  diagnostics.clear();
  diagnostics.reserve(Kept.size());
  for (TKept& d : Kept) diagnostics.push_back(std::move(d.second));
  // A code can be turned off after some of its entries were counted.
  for (auto count = Omitted.begin(); count != Omitted.end();)
    count = Suppressions.Hides(count->first) ? Omitted.erase(count) : std::next(count);
  omitted = std::move(Omitted);
  warned = std::any_of(WarningCodes.begin(), WarningCodes.end(),
                       [&](const std::string& code) { return !Suppressions.Hides(code); });
}

void TDiagnosticList::Trim() {
  Kept.erase(std::remove_if(Kept.begin(), Kept.end(), [&](const TKept& d) { return Suppressions.Hides(d.second.Name); }),
             Kept.end());
  if (Kept.size() <= ShownDiagnostics) return;
  // Errors first, then warnings, then notes: TSeverity's order.
  const auto first = [](const TKept& a, const TKept& b) {
    return std::make_tuple(a.second.Severity, Place(a)) < std::make_tuple(b.second.Severity, Place(b));
  };
  // This only parts the entries to keep from the rest; Finish sorts them.
  std::nth_element(Kept.begin(), Kept.begin() + ShownDiagnostics, Kept.end(), first);
  for (auto d = Kept.begin() + ShownDiagnostics; d != Kept.end(); ++d) ++Omitted[d->second.Name];
  Kept.resize(ShownDiagnostics);
}
