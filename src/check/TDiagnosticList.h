// The diagnostics that a check keeps to show, however many a script gives.
#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "TScriptCheck.h"
#include "TSuppressions.h"

// The most diagnostics that a check keeps to show: a hostile script could give one a byte.
constexpr std::size_t ShownDiagnostics = 1000;

// Keeps ShownDiagnostics of the diagnostics that suppressions do not hide: the first errors by
// line and column, then the first warnings, then the first notes, as many as there is room for;
// those left out are counted by code, and their messages never made. So no error hides behind
// warnings. Memory stays that of twice as many.
class TDiagnosticList {
 public:
  // suppressions may turn more codes off while the list fills: what they hide at the end is left
  // out, even if it came before.
  explicit TDiagnosticList(const TSuppressions& suppressions) : Suppressions(suppressions) {}
  void Add(const TFoundDiagnostic& d);
  // Hands the diagnostics kept to diagnostics, their messages made, by line and column and in the
  // order they came for the same place; how many more there were of each code to omitted; and
  // whether any warning was added that suppressions do not hide, shown or omitted, to warned.
  void Finish(std::vector<TDiagnostic>& diagnostics, std::map<std::string, std::size_t>& omitted, bool& warned);

 private:
  void Trim();

  const TSuppressions& Suppressions;
  std::vector<std::pair<std::size_t, TFoundDiagnostic>> Kept;  // with the order they came in
  std::size_t Added = 0;
  std::map<const TDiagnosticCode*, std::size_t> Omitted;
  std::set<const TDiagnosticCode*> WarningCodes;  // the rows of every warning added
};
