// The sarif form: one SARIF 2.1.0 log on standard output for code scanning, written when every
// script has been checked.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "DiagnosticCodes.h"
#include "DiagnosticFormats.h"
#include "Explanations.h"
#include "JsonDocument.h"
#include "SystemTexts.h"
#include "Version.h"

namespace {

// A path as the command line gave it as a URI: relative to the working folder when it is, with
// '/' for '\\' and every byte but letters, digits and "-._~/" percent-encoded; an absolute path as
// a file: URI (file:///C:/..., file:///home/..., file://server/share/...).
std::string FileUri(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  std::string uri;
  std::size_t start = 0;
  if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
    uri = "file:///" + path.substr(0, 2);
    start = 2;
  } else if (path.compare(0, 2, "//") == 0) {
    uri = "file:";
  } else if (!path.empty() && path[0] == '/') {
    uri = "file://";
  }
  static const char hex[] = "0123456789ABCDEF";
  for (std::size_t i = start; i < path.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(path[i]);
    if (std::isalnum(c) || std::strchr("-._~/", c) != nullptr)
      uri += static_cast<char>(c);
    else
      uri += {'%', hex[c >> 4], hex[c & 15]};
  }
  return uri;
}

// A rule's friendly name: the code in Pascal case, "IgnoredLine" for ignored-line.
std::string FriendlyName(std::string_view code) {
  std::string name;
  bool upper = true;
  for (const char c : code) {
    if (c != '-') name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
    upper = c == '-';
  }
  return name;
}

// A SARIF message: its text ends with a full stop, as SARIF asks of every message.
nlohmann::json Message(std::string text) {
  if (text.empty() || text.back() != '.') text += '.';
  return {{"text", text}};
}

// A SARIF notification of the run: at level, saying text, about the file at uri ("" for none).
nlohmann::json Notification(const char* level, const std::string& text, const std::string& uri) {
  nlohmann::json notification = {{"level", level}, {"message", Message(text)}};
  if (!uri.empty()) notification["locations"] = {{{"physicalLocation", {{"artifactLocation", {{"uri", uri}}}}}}};
  return notification;
}

// Writes the SARIF log of one run with results and notifications; a run that could not check a
// script, or anything, is one whose execution did not succeed.
bool WriteSarifLog(std::FILE* out, const nlohmann::json& results, const nlohmann::json& notifications,
                   bool successful) {
  nlohmann::json rules = nlohmann::json::array();
  for (const TDiagnosticCode& code : DiagnosticCodes) {
    const TExplanation* explanation = FindExplanation(code.Name);
    if (explanation == nullptr) return false;  // a code without its section: a fault the tests catch
    rules.push_back({{"id", code.Name},
                     {"name", FriendlyName(code.Name)},
                     {"shortDescription", Message(std::string(explanation->Summary))},
                     {"fullDescription", Message(std::string(explanation->Description))},
                     {"help", {{"text", explanation->Text}, {"markdown", explanation->Markdown}}},
                     {"defaultConfiguration", {{"level", SeverityName(code.Severity)}}}});
  }
  nlohmann::json invocation = {{"executionSuccessful", successful}};
  if (!notifications.empty()) invocation["toolExecutionNotifications"] = notifications;
  const nlohmann::json driver = {{"name", "setupcheck"},
                                 {"version", PROGRAM_VERSION},
                                 {"semanticVersion", PROGRAM_VERSION},
                                 {"informationUri", "https://" + Texts::MakerWebAddress},
                                 {"rules", rules}};
  return WriteJsonDocument(out, {{"$schema", "https://json.schemastore.org/sarif-2.1.0.json"},
                                 {"version", "2.1.0"},
                                 {"runs",
                                  {{{"tool", {{"driver", driver}}},
                                    {"invocations", {invocation}},
                                    {"columnKind", "unicodeCodePoints"},
                                    {"results", results}}}}});
}

class TSarifForm : public TOutputForm {
 public:
  explicit TSarifForm(const TFormTarget& target) : Out(target.Out) {}

  void Checked(TCheckerPlatform&, const std::string& file, const TCheckFindings& found, TInputFile&) override {
    Scripts.push_back({file, found, ""});
  }
  void Unchecked(TCheckerPlatform&, const std::string& file, const std::string& error) override {
    Scripts.push_back({file, {}, error});
  }
  bool End() override { return Scripts.empty() || WriteSarif(Out, Scripts); }

  // A log whose invocation did not succeed and tells why in an error notification.
  bool RunError(const std::string& error) override {
    return WriteSarifLog(Out, nlohmann::json::array(), nlohmann::json::array({Notification("error", error, "")}),
                         false);
  }
  // A command line that could not be read gets no log.
  bool UsageError(const std::string&) override { return true; }

 private:
  std::FILE* Out;
  std::vector<TCheckedScript> Scripts;
};

}  // namespace

bool WriteSarif(std::FILE* out, const std::vector<TCheckedScript>& checked) {
  nlohmann::json results = nlohmann::json::array();
  nlohmann::json notifications = nlohmann::json::array();
  bool successful = true;
  for (const TCheckedScript& script : checked) {
    const std::string uri = FileUri(script.File);
    if (!script.Error.empty()) {
      notifications.push_back(Notification("error", script.Error, uri));
      successful = false;
      continue;
    }
    for (const TDiagnostic& d : script.Found.Diagnostics) {
      const TDiagnosticCode* code = FindDiagnosticCode(d.Name);
      if (code == nullptr) return false;
      results.push_back({{"ruleId", d.Name},
                         {"ruleIndex", code - DiagnosticCodes.data()},
                         {"level", SeverityName(d.Severity)},
                         {"message", Message(d.Text)},
                         {"locations",
                          {{{"physicalLocation",
                             {{"artifactLocation", {{"uri", uri}}},
                              {"region", {{"startLine", d.Line}, {"startColumn", d.Column}}}}}}}}});
    }
    if (script.Found.Omitted != 0) notifications.push_back(Notification("note", OmittedSummary(script.Found), uri));
  }
  return WriteSarifLog(out, results, notifications, successful);
}

std::unique_ptr<TOutputForm> MakeSarifForm(const TFormTarget& target) { return std::make_unique<TSarifForm>(target); }
