// The json form: one JSON document on standard output, in UTF-8, written as each script is checked.
#include <memory>
#include <string>

#include "DiagnosticCodes.h"
#include "DiagnosticFormats.h"
#include "JsonDocument.h"

namespace {

// The diagnostics of a script that was checked, with how many more were not kept.
nlohmann::json CheckedDocument(const std::string& file, const TCheckFindings& found) {
  nlohmann::json list = nlohmann::json::array();
  for (const TDiagnostic& d : found.Diagnostics)
    list.push_back({{"line", d.Line},
                    {"column", d.Column},
                    {"severity", SeverityName(d.Severity)},
                    {"name", d.Name},
                    {"message", d.Text}});
  return {{"file", file},
          {"accepted", found.Accepted},
          {"diagnostics", list},
          {"omitted", found.Omitted},
          {"omittedByCode", found.OmittedByCode}};
}

// One document for a script, or, when the command line named several, one whose "files" holds one
// such document for each. A script that could not be checked has its "file" and an "error" that
// says why.
class TJsonForm : public TOutputForm {
 public:
  explicit TJsonForm(const TFormTarget& target) : Out(target.Out), Stream(target.Out), Several(target.Several) {}

  void Checked(TCheckerPlatform&, const std::string& file, const TCheckFindings& found, TInputFile&) override {
    Add(CheckedDocument(file, found));
  }
  void Unchecked(TCheckerPlatform&, const std::string& file, const std::string& error) override {
    Add({{"file", file}, {"error", error}});
  }

  bool End() override {
    if (!Started) return true;
    if (Several) {
      Stream.Close();
      Stream.Close();
    }
    return Stream.End();
  }

  // A run that checked nothing is a document whose "error" says why; so is a usage error.
  bool RunError(const std::string& error) override { return WriteJsonDocument(Out, {{"error", error}}); }
  bool UsageError(const std::string& error) override { return RunError(error); }

 private:
  void Add(const nlohmann::json& document) {
    if (Several && !Started) {
      Stream.Open('{');
      Stream.Open('[', "files");
    }
    Started = true;
    Stream.Write(document);
  }

  std::FILE* Out;
  TJsonStream Stream;
  bool Several;
  bool Started = false;  // whether a script's document was written
};

}  // namespace

std::unique_ptr<TOutputForm> MakeJsonForm(const TFormTarget& target) { return std::make_unique<TJsonForm>(target); }
