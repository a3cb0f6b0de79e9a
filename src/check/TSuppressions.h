// The codes whose warnings and notes a check leaves out: those given by --disable and those of the
// script's "# setupcheck: disable=" line. Errors, the installer's refusals, are always shown.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "DiagnosticCodes.h"

class TSuppressions {
 public:
  // Turns the code's warnings or notes off. Returns "" or why it can't: no diagnostic has that code,
  // or it is an error's (the code quoted in the ANSI code page's bytes, as given).
  std::string Disable(std::string_view code);
  // Leaves out the codes that other leaves out too.
  void Add(const TSuppressions& other) { Codes.insert(other.Codes.begin(), other.Codes.end()); }
  // Turns the code's warnings or notes off; false, with the why left unmade, when it can't.
  bool TryDisable(std::string_view code);
  // Returns true iff the diagnostics of code are left out.
  bool Hides(std::string_view code) const;

 private:
  std::set<std::string, std::less<>> Codes;
};

// The codes of list, separated by commas, each without the spaces and tabs around it (views of list).
std::vector<std::string_view> SplitCodes(std::string_view list);
