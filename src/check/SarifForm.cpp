// The sarif form: one SARIF 2.1.0 log on standard output for code scanning, written as each script
// is checked.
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

// The tool: setupcheck, with a rule for each code of DiagnosticCodes, described by its section of
// the guide; null when a code lacks its section, a fault that the tests catch.
nlohmann::json Tool() {
  nlohmann::json rules = nlohmann::json::array();
  for (const TDiagnosticCode& code : DiagnosticCodes) {
    const TExplanation* explanation = FindExplanation(code.Name);
    if (explanation == nullptr) return nullptr;
    rules.push_back({{"id", code.Name},
                     {"name", FriendlyName(code.Name)},
                     {"shortDescription", Message(std::string(explanation->Summary))},
                     {"fullDescription", Message(std::string(explanation->Description))},
                     {"help", {{"text", explanation->Text}, {"markdown", explanation->Markdown}}},
                     {"defaultConfiguration", {{"level", SeverityName(code.Severity)}}}});
  }
  return {{"driver",
           {{"name", "setupcheck"},
            {"version", PROGRAM_VERSION},
            {"semanticVersion", PROGRAM_VERSION},
            {"informationUri", "https://" + Texts::MakerWebAddress},
            {"rules", rules}}}};
}

// One SARIF 2.1.0 log of one run, written as each script is checked: a result for each
// diagnostic, at its script's line and column, then the run's invocation and its tool. A script
// that could not be checked is an error notification of the invocation, about the script, which
// then did not succeed; one with diagnostics not shown, a note of how many. The notifications wait
// for the end: one a script at most.
class TSarifForm : public TOutputForm {
 public:
  explicit TSarifForm(const TFormTarget& target) : Stream(target.Out) {}

  void Checked(TCheckerPlatform&, const std::string& file, const TCheckFindings& found, TInputFile&) override {
    Begin();
    const std::string uri = FileUri(file);
    for (const TDiagnostic& d : found.Diagnostics) {
      const TDiagnosticCode* code = FindDiagnosticCode(d.Name);
      if (code == nullptr) {
        Faulty = true;
        continue;
      }
      Stream.Write({{"ruleId", d.Name},
                    {"ruleIndex", code - DiagnosticCodes.data()},
                    {"level", SeverityName(d.Severity)},
                    {"message", Message(d.Text)},
                    {"locations",
                     {{{"physicalLocation",
                        {{"artifactLocation", {{"uri", uri}}},
                         {"region", {{"startLine", d.Line}, {"startColumn", d.Column}}}}}}}}});
    }
    if (found.Omitted != 0) Notifications.push_back(Notification("note", OmittedSummary(found), uri));
  }
  void Unchecked(TCheckerPlatform&, const std::string& file, const std::string& error) override {
    Fail(error, FileUri(file));
  }
  bool End() override { return !Started || Finish(); }

  // A log whose invocation did not succeed and tells why in an error notification.
  bool RunError(const std::string& error) override {
    Fail(error, "");
    return Finish();
  }
  // A command line that could not be read gets no log.
  bool UsageError(const std::string&) override { return true; }

 private:
  void Begin() {
    if (Started) return;
    Started = true;
    Stream.Open('{');
    Stream.Write("https://json.schemastore.org/sarif-2.1.0.json", "$schema");
    Stream.Open('[', "runs");
    Stream.Open('{');
    Stream.Write("unicodeCodePoints", "columnKind");
    Stream.Open('[', "results");
  }

  // The run did not succeed, and says why, about the file at uri ("" for none).
  void Fail(const std::string& error, const std::string& uri) {
    Begin();
    Notifications.push_back(Notification("error", error, uri));
    Successful = false;
  }

  bool Finish() {
    Stream.Close();
    nlohmann::json invocation = {{"executionSuccessful", Successful}};
    if (!Notifications.empty()) invocation["toolExecutionNotifications"] = Notifications;
    Stream.Write(nlohmann::json::array({invocation}), "invocations");
    const nlohmann::json tool = Tool();
    Stream.Write(tool, "tool");
    Stream.Close();
    Stream.Close();
    Stream.Write("2.1.0", "version");
    Stream.Close();
    return Stream.End() && !Faulty && !tool.is_null();
  }

  TJsonStream Stream;
  bool Started = false;
  bool Successful = true;
  bool Faulty = false;  // a diagnostic without its row
  nlohmann::json Notifications = nlohmann::json::array();
};

}  // namespace

std::unique_ptr<TOutputForm> MakeSarifForm(const TFormTarget& target) { return std::make_unique<TSarifForm>(target); }
