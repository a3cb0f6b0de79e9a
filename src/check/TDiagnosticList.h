// The diagnostics that a check keeps to show, however many a script gives.
#pragma once

#include <cstddef>
#include <vector>

#include "TScriptCheck.h"

// The most diagnostics that a check keeps to show: a hostile script could give one a byte.
constexpr std::size_t ShownDiagnostics = 1000;

// Keeps the first ShownDiagnostics diagnostics by line and column, in the order they came for
// the same place; those after them are counted. Memory stays that of twice as many.
class TDiagnosticList {
 public:
  void Add(const TDiagnostic& d);
  // Hands the first diagnostics, in order, to diagnostics, and how many more there were to omitted.
  void Finish(std::vector<TDiagnostic>& diagnostics, std::size_t& omitted);

 private:
  void Trim();

  std::vector<TDiagnostic> Kept;
  std::size_t Omitted = 0;
};
