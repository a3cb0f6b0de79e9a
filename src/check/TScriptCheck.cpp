#include "TScriptCheck.h"

#include <algorithm>

#include "Arguments.h"
#include "PackageFiles.h"
#include "ScriptNames.h"
#include "Utf8.h"

namespace {

// What the first line of a section becomes.
const char* Role(const TScriptLine& line) {
  if (line.LineMode == TLineMode::Splash) return "a splash line";
  if (line.SectionAction == TSectionAction::SetTarget) return "the target";
  if (line.SectionAction == TSectionAction::AboutLine) return "a line of the about text";
  return "a file name";
}

}  // namespace

TScriptCheck::TScriptCheck(TBatchWriter& writer, TPlatform& platform, std::string dataFolder, std::string dataName,
                           int ansiCodePage, TReport report, TSuppressions& suppressions)
    : Writer(writer),
      Platform(platform),
      DataFolder(std::move(dataFolder)),
      DataName(std::move(dataName)),
      AnsiCodePage(ansiCodePage),
      Report(std::move(report)),
      Suppressions(suppressions) {}

// "# setupcheck: disable=CODE[,CODE]" turns those codes off for the whole script, but only before
// the first header: further down a comment ends a section for the installer, so moving one there
// would change what the installer does.
void TScriptCheck::SeeComment(const TScriptLine& line) {
  static constexpr std::string_view directive = "setupcheck: disable=";
  std::string_view text = line.Text.substr(1);
  text.remove_prefix(std::min(text.find_first_not_of(" \t"), text.size()));
  if (line.Text.front() != '#' || text.substr(0, directive.size()) != directive) return;
  if (HeaderSeen) {
    Warn(line.LineNumber, 1,
         Quoted(line.Text) + " turns nothing off after the first header: put it before the first header",
         MisplacedDirectiveCode.data());
    return;
  }
  text.remove_prefix(directive.size());
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t end = std::min(text.find(',', start), text.size());
    std::string_view code = text.substr(start, end - start);
    code.remove_prefix(std::min(code.find_first_not_of(" \t"), code.size()));
    code.remove_suffix(code.size() - (code.find_last_not_of(" \t") + 1));
    if (const std::string refused = Suppressions.Disable(code); !refused.empty())
      Warn(line.LineNumber, 1 + static_cast<int>(code.data() - line.Text.data()), refused, "disable-invalid");
    start = end + 1;
  }
}

void TScriptCheck::Warn(int line, int column, std::string text, const char* name) {
  WarnShown(line, column, Shown(text), name);
}

void TScriptCheck::WarnShown(int line, int column, std::string text, const char* name) {
  Report({TSeverity::Warning, line, column, std::move(text), name});
}

std::string TScriptCheck::Shown(std::string_view ansi) { return Platform.AnsiToUtf8(ansi); }

std::string TScriptCheck::ExplainLost(std::string_view written) {
  return ::ExplainLost(Platform, written, AnsiCodePage);
}

bool TScriptCheck::GoOn(const TScriptRefusal& refusal) {
  if (refusal.Outcome == TScriptOutcome::ActionFailed)
    Report({TSeverity::Error, refusal.LineNumber, 1,
            "the installer can't write this line's command to setup.bat: a character of it, or of the install "
            "folder, has no form in the OEM code page",
            "oem-unwritable"});
  else if (refusal.Code == "lost-character")
    Report({TSeverity::Error, refusal.LineNumber, refusal.Column,
            ExplainLost(refusal.Written) + ", so the installer reads '?' there, which no name may hold: rename it "
                                           "(--ansi-codepage N checks another code page)",
            "lost-character"});
  else
    Report({TSeverity::Error, refusal.LineNumber, refusal.Column, Shown(refusal.Reason), std::string(refusal.Code)});
  return true;
}

void TScriptCheck::See(const TScriptLine& line) {
  if (line.LineMode == TLineMode::Unrecognised) return;  // refused: an error, not a warning
  if (line.EndsSection && Holds(line.Characters, HoldsHash)) SeeComment(line);
  HeaderSeen = HeaderSeen || line.StartsSection;
  if (!line.Written.empty() && line.SectionAction == TSectionAction::AboutLine && !line.StartsSection)
    WarnShown(line.LineNumber, 1,
              ExplainLost(line.Written) + ", so the about box shows '?' for it: write it without "
                                          "(--ansi-codepage N checks another code page)",
              "about-lost-character");
  if (!line.FetchedBy.empty() && !line.StartsSection) {
    const std::string after = " right after " + std::string(line.FetchedBy);
    const bool comment = Holds(line.Characters, HoldsHash);
    if (line.Header != nullptr)
      Warn(line.LineNumber, 1,
           Quoted(line.Text) + after + " is not a header here: it is taken as " + Role(line) +
               "; only a header tested later in the pass starts a section there",
           "lookahead-header");
    else if (comment || Holds(line.Characters, HoldsOpenBracket | HoldsCloseBracket))
      Warn(line.LineNumber, 1,
           Quoted(line.Text) + after + " is taken as " + Role(line) + ", not as " +
               (comment ? "a comment" : "bracket text") + ": the line after a header is never tested",
           "lookahead-untested");
  }
  if (!line.Text.empty() && line.Text.find_first_not_of(" \t") == std::string_view::npos)
    Warn(line.LineNumber, 1,
         Quoted(line.Text) + " holds only spaces or tabs, so it is not a blank line and ends no section" +
             (line.SectionAction == TSectionAction::None && line.LineMode != TLineMode::Splash
                  ? std::string("")
                  : std::string(": it is taken as ") + Role(line)),
         "spaces-only");
  if (line.EndsSection) {
    EndedLine = line.LineNumber;
    EndedByComment = Holds(line.Characters, HoldsHash);
  } else if (line.StartsSection && line.Header->Text == InfoHeader) {
    if (InfoLine != 0)
      Warn(line.LineNumber, 1,
           "this [INFO] section replaces the one at line " + std::to_string(InfoLine) + ": only the last is shown",
           "info-replaced");
    InfoLine = line.LineNumber;
  } else if (line.FetchedBy.empty() && !line.StartsSection && line.SectionAction == TSectionAction::Rebuild) {
    Warn(line.LineNumber, 1,
         Quoted(line.Text) + " is a line of the [REBUILD] section, so it rebuilds the target once more and names "
                             "nothing: put a blank line after [REBUILD]",
         "rebuild-again");
  } else if (line.FetchedBy.empty() && line.LineMode == TLineMode::Accepted &&
             line.SectionAction == TSectionAction::None) {
    Warn(line.LineNumber, 1,
         Quoted(line.Text) + " does nothing: the " + (EndedByComment ? "comment" : "blank line") + " at line " +
             std::to_string(EndedLine) + " ended the section before it",
         "ignored-line");
  }
}

void TScriptCheck::CheckEscaping(int line, std::string_view name, TCharacters characters, bool isFile) {
  // A target is always quoted; a file name only when it must be. Either has its '%' doubled.
  TCharacters escaped = HoldsPercent;
  if (isFile) escaped |= HoldsCmdSpecial;
  if (!Holds(characters, escaped)) return;
  if (EscapedNames++ != 0) return;
  const std::size_t at = FindCharacter(name, escaped);
  EscapedLine = line;
  EscapedColumn = static_cast<int>(at) + 1;
  EscapedFirst = Quoted(name) + ", for its " + (name[at] == ' ' ? std::string("space") : Quoted(name.substr(at, 1)));
}

void TScriptCheck::CloseTarget() {
  if (TargetLine != 0 && !TargetUsed)
    Warn(TargetLine, 1, "the target " + Quoted(Target) + " is set here but no command uses it", "unused-target");
}

TActionResult TScriptCheck::Act(const TScriptAction& action) {
  if (action.Kind != TActionKind::SetTarget) {
    const std::string acted = " that the script's commands act on", split = ": it refuses the script here; split the "
                                                                               "package into several";
    const TGameFileAdded added = GameFiles.Add(action.Target);
    if (added == TGameFileAdded::TooMany || added == TGameFileAdded::TooLong) {
      // Its command is refused, not unused; one refusal tells of every game file past the bound.
      TargetUsed = true;
      if (GameFilesPastBound) return {};
      GameFilesPastBound = true;
    }
    switch (added) {
      case TGameFileAdded::TooMany:
        return {TScriptOutcome::ScriptError,
                Quoted(action.Target) + " would be game file " + std::to_string(MaxGameFiles + 1) + acted +
                    ", and the installer takes at most " + std::to_string(MaxGameFiles) + split,
                "too-many-game-files"};
      case TGameFileAdded::TooLong:
        return {TScriptOutcome::ScriptError,
                Quoted(action.Target) + " would take the paths of the game files" + acted +
                    ", each counted once, past the " + std::to_string(MaxGameFileBytes) +
                    " bytes that the installer takes" + split,
                "too-many-game-files"};
      case TGameFileAdded::New:
      case TGameFileAdded::Known: break;
    }
  }
  // A line whose command can't be written is an error, and nothing more is said of it.
  TActionResult acted = Writer.Act(action);
  if (acted.Outcome != TScriptOutcome::Accepted) return acted;
  Commanded = Commanded || action.Kind != TActionKind::SetTarget;
  switch (action.Kind) {
    case TActionKind::SetTarget:
      CloseTarget();
      TargetLine = action.LineNumber;
      Target = std::string(action.Target);
      TargetUsed = false;
      TargetUnrebuilt = Unrebuilt.find(Target) != Unrebuilt.end();
      CheckEscaping(action.LineNumber, action.Target, action.Characters, false);
      if (Holds(action.Characters, HoldsEquals)) {
        const std::size_t equals = action.Target.find('=');
        const std::string_view path = action.Target.substr(equals + 1);
        Warn(action.LineNumber, static_cast<int>(equals) + 1,
             Quoted(action.Target) + " holds '=': the installer takes the whole line for the game file's path, not "
                                     "for a setting; write " + (path.empty() ? std::string("the path alone") : Quoted(path)),
             "equals-in-target");
      }
      break;
    case TActionKind::Insert:
    case TActionKind::InsertCompressed: {
      TargetUsed = true;
      if (!TargetUnrebuilt) Unrebuilt.emplace(action.Target, action.LineNumber);
      TargetUnrebuilt = true;
      CheckEscaping(action.LineNumber, action.Name, action.Characters, true);
      if (DataFolder.empty() || HoldsDataFile(Platform, DataFolder, action.Name)) break;
      MissingDataFiles = true;
      Report({TSeverity::Error, action.LineNumber, 1, MissingFileHint(action.Name), "missing-data-file"});
      break;
    }
    case TActionKind::Rebuild:
      TargetUsed = true;
      if (TargetUnrebuilt) Unrebuilt.erase(Unrebuilt.find(action.Target));
      TargetUnrebuilt = false;
      break;
  }
  return acted;
}

std::string TScriptCheck::MissingFileHint(std::string_view name) {
  const std::string missing = Shown(Quoted(name)) + " is not in the data folder " + Quoted(DataName);
  if (name.front() == ';') return missing + ": a comment starts with '#', not ';'";
  std::string upper = AsciiUpper(name);
  std::replace(upper.begin(), upper.end(), '\\', '/');
  if (upper.rfind("DATA/", 0) == 0 && !Platform.FindFile(DataFolder, name.substr(5)).empty())
    return missing + ": names are relative to it, so did you mean " + Shown(Quoted(name.substr(5))) + "?";
  if (!DataListed) {
    DataListed = true;
    for (std::string& file : Platform.ListFiles(DataFolder))
      DataFiles.emplace_back(AsciiUpper(Platform.Utf8ToAnsi(file)), std::move(file));
    std::sort(DataFiles.begin(), DataFiles.end());
    for (const auto& [fileUpper, file] : DataFiles)
      if (const std::size_t slash = fileUpper.rfind('/'); slash != std::string::npos)
        InSubfolder.emplace(fileUpper.substr(slash + 1), file);
  }
  const auto script = [](std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    return Quoted(path);
  };
  const std::string folder = upper + "/";
  const auto inside = std::lower_bound(DataFiles.begin(), DataFiles.end(), std::make_pair(folder, std::string()));
  if (inside != DataFiles.end() && inside->first.compare(0, folder.size(), folder) == 0)
    return Shown(Quoted(name)) + " is a folder of the data folder " + Quoted(DataName) + ": name each of its files, such as " +
           script(inside->second);
  if (const auto found = InSubfolder.find(upper); found != InSubfolder.end())
    return missing + ": did you mean " + script(found->second) + "?";
  return missing;
}

void TScriptCheck::CheckCaseClashes() {
  if (DataFolder.empty()) return;
  for (const std::vector<std::string>& same : Platform.FindCaseClashes(DataFolder)) {
    std::string names;
    for (const std::string& name : same) names += (names.empty() ? "" : ", ") + Quoted(name);
    WarnShown(1, 1,
         "the data folder " + Quoted(DataName) + " holds files that differ only in case (" + names +
             "): Windows holds only one of them, so the package is broken when unpacked there",
         "case-clash");
  }
}

void TScriptCheck::Finish() {
  CloseTarget();
  if (EscapedNames != 0)
    Report({TSeverity::Note, EscapedLine, EscapedColumn,
            "setup.bat quotes or escapes " + std::to_string(EscapedNames) + (EscapedNames == 1 ? " name" : " names") +
                " for cmd, the first at line " + std::to_string(EscapedLine) + " (" + EscapedFirst +
                "): the installer does so itself, nothing to change",
            "needs-escaping"});
  if (!Commanded)
    Warn(1, 1,
         "the script writes no command, so the installer changes nothing in the game: name the game file under "
         "[UPDATE], the files to put in it under [INSERT], and end with [REBUILD]",
         "no-command");
  for (const auto& [target, line] : Unrebuilt)
    Warn(line, 1,
         "files are inserted into " + Quoted(target) +
             " from here on, but it is not rebuilt after them: add a [REBUILD] section",
         "never-rebuilt");
}
