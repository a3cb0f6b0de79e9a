// The diagnostics that a check keeps to show, however many a script gives.
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "TScriptCheck.h"
#include "TSuppressions.h"

// The most diagnostics that a check keeps to show: a hostile script could give one a byte.
constexpr std::size_t ShownDiagnostics = 1000;

// Keeps the first ShownDiagnostics diagnostics by line and column, in the order they came for
// the same place, leaving out those that suppressions hide; those after them are counted. Memory
// stays that of twice as many.
class TDiagnosticList {
 public:
  // suppressions may turn more codes off while the list fills: what they hide at the end is left
  // out, even if it came before.
  explicit TDiagnosticList(const TSuppressions& suppressions) : Suppressions(suppressions) {}
  void Add(const TDiagnostic& d);
  // Hands the first diagnostics, in order, to diagnostics, how many more there were to omitted,
  // and whether any warning was added that suppressions do not hide, shown or omitted, to warned.
  void Finish(std::vector<TDiagnostic>& diagnostics, std::size_t& omitted, bool& warned);

 private:
  void Trim();

  const TSuppressions& Suppressions;
  std::vector<TDiagnostic> Kept;
  std::size_t Omitted = 0;
  std::set<std::string, std::less<>> WarningCodes;  // the codes of every warning added
};
