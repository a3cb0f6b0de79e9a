#include "TScriptReader.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "ScriptNames.h"
#include "Utf8.h"
#include "TScriptLines.h"

namespace {

using namespace std::string_view_literals;

bool Contains(std::string_view text, char c) { return text.find(c) != std::string_view::npos; }

std::string Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return "";
  return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

// The header that line is but for its case or the spaces around it, or null.
const TScriptHeader* LooseHeader(std::string_view line) {
  const std::string upper = AsciiUpper(Trimmed(line));
  for (const TScriptHeader& header : ScriptHeaders)
    if (upper == header.Text) return &header;
  return nullptr;
}

// How many single-character insertions, deletions and replacements make one text the other.
// Past limit, only that it is more: limit + 1.
std::size_t EditDistance(std::string_view one, std::string_view other, std::size_t limit) {
  if ((one.size() > other.size() ? one.size() - other.size() : other.size() - one.size()) > limit) return limit + 1;
  std::vector<std::size_t> row(other.size() + 1);
  for (std::size_t j = 0; j < row.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= one.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j < row.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (one[i - 1] == other[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return std::min(row.back(), limit + 1);
}

// The header that line, a bracketed word, would be but for at most two letters in any case
// (the nearest, the first tested of those as near), or null.
const TScriptHeader* MisspeltHeader(std::string_view line) {
  constexpr std::size_t Edits = 2;
  const std::string upper = AsciiUpper(Trimmed(line));
  if (upper.size() < 2 || upper.size() > InsertCompressedHeader.size() + Edits || upper.front() != '[' ||
      upper.back() != ']' || upper.find_first_of("[]", 1) != upper.size() - 1)
    return nullptr;
  const TScriptHeader* nearest = nullptr;
  std::size_t best = Edits + 1;
  for (const TScriptHeader& header : ScriptHeaders)
    if (const std::size_t edits = EditDistance(upper, header.Text, Edits); edits < best) {
      best = edits;
      nearest = &header;
    }
  return nearest;
}

// The header that a refused line is taken for when the check goes on, or null.
const TScriptHeader* AssumedHeader(std::string_view line) {
  const TScriptHeader* loose = LooseHeader(line);
  return loose != nullptr ? loose : MisspeltHeader(line);
}

// Why a line that the pass left unrecognised is refused, with the fix where one is plain.
struct TExplained {
  std::string Reason;
  std::string_view Code;
};

TExplained ExplainUnrecognised(std::string_view line) {
  const std::string quoted = Quoted(line);
  const bool brackets = Contains(line, '[') || Contains(line, ']');
  if (const std::string trimmed = Trimmed(line); !trimmed.empty() && trimmed.front() == ';')
    return {quoted + " is not a comment: a comment holds '#'" + (brackets ? ", and no '[' or ']'" : ""),
            "semicolon-comment"};
  if (!brackets)
    return {quoted + " stands before any section: start the script with a header, a comment or a blank line",
            "text-before-section"};
  if (const TScriptHeader* loose = LooseHeader(line)) {
    const std::string header(loose->Text);
    if (Trimmed(line) == header) return {quoted + " is not a header: remove the spaces around " + header, "header-spaces"};
    return {quoted + " is not a header: headers are upper case, " + header, "header-case"};
  }
  if (const TScriptHeader* near = MisspeltHeader(line))
    return {quoted + " is not a header: did you mean " + std::string(near->Text) + "?", "misspelt-header"};
  if (Contains(line, '#')) return {"a comment can't hold '[' or ']': " + quoted, "bracket-in-comment"};
  static const std::string headers = [] {
    std::string list;
    for (const TScriptHeader& header : ScriptHeaders)
      list += (list.empty() ? "" : &header == std::end(ScriptHeaders) - 1 ? " and " : ", ") + std::string(header.Text);
    return list;
  }();
  return {quoted + " holds '[' or ']', which only the headers " + headers + " may", "stray-bracket"};
}

class TReader {
 public:
  TReader(TInputFile& script, TPlatform& platform, TScriptSink& sink, std::string aboutText)
      : Lines(script, platform), Sink(sink) {
    Result.AboutText = std::move(aboutText);
  }

  TScriptResult Run() {
    if (!Lines.Start()) return Fail(TScriptOutcome::ReadFailed);
    // Every line of UTF-16 would be refused or misread: one refusal says why, and the read ends.
    if (Lines.IsUtf16()) {
      LineNumber = 1;
      Refuse(TScriptOutcome::ScriptError,
             "the script is saved as UTF-16 (Notepad's \"Unicode\" or \"UTF-16 LE\"), which the installer reads as "
             "bytes: save it as \"UTF-8\" or \"ANSI\"",
             1, "utf16-script");
      return Result;
    }
    // An empty script has no lines: the one blank pass it would make does nothing.
    if (!Read()) return Result;
    for (;;) {
      const TLineMode mode = LineMode;
      const TSectionAction action = SectionAction;
      bool starts = false, ends = false;
      // A comment or a blank line ends the section; a bracket outside a header is not understood.
      if (Holds(Characters, HoldsHash) || Line.empty()) {
        Take(TLineMode::Accepted, TSectionAction::None);
        ends = true;
      }
      if (Holds(Characters, HoldsOpenBracket | HoldsCloseBracket)) Take(TLineMode::Unrecognised, TSectionAction::None);
      // A header that looks ahead makes the line after it the current one, and the headers after
      // it in the table are tested on that line: after a look-ahead only a header tested later
      // starts a section.
      for (const TScriptHeader& header : ScriptHeaders) {
        if (Line != header.Text) continue;
        Take(header.LineMode, header.SectionAction);
        if (header.SectionAction == TSectionAction::AboutLine) Result.AboutText.clear();
        if (!header.LooksAhead) {
          starts = true;
        } else if (!LookAhead(header.Text)) {
          return Result;
        }
      }
      Report(starts, ends);

      if (LineMode == TLineMode::Unrecognised) {
        TExplained why = ExplainUnrecognised(Line);
        if (!Refuse(TScriptOutcome::ScriptError, std::move(why.Reason), BracketColumn(), why.Code)) return Result;
        if (const TScriptHeader* header = AssumedHeader(Line)) {
          Line = header->Text;
          Characters = CharactersOf(Line);
          continue;
        }
        LineMode = mode;
        SectionAction = action;
      } else if (!Act()) {
        return Result;
      }
      if (!Read()) return Result;
    }
  }

 private:
  // Reads the next line into Line; fetchedBy names the header that looks ahead. False at the end of
  // the script, when the read failed, or when a line too long ends the read; a sink that goes on
  // past that line gets the one after it.
  bool Read(std::string_view fetchedBy = {}) {
    for (;;) {
      bool tooLong = false;
      const TScriptLines::TNext next = Lines.Next(Line, Characters, tooLong);
      Written = Lines.Written();
      if (next == TScriptLines::TNext::ReadError) {
        Fail(TScriptOutcome::ReadFailed);
        return false;
      }
      if (next == TScriptLines::TNext::End) return false;
      ++LineNumber;
      FetchedBy = fetchedBy;
      if (!tooLong) return true;
      if (!Refuse(TScriptOutcome::ScriptError, "the line is longer than " + std::to_string(MaxLineBytes) + " bytes",
                  static_cast<int>(MaxLineBytes) + 1, "line-too-long"))
        return false;
    }
  }

  // Tells the sink how the pass took the current line, then reads the line after the header it is.
  bool LookAhead(std::string_view header) {
    Report(true, false);
    return Read(header);
  }

  void Take(TLineMode lineMode, TSectionAction sectionAction) {
    LineMode = lineMode;
    SectionAction = sectionAction;
  }

  void Report(bool startsSection, bool endsSection) {
    const TScriptHeader* header = nullptr;
    if (Holds(Characters, HoldsOpenBracket))
      for (const TScriptHeader& each : ScriptHeaders)
        if (Line == each.Text) header = &each;
    Sink.See({LineNumber, Line, Characters, LineMode, SectionAction, header, startsSection, endsSection, FetchedBy,
              Written});
  }

  int BracketColumn() const {
    const std::size_t bracket = Line.find_first_of("[]");
    return bracket == std::string_view::npos ? 1 : static_cast<int>(bracket) + 1;
  }

  // Carries out SectionAction on the current line; false when the read ends there. A line refused
  // while the reader goes on is absent.
  bool Act() {
    switch (SectionAction) {
      case TSectionAction::SetTarget:
        if (!NameIsFine()) {
          TargetAssumed = true;
          return !Stopped;
        }
        Target = Line;
        TargetSet = true;
        return Emit(TActionKind::SetTarget);
      case TSectionAction::Insert:
      case TSectionAction::InsertCompressed:
        if (Line.empty()) return true;  // an empty file name inserts nothing
        if (!NameIsFine() || !TargetIsFine()) return !Stopped;
        return Emit(SectionAction == TSectionAction::Insert ? TActionKind::Insert : TActionKind::InsertCompressed);
      case TSectionAction::Rebuild:
        if (!TargetIsFine()) return !Stopped;
        return Emit(TActionKind::Rebuild);
      case TSectionAction::AboutLine:
        if (AboutTooLong) return true;
        if (Result.AboutText.size() + Line.size() + 1 > MaxAboutBytes) {
          AboutTooLong = true;
          const std::size_t fits = MaxAboutBytes - Result.AboutText.size();
          return Refuse(TScriptOutcome::ScriptError,
                        "the about text would be longer than " + std::to_string(MaxAboutBytes) +
                            " bytes from this line on: shorten the [INFO] section",
                        static_cast<int>(fits) + 1, "about-too-long");
        }
        Result.AboutText += Line;
        Result.AboutText += '\n';
        return true;
      case TSectionAction::None:
        return true;
    }
    return true;
  }

  bool NameIsFine() {
    const TNameRefusal refusal = RefuseName(
        Line, Characters, SectionAction == TSectionAction::SetTarget ? TNameKind::Target : TNameKind::DataFile);
    if (refusal.Reason.empty()) return true;
    const int column = static_cast<int>(refusal.Position) + 1;
    // A "?" that stands for a character of the script that the ANSI code page lacks.
    if (refusal.Code == "forbidden-character" && !Written.empty() && Line[refusal.Position] == '?')
      Refuse(TScriptOutcome::ScriptError, Quoted(Line) + " holds a character that the ANSI code page lacks, read as '?'",
             column, "lost-character");
    else
      Refuse(TScriptOutcome::ScriptError, refusal.Reason, column, refusal.Code);
    return false;
  }

  // Whether there is a target to act on. One refused for want of it is assumed from then on.
  bool TargetIsFine() {
    if (!Target.empty()) return true;
    if (TargetAssumed) return false;
    TargetAssumed = true;
    if (TargetSet)
      Refuse(TScriptOutcome::ScriptError, "the target is empty: the line after [UPDATE] must name a game file", 1,
             "empty-target");
    else
      Refuse(TScriptOutcome::ScriptError, "no target yet: an [UPDATE] section must name the game file first", 1,
             "no-target");
    return false;
  }

  bool Emit(TActionKind kind) {
    if (ActionsEnded) return true;
    const std::string_view name =
        kind == TActionKind::Insert || kind == TActionKind::InsertCompressed ? Line : std::string_view();
    TActionResult acted = Sink.Act({kind, LineNumber, Target, name, Characters});
    if (acted.Outcome == TScriptOutcome::Accepted) return true;
    if (acted.Outcome == TScriptOutcome::ScriptError)
      return Refuse(TScriptOutcome::ScriptError, std::move(acted.Reason), 1, acted.Code);
    ActionsEnded = true;
    return Refuse(TScriptOutcome::ActionFailed, "", 1, "");
  }

  // Refuses the current line; the first refusal is the result. Returns true when the sink has the
  // reader go on, false (with Stopped set) when the read ends here.
  bool Refuse(TScriptOutcome outcome, std::string reason, int column, std::string_view code) {
    if (Result.Outcome == TScriptOutcome::Accepted) {
      Result.Reason = reason;
      Result.Column = column;
      Fail(outcome);
    }
    Stopped = !Sink.GoOn({outcome, LineNumber, column, std::move(reason), code, Written});
    return !Stopped;
  }

  TScriptResult Fail(TScriptOutcome outcome) {
    Result.Outcome = outcome;
    Result.LineNumber = LineNumber;
    Result.AboutText.clear();
    return Result;
  }

  TScriptLines Lines;
  TScriptSink& Sink;
  TScriptResult Result;
  std::string_view Line;  // the current line, valid until the next is read
  TCharacters Characters = 0;  // those that Line holds
  std::string_view FetchedBy;  // the header whose look-ahead read Line, or empty
  std::string_view Written;    // Line as the script holds it, when the ANSI code page lacks a character of it
  int LineNumber = 0;
  TLineMode LineMode = TLineMode::Unrecognised;
  TSectionAction SectionAction = TSectionAction::None;
  std::string Target;      // empty until a line of an [UPDATE] section names the game file
  bool TargetSet = false;  // whether one has, even an empty one
  bool TargetAssumed = false;  // going on past a refusal: a missing target is reported once
  bool ActionsEnded = false;   // going on past an action that failed: no more are asked for
  bool AboutTooLong = false;   // going on past an about text too long: it grows no more
  bool Stopped = false;        // a refusal ended the read
};

}  // namespace

TScriptResult ReadScript(TInputFile& script, TPlatform& platform, TScriptSink& sink, std::string aboutText) {
  return TReader(script, platform, sink, std::move(aboutText)).Run();
}
