/*
 * Maps each form's name to the function that makes its writer, and looks rows up by exact,
 * case-sensitive name.
 */
#include "OutputForms.h"

#include "DiagnosticFormats.h"

// Each form's writer, in its own file.
std::unique_ptr<TOutputForm> MakeGccForm(const TFormTarget& target);
std::unique_ptr<TOutputForm> MakeJsonForm(const TFormTarget& target);
std::unique_ptr<TOutputForm> MakeSarifForm(const TFormTarget& target);
std::unique_ptr<TOutputForm> MakeGithubForm(const TFormTarget& target);

const std::vector<TOutputFormEntry> OutputForms = {
    {"gcc", false, MakeGccForm},
    {"json", true, MakeJsonForm},
    {"sarif", true, MakeSarifForm},
    {"github", true, MakeGithubForm},
};

const TOutputFormEntry* FindOutputForm(std::string_view name) {
  // By reference, since the address returned must be that of the table's own row, not of a loop
  // copy.
  for (const TOutputFormEntry& form : OutputForms)
    if (form.Name == name) return &form;
  return nullptr;
}
