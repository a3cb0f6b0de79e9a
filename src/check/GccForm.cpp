// The gcc form: each diagnostic a FILE:LINE:COLUMN: line on standard error, as compilers write
// them, written as each script is checked.
#include <memory>
#include <string>

#include "DiagnosticCodes.h"
#include "DiagnosticFormats.h"
#include "Escaped.h"

namespace {

// The script's name as a gcc line starts with it: "./" before a name that starts with ':', so that
// the line holds the path (where LogLine would escape the ':' of a "::" that starts it), and no ':'
// before a digit, which a problem matcher would take for the end of the name and the line number.
// Windows names hold no ':'.
std::string GccFileName(const std::string& file) {
  std::string name = file.empty() || file.front() != ':' ? "" : "./";
  for (std::size_t i = 0; i < file.size(); ++i)
    name += file[i] == ':' && i + 1 < file.size() && file[i + 1] >= '0' && file[i + 1] <= '9' ? std::string("\\x3a")
                                                                                            : std::string(1, file[i]);
  return name;
}

class TGccForm : public TOutputForm {
 public:
  explicit TGccForm(const TFormTarget& target) : Err(target.Err), Program(target.Program) {}

  // Each diagnostic a line, then how many more were not kept, a line of the program's own.
  void Checked(TCheckerPlatform& platform, const std::string& file, const TCheckFindings& found) override {
    const std::string shown = GccFileName(file);
    for (const TDiagnostic& d : found.Diagnostics)
      Say(platform, Err, shown + ":" + std::to_string(d.Line) + ":" + std::to_string(d.Column) + ": " +
                             SeverityName(d.Severity) + ": " + d.Text + " [" + d.Name + "]");
    if (found.Omitted != 0) Say(platform, Err, Program + ": " + OmittedSummary(found));
  }

  // What went wrong is the run's own line on standard error: there is nothing to add.
  void Unchecked(TCheckerPlatform&, const std::string&, const std::string&) override {}
  bool End() override { return true; }
  bool RunError(const std::string&) override { return true; }
  bool UsageError(const std::string&) override { return true; }

 private:
  std::FILE* Err;
  std::string Program;
};

}  // namespace

std::unique_ptr<TOutputForm> MakeGccForm(const TFormTarget& target) { return std::make_unique<TGccForm>(target); }
