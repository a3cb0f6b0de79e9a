#include "DiagnosticFormats.h"

#include <nlohmann/json.hpp>

#include "Escaped.h"
#include "TDiagnosticList.h"

void WriteGcc(TPlatform& platform, std::FILE* err, const std::string& file, const TCheckFindings& found) {
  for (const TDiagnostic& d : found.Diagnostics) {
    Say(platform, err, file + ":" + std::to_string(d.Line) + ":" + std::to_string(d.Column) + ": " +
                           SeverityName(d.Severity) + ": " + platform.AnsiToUtf8(d.Text) + " [" + d.Name + "]");
  }
  if (found.Omitted != 0)
    Say(platform, err, "setupcheck: " + std::to_string(found.Omitted) + " more diagnostics after the first " +
                           std::to_string(ShownDiagnostics) + " are not shown");
}

// The messages, which quote the script, are ANSI text, and a file name that is no UTF-8 has
// U+FFFD for each byte that makes it so.
bool WriteJson(TPlatform& platform, std::FILE* out, const std::string& file, const TCheckFindings& found) {
  nlohmann::json list = nlohmann::json::array();
  for (const TDiagnostic& d : found.Diagnostics)
    list.push_back({{"line", d.Line},
                    {"column", d.Column},
                    {"severity", SeverityName(d.Severity)},
                    {"name", d.Name},
                    {"message", platform.AnsiToUtf8(d.Text)}});
  const nlohmann::json document = {
      {"file", file}, {"accepted", found.Accepted}, {"diagnostics", list}, {"omitted", found.Omitted}};
  const std::string text = document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  return std::fwrite(text.data(), 1, text.size(), out) == text.size() && std::fflush(out) == 0;
}
