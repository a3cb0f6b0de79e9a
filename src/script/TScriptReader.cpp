#include "TScriptReader.h"

#include <algorithm>
#include <vector>

#include "EditDistance.h"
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

// The header that a line is but for its case or the spaces around it, or null; upper: the line
// without its spaces and tabs around it, in ASCII upper case, as the rules below take it too.
const TScriptHeader* LooseHeader(const std::string& upper) {
  for (const TScriptHeader& header : ScriptHeaders)
    if (upper == header.Text) return &header;
  return nullptr;
}

// The headers that line, a bracketed word, would be but for at most two letters in any case: the
// nearest (the first tested of those as near), or null, and how many are that near.
struct TMisspelt {
  const TScriptHeader* Nearest = nullptr;
  std::size_t Near = 0;
};

TMisspelt MisspeltHeader(const std::string& upper) {
  constexpr std::size_t Edits = 2;
  if (upper.size() < 2 || upper.size() > InsertCompressedHeader.size() + Edits || upper.front() != '[' ||
      upper.back() != ']' || upper.find_first_of("[]", 1) != upper.size() - 1)
    return {};
  TMisspelt misspelt;
  std::size_t best = Edits + 1;
  for (const TScriptHeader& header : ScriptHeaders) {
    const std::size_t edits = EditDistance(upper, header.Text, Edits);
    misspelt.Near += edits <= Edits;
    if (edits < best) {
      best = edits;
      misspelt.Nearest = &header;
    }
  }
  return misspelt;
}

// The header that a line looks meant for, its brackets missing or more text after it, or null.
const TScriptHeader* NearMiss(const std::string& upper) {
  for (const TScriptHeader& header : ScriptHeaders)
    if (upper == header.Text.substr(1, header.Text.size() - 2) ||
        (upper.size() > header.Text.size() && upper.compare(0, header.Text.size(), header.Text) == 0))
      return &header;
  return nullptr;
}

// The header that a refused line is taken for when the check goes on, or null.
const TScriptHeader* AssumedHeader(std::string_view line) {
  const std::string upper = AsciiUpper(Trimmed(line));
  const TScriptHeader* loose = LooseHeader(upper);
  return loose != nullptr ? loose : MisspeltHeader(upper).Nearest;
}

// Why a line that the pass left unrecognised is refused, the header it resembles, if any, and
// how many headers it is as near to.
struct TUnrecognised {
  TRefusalKind Kind;
  std::string_view Header;
  std::size_t Near = 0;
};

TUnrecognised ClassifyUnrecognised(std::string_view line) {
  const std::string trimmed = Trimmed(line);
  if (!trimmed.empty() && trimmed.front() == ';') return {TRefusalKind::SemicolonComment, {}};
  const std::string upper = AsciiUpper(trimmed);
  const TScriptHeader* meant = NearMiss(upper);
  const std::string_view meantText = meant != nullptr ? meant->Text : std::string_view();
  if (!Contains(line, '[') && !Contains(line, ']')) return {TRefusalKind::TextBeforeSection, meantText};
  if (const TScriptHeader* loose = LooseHeader(upper))
    return {trimmed == loose->Text ? TRefusalKind::HeaderSpaces : TRefusalKind::HeaderCase, loose->Text, 1};
  if (const TMisspelt near = MisspeltHeader(upper); near.Nearest != nullptr)
    return {TRefusalKind::MisspeltHeader, near.Nearest->Text, near.Near};
  if (Contains(line, '#')) return {TRefusalKind::BracketInComment, meantText};
  return {TRefusalKind::StrayBracket, meantText};
}

}  // namespace

std::string EvidentComment(std::string_view line) {
  std::string comment(line);
  const std::size_t semicolon = comment.find_first_not_of(" \t");
  if (semicolon == std::string::npos || comment[semicolon] != ';' || comment.find_first_of("[]") != std::string::npos)
    return "";
  comment[semicolon] = '#';
  return comment;
}

const TScriptHeader* NearMissHeader(std::string_view line) { return NearMiss(AsciiUpper(Trimmed(line))); }

namespace {

class TReader {
 public:
  TReader(TInputFile& script, TTextConverter& converter, TScriptSink& sink, std::string aboutText)
      : Lines(script, converter), Sink(sink) {
    Result.AboutText = std::move(aboutText);
  }

  TScriptResult Run() {
    if (!Lines.Start()) return Fail(TScriptOutcome::ReadFailed);
    // Every line of UTF-16 would be refused or misread: one refusal says why, and the read ends.
    if (Lines.IsUtf16()) {
      LineNumber = 1;
      Refuse(TRefusalKind::Utf16Script, 1);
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
        const TUnrecognised why = ClassifyUnrecognised(Line);
        TScriptRefusal refusal = Refusal(why.Kind, BracketColumn());
        refusal.Header = why.Header;
        refusal.Number = why.Near;
        if (!Refuse(refusal)) return Result;
        if (const TScriptHeader* header = AssumedHeader(Line)) {
          Line = header->Text;
          Characters = CharactersOf(Line);
          continue;
        }
        if (why.Kind == TRefusalKind::SemicolonComment && !(Assumed = EvidentComment(Line)).empty()) {
          Line = Assumed;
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
      if (!Refuse(TRefusalKind::LineTooLong, static_cast<int>(MaxLineBytes) + 1)) return false;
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
          if (Stopped) return false;
          // A target refused only for the separator at its end is taken without it.
          const std::optional<std::string_view> evident = EvidentTarget(Line);
          if (!evident || RefuseName(Line, Characters)->Kind != TRefusalKind::TrailingSeparator) {
            TargetAssumed = true;
            return true;
          }
          Line = *evident;
          Characters = CharactersOf(Line);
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
          return Refuse(TRefusalKind::AboutTooLong, static_cast<int>(fits) + 1);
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
    const std::optional<TNameRefusal> refused = RefuseName(Line, Characters);
    if (!refused) return true;
    // A "?" that stands for a character of the script that the ANSI code page lacks.
    const bool lost = refused->Kind == TRefusalKind::ForbiddenCharacter && !Written.empty() && Line[refused->Position] == '?';
    TScriptRefusal refusal =
        Refusal(lost ? TRefusalKind::LostCharacter : refused->Kind, static_cast<int>(refused->Position) + 1);
    refusal.Device = refused->Device;
    refusal.Character = Line[refused->Position];
    refusal.Names = SectionAction == TSectionAction::SetTarget ? TNameKind::Target : TNameKind::DataFile;
    Refuse(refusal);
    return false;
  }

  // Whether there is a target to act on. One refused for want of it is assumed from then on.
  bool TargetIsFine() {
    if (!Target.empty()) return true;
    if (TargetAssumed) return false;
    TargetAssumed = true;
    Refuse(TargetSet ? TRefusalKind::EmptyTarget : TRefusalKind::NoTarget, 1);
    return false;
  }

  bool Emit(TActionKind kind) {
    if (ActionsEnded) return true;
    const std::string_view name =
        kind == TActionKind::Insert || kind == TActionKind::InsertCompressed ? Line : std::string_view();
    const TActionResult acted = Sink.Act({kind, LineNumber, Target, name, Characters});
    if (acted.Outcome == TScriptOutcome::Accepted) return true;
    TScriptRefusal refusal = Refusal(acted.Kind, 1);
    if (acted.Outcome == TScriptOutcome::ScriptError) {
      refusal.Target = Target;
      refusal.Number = acted.Number;
    } else {
      ActionsEnded = true;
      refusal.Outcome = TScriptOutcome::ActionFailed;
    }
    return Refuse(refusal);
  }

  // A script error of kind on the current line, at column.
  TScriptRefusal Refusal(TRefusalKind kind, int column) const {
    return {TScriptOutcome::ScriptError, kind, LineNumber, column, Line, Written};
  }

  bool Refuse(TRefusalKind kind, int column) { return Refuse(Refusal(kind, column)); }

  // Refuses the current line; the first refusal is the result. Returns true when the sink has the
  // reader go on, false (with Stopped set) when the read ends here.
  bool Refuse(const TScriptRefusal& refusal) {
    if (Result.Outcome == TScriptOutcome::Accepted) {
      Result.Kind = refusal.Kind;
      Result.Column = refusal.Column;
      Fail(refusal.Outcome);
    }
    Stopped = !Sink.GoOn(refusal);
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
  std::string Assumed;    // going on past a refused line: the comment that it is taken for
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

TScriptResult ReadScript(TInputFile& script, TTextConverter& converter, TScriptSink& sink, std::string aboutText) {
  return TReader(script, converter, sink, std::move(aboutText)).Run();
}
