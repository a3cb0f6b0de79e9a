// The gcc form: each diagnostic a FILE:LINE:COLUMN: line on standard error, as compilers write
// them, written as each script is checked. For a terminal, as compilers show theirs: the severity
// in colour, and under each diagnostic about a line that line with a caret under its column.
#include <algorithm>
#include <memory>
#include <string>

#include "DiagnosticCodes.h"
#include "DiagnosticFormats.h"
#include "Escaped.h"
#include "SourceExcerpt.h"
#include "TScriptLines.h"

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

// A terminal's colours (SGR sequences), gcc's own: the place bold, each severity in its colour,
// the caret green.
constexpr char Bold[] = "\x1b[1m", Plain[] = "\x1b[0m", CaretColour[] = "\x1b[1;32m";

const char* SeverityColour(TSeverity severity) {
  switch (severity) {
    case TSeverity::Error: return "\x1b[1;31m";
    case TSeverity::Warning: return "\x1b[1;35m";
    case TSeverity::Note: return "\x1b[1;36m";
  }
  return Bold;
}

// The script's lines, read again as the check read them, for the diagnostics in their order.
class TScriptLineFinder {
 public:
  TScriptLineFinder(TInputFile& script, TTextConverter& converter) : Script(script), Converter(converter) {}

  // The line of number in the ANSI code page, or null when the script has none such (a UTF-16
  // script has none at all; so has one that can no longer be read).
  const std::string* Find(int number) {
    if (Lines == nullptr || number < Number) {
      Lines = std::make_unique<TScriptLines>(Script, Converter);
      Number = 0;
      Readable = Script.Rewind() && Lines->Start() && !Lines->IsUtf16();
    }
    while (Readable && Number < number) {
      std::string_view line;
      TCharacters characters = 0;
      bool tooLong = false;
      Readable = Lines->Next(line, characters, tooLong) == TScriptLines::TNext::Line;
      if (Readable && ++Number == number) Current = std::string(line);
    }
    return Readable && Number == number ? &Current : nullptr;
  }

 private:
  TInputFile& Script;
  TTextConverter& Converter;
  std::unique_ptr<TScriptLines> Lines;
  bool Readable = false;  // whether Lines can give more
  int Number = 0;         // of the line in Current
  std::string Current;
};

class TGccForm : public TOutputForm {
 public:
  explicit TGccForm(const TFormTarget& target) : Err(target.Err), Program(target.Program), Styled(target.Styled) {}

  // Each diagnostic a line, then how many more were not kept, a line of the program's own.
  void Checked(TCheckerPlatform& platform, const std::string& file, const TCheckFindings& found, TInputFile& script) override {
    const std::string shown = GccFileName(file);
    TScriptLineFinder lines(script, platform);
    for (const TDiagnostic& d : found.Diagnostics) {
      const std::string place = shown + ":" + std::to_string(d.Line) + ":" + std::to_string(d.Column) + ":";
      const std::string message = d.Text + " [" + d.Name + "]";
      if (!Styled) {
        Say(platform, Err, place + " " + SeverityName(d.Severity) + ": " + message);
        continue;
      }
      // The same line as above, each piece made safe on its own: no piece can end in the middle of
      // what LogLine makes over, since a place ends with a digit and ':'.
      std::string text = Bold + LogLine(place) + Plain + " " + SeverityColour(d.Severity) + SeverityName(d.Severity) +
                         ":" + Plain + " " + LogLine(message) + "\n";
      const std::string* line = FindDiagnosticCode(d.Name)->OnLine ? lines.Find(d.Line) : nullptr;
      TSourceExcerpt excerpt;
      if (line != nullptr) {
        const std::size_t column = std::min<std::size_t>(static_cast<std::size_t>(std::max(d.Column, 1) - 1), line->size());
        if (MakeSourceExcerpt(d.Line, platform.AnsiToUtf8(*line), platform.AnsiToUtf8(line->substr(0, column)).size(),
                              excerpt))
          text += excerpt.Line + "\n" + excerpt.CaretIndent + CaretColour + "^" + Plain + "\n";
      }
      platform.WriteText(Err, text);
    }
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
  bool Styled;
};

}  // namespace

std::unique_ptr<TOutputForm> MakeGccForm(const TFormTarget& target) { return std::make_unique<TGccForm>(target); }
