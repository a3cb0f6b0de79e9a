#include "DiagnosticFormats.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include <nlohmann/json.hpp>

#include "DiagnosticCodes.h"
#include "Escaped.h"
#include "Explanations.h"
#include "SystemTexts.h"
#include "Version.h"

namespace {

// The document as a CI log may print it: no line of it a workflow command.
bool WriteDocument(std::FILE* out, const nlohmann::json& document) {
  const std::string text = LogJson(document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace)) + "\n";
  return std::fwrite(text.data(), 1, text.size(), out) == text.size() && std::fflush(out) == 0;
}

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

// How many diagnostics of each code were not shown, in the order of the table of codes (errors,
// warnings, notes): "999 more ignored-line warnings and 1 more spaces-only warning not shown".
std::string OmittedSummary(const TCheckFindings& found) {
  std::vector<std::string> counts;
  for (const TDiagnosticCode& code : DiagnosticCodes) {
    const auto omitted = found.OmittedByCode.find(std::string(code.Name));
    if (omitted == found.OmittedByCode.end()) continue;
    counts.push_back(std::to_string(omitted->second) + " more " + std::string(code.Name) + " " +
                     SeverityName(code.Severity) + (omitted->second == 1 ? "" : "s"));
  }
  std::string summary;
  for (std::size_t i = 0; i < counts.size(); ++i)
    summary += (i == 0 ? "" : i + 1 == counts.size() ? " and " : ", ") + counts[i];
  return summary + " not shown";
}

}  // namespace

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

}  // namespace

void WriteGcc(TPlatform& platform, std::FILE* err, const std::string& program, const std::string& file,
              const TCheckFindings& found) {
  const std::string shown = GccFileName(file);
  for (const TDiagnostic& d : found.Diagnostics) {
    Say(platform, err, shown + ":" + std::to_string(d.Line) + ":" + std::to_string(d.Column) + ": " +
                           SeverityName(d.Severity) + ": " + d.Text + " [" + d.Name + "]");
  }
  if (found.Omitted != 0) Say(platform, err, program + ": " + OmittedSummary(found));
}

// A message or a file name that is no UTF-8 has U+FFFD for each byte that makes it so.
bool WriteJson(std::FILE* out, const std::vector<TCheckedScript>& checked, bool several) {
  nlohmann::json documents = nlohmann::json::array();
  for (const TCheckedScript& script : checked) {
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
  return WriteDocument(out, several ? nlohmann::json{{"files", documents}} : documents.front());
}

bool WriteJsonError(std::FILE* out, const std::string& error) { return WriteDocument(out, {{"error", error}}); }

namespace {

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
  return WriteDocument(out, {{"$schema", "https://json.schemastore.org/sarif-2.1.0.json"},
                             {"version", "2.1.0"},
                             {"runs",
                              {{{"tool", {{"driver", driver}}},
                                {"invocations", {invocation}},
                                {"columnKind", "unicodeCodePoints"},
                                {"results", results}}}}});
}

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

bool WriteRunError(TCheckOptions::TFormat format, std::FILE* out, const std::string& error) {
  if (format == TCheckOptions::TFormat::Json) return WriteJsonError(out, error);
  if (format == TCheckOptions::TFormat::Sarif)
    return WriteSarifLog(out, nlohmann::json::array(), nlohmann::json::array({Notification("error", error, "")}),
                         false);
  return true;
}
