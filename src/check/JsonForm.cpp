// The json form: one JSON document on standard output, in UTF-8, written when every script has
// been checked.
#include <memory>
#include <string>
#include <vector>

#include "DiagnosticCodes.h"
#include "DiagnosticFormats.h"
#include "JsonDocument.h"

namespace {

class TJsonForm : public TOutputForm {
 public:
  explicit TJsonForm(const TFormTarget& target) : Out(target.Out), Several(target.Several) {}

  void Checked(TCheckerPlatform&, const std::string& file, const TCheckFindings& found, TInputFile&) override {
    Scripts.push_back({file, found, ""});
  }
  void Unchecked(TCheckerPlatform&, const std::string& file, const std::string& error) override {
    Scripts.push_back({file, {}, error});
  }

  // The diagnostics with how many more were not kept: one document for a script, or, when the
  // command line named several, one whose "files" holds one such document for each. A script that
  // could not be checked has its "file" and an "error" that says why.
  bool End() override {
    if (Scripts.empty()) return true;
    nlohmann::json documents = nlohmann::json::array();
    for (const TCheckedScript& script : Scripts) {
      if (!script.Error.empty()) {
        documents.push_back({{"file", script.File}, {"error", script.Error}});
        continue;
      }
      nlohmann::json list = nlohmann::json::array();
      for (const TDiagnostic& d : script.Found.Diagnostics)
        list.push_back({{"line", d.Line},
                        {"column", d.Column},
                        {"severity", SeverityName(d.Severity)},
                        {"name", d.Name},
                        {"message", d.Text}});
      documents.push_back({{"file", script.File},
                           {"accepted", script.Found.Accepted},
                           {"diagnostics", list},
                           {"omitted", script.Found.Omitted},
                           {"omittedByCode", script.Found.OmittedByCode}});
    }
    return WriteJsonDocument(Out, Several ? nlohmann::json{{"files", documents}} : documents.front());
  }

  // A run that checked nothing is a document whose "error" says why; so is a usage error.
  bool RunError(const std::string& error) override { return WriteJsonDocument(Out, {{"error", error}}); }
  bool UsageError(const std::string& error) override { return RunError(error); }

 private:
  std::FILE* Out;
  bool Several;
  std::vector<TCheckedScript> Scripts;
};

}  // namespace

std::unique_ptr<TOutputForm> MakeJsonForm(const TFormTarget& target) { return std::make_unique<TJsonForm>(target); }
