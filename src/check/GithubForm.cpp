// The github form: each diagnostic a workflow command on standard output, which GitHub Actions
// shows as an annotation at the script's line and column, with no problem matcher. It is the one
// output made of commands on purpose: each text in it is made safe first, then escaped as the
// runner unescapes it, so that no text can end the command, add a property or start another.
#include <cstdio>
#include <memory>
#include <string>

#include "DiagnosticCodes.h"
#include "DiagnosticFormats.h"
#include "Escaped.h"

namespace {

// Text as the runner unescapes a command's message: '%' first, then the line ends.
std::string CommandData(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    if (c == '%')
      escaped += "%25";
    else if (c == '\r')
      escaped += "%0D";
    else if (c == '\n')
      escaped += "%0A";
    else
      escaped += c;
  }
  return escaped;
}

// Text as the runner unescapes a property's value: also the ':' that would end the properties
// and the ',' that would start another.
std::string CommandProperty(const std::string& text) {
  std::string escaped;
  for (const char c : CommandData(text)) {
    if (c == ':')
      escaped += "%3A";
    else if (c == ',')
      escaped += "%2C";
    else
      escaped += c;
  }
  return escaped;
}

const char* CommandName(TSeverity severity) {
  switch (severity) {
    case TSeverity::Error: return "error";
    case TSeverity::Warning: return "warning";
    case TSeverity::Note: return "notice";
  }
  return "error";
}

class TGithubForm : public TOutputForm {
 public:
  explicit TGithubForm(const TFormTarget& target)
      : Out(target.Out), Err(target.Err), Program(target.Program), Title("title=" + CommandProperty(Escaped(Program))) {}

  // The path as the command line gave it, which the runner takes relative to the repository's
  // root; its control bytes escaped, as everywhere.
  void Checked(TCheckerPlatform& platform, const std::string& file, const TCheckFindings& found, TInputFile&) override {
    const std::string path = "file=" + CommandProperty(Escaped(file));
    for (const TDiagnostic& d : found.Diagnostics)
      Command(CommandName(d.Severity),
              path + ",line=" + std::to_string(d.Line) + ",col=" + std::to_string(d.Column) + ",title=" +
                  CommandProperty(d.Name),
              d.Text);
    if (found.Omitted != 0) Say(platform, Err, Program + ": " + OmittedSummary(found));
  }

  // A script that could not be checked is an error annotation of the program's own, on the script.
  void Unchecked(TCheckerPlatform&, const std::string& file, const std::string& error) override {
    Command("error", "file=" + CommandProperty(Escaped(file)) + "," + Title, error);
  }
  bool End() override { return !Failed && std::fflush(Out) == 0; }
  bool RunError(const std::string& error) override {
    Command("error", Title, error);
    return End();
  }
  bool UsageError(const std::string& error) override { return RunError(error); }

 private:
  // Writes "::NAME PROPERTIES::MESSAGE", the message made one safe line first.
  void Command(const char* name, const std::string& properties, const std::string& message) {
    const std::string line = "::" + std::string(name) + " " + properties + "::" + CommandData(LogLine(message)) + "\n";
    Failed = std::fputs(line.c_str(), Out) == EOF || Failed;
  }

  std::FILE* Out;
  std::FILE* Err;
  std::string Program;
  std::string Title;  // the property of the program's own commands: its name
  bool Failed = false;
};

}  // namespace

std::unique_ptr<TOutputForm> MakeGithubForm(const TFormTarget& target) { return std::make_unique<TGithubForm>(target); }
