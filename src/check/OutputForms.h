// The forms of the diagnostics by the names that --format takes. A form is its writer's file
// (see DiagnosticFormats.h) and its row here; the option parser and the usage read the table.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

class TOutputForm;
struct TFormTarget;

struct TOutputFormEntry {
  std::string_view Name;  // as --format names it
  bool OnStandardOutput;  // whether it writes standard output, where the other modes write theirs
  std::unique_ptr<TOutputForm> (*Make)(const TFormTarget& target);
};

// Every form; the first is the one of a run that names none.
extern const std::vector<TOutputFormEntry> OutputForms;

// The form named name, or null.
const TOutputFormEntry* FindOutputForm(std::string_view name);
