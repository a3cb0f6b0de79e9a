#include "TScriptCheck.h"

#include <algorithm>

#include "Arguments.h"
#include "PackageFiles.h"
#include "ScriptNames.h"
#include "Utf8.h"

TFoundDiagnostic Diagnose(TDiagnosticKind kind, int line, int column, TFinding finding, std::string_view text) {
  const TDiagnosticCode& code = DiagnosticOf(kind);
  TLineFix fix;
  if (code.Fix != nullptr && !text.empty())
    if (std::string fixed = code.Fix(finding, text); !fixed.empty()) fix = {line, std::string(text), std::move(fixed)};
  return {&code, line, column, std::move(finding), std::move(fix)};
}

TDiagnostic Shown(const TFoundDiagnostic& found) {
  const TDiagnosticCode& code = *found.Code;
  return {code.Severity, found.Line, found.Column, code.Message(found.Finding), std::string(code.Name)};
}

TFoundDiagnostic DiagnoseRefusal(const TScriptRefusal& refusal, TPlatform& platform) {
  if (refusal.Outcome == TScriptOutcome::ActionFailed) return Diagnose(TCheckKind::OemUnwritable, refusal.LineNumber, 1, {});
  TFinding finding;
  finding.Text = platform.AnsiToUtf8(refusal.Kind == TRefusalKind::TooManyGameFiles ? refusal.Target : refusal.Text);
  finding.Detail = refusal.Kind == TRefusalKind::LostCharacter ? ::ExplainLost(platform, refusal.Written)
                   : refusal.Kind == TRefusalKind::DeviceName  ? std::string(refusal.Device)
                                                               : std::string(refusal.Header);
  finding.Character = refusal.Character;
  finding.Names = refusal.Names;
  finding.Number = refusal.Number;
  return Diagnose(refusal.Kind, refusal.LineNumber, refusal.Column, std::move(finding), refusal.Text);
}

TScriptCheck::TScriptCheck(TCheckerPlatform& platform, std::string dataFolder, std::string dataName,
                           TReport report, TSuppressions& suppressions)
    : Platform(platform),
      DataFolder(std::move(dataFolder)),
      DataName(std::move(dataName)),
      Report(std::move(report)),
      Suppressions(suppressions),
      DataFolderMissing(!DataFolder.empty() && !Platform.FolderExists(DataFolder)) {}

namespace {

// Takes word and the spaces and tabs after it off the start of text; false when text does not
// start with it.
bool TakeWord(std::string_view& text, std::string_view word) {
  if (text.substr(0, word.size()) != word) return false;
  text.remove_prefix(word.size());
  text.remove_prefix(std::min(text.find_first_not_of(" \t"), text.size()));
  return true;
}

}  // namespace

// "# setupcheck: disable=CODE[,CODE]" (its words with or without spaces between them) turns those
// codes off for the whole script, but only before the first header: further down a comment ends
// a section for the installer, so moving one there would change what the installer does.
void TScriptCheck::SeeComment(const TScriptLine& line) {
  std::string_view text = line.Text;
  if (!(TakeWord(text, "#") && TakeWord(text, "setupcheck") && TakeWord(text, ":") && TakeWord(text, "disable") &&
        TakeWord(text, "=")))
    return;
  if (HeaderSeen) {
    Say(TCheckKind::DisableMisplaced, line.LineNumber, 1, About(line.Text));
    return;
  }
  for (const std::string_view code : SplitCodes(text))
    if (!Suppressions.TryDisable(code))
      Say(TCheckKind::DisableInvalid, line.LineNumber, 1 + static_cast<int>(code.data() - line.Text.data()),
          About(code));
}

void TScriptCheck::Say(TCheckKind kind, int line, int column, const TFinding& finding) {
  Report(Diagnose(kind, line, column, finding));
}

TFinding TScriptCheck::About(std::string_view text) {
  TFinding finding;
  finding.Text = Platform.AnsiToUtf8(text);
  return finding;
}

std::string TScriptCheck::ExplainLost(std::string_view written) {
  return ::ExplainLost(Platform, written);
}

bool TScriptCheck::GoOn(const TScriptRefusal& refusal) {
  Report(DiagnoseRefusal(refusal, Platform));
  return true;
}

void TScriptCheck::See(const TScriptLine& line) {
  if (line.LineMode == TLineMode::Unrecognised) return;  // refused: an error, not a warning
  if (line.EndsSection && Holds(line.Characters, HoldsHash)) SeeComment(line);
  HeaderSeen = HeaderSeen || line.StartsSection;
  TFinding about = About(line.Text);
  about.Mode = line.LineMode;
  about.Action = line.SectionAction;
  if (!line.Written.empty() && line.SectionAction == TSectionAction::AboutLine && !line.StartsSection) {
    TFinding lost;
    lost.Detail = ExplainLost(line.Written);
    Say(TCheckKind::AboutLostCharacter, line.LineNumber, 1, lost);
  }
  if (!line.FetchedBy.empty() && !line.StartsSection) {
    TFinding fetched = about;
    fetched.Detail = line.FetchedBy;
    if (line.Header != nullptr)
      Say(TCheckKind::LookaheadHeader, line.LineNumber, 1, fetched);
    else if (Holds(line.Characters, HoldsHash | HoldsOpenBracket | HoldsCloseBracket))
      Say(TCheckKind::LookaheadUntested, line.LineNumber, 1, fetched);
  }
  if (!line.Text.empty() && line.Text.find_first_not_of(" \t") == std::string_view::npos)
    Say(TCheckKind::SpacesOnly, line.LineNumber, 1, about);
  // With no target the reader writes no insert, and says so once; the file is still one the
  // package must hold, an independent mistake. A refused name is an error of its own.
  const bool insert = line.SectionAction == TSectionAction::Insert || line.SectionAction == TSectionAction::InsertCompressed;
  if (insert && !line.StartsSection && !line.Text.empty() && Target.empty() &&
      !RefuseName(line.Text, line.Characters))
    CheckDataFile(line.LineNumber, line.Text);
  if (line.EndsSection) {
    EndedLine = line.LineNumber;
    EndedByComment = Holds(line.Characters, HoldsHash);
  } else if (line.StartsSection && line.Header->Text == InfoHeader) {
    if (InfoLine != 0) {
      TFinding replaced;
      replaced.Line = InfoLine;
      Say(TCheckKind::InfoReplaced, line.LineNumber, 1, replaced);
    }
    InfoLine = line.LineNumber;
  } else if (line.FetchedBy.empty() && !line.StartsSection && line.SectionAction == TSectionAction::Rebuild) {
    Say(TCheckKind::RebuildAgain, line.LineNumber, 1, about);
  } else if (line.FetchedBy.empty() && line.LineMode == TLineMode::Accepted &&
             line.SectionAction == TSectionAction::None) {
    about.Line = EndedLine;
    about.ByComment = EndedByComment;
    if (const TScriptHeader* meant = NearMissHeader(line.Text)) about.Detail = meant->Text;
    Say(TCheckKind::IgnoredLine, line.LineNumber, 1, about);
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
  EscapedFirst = name;
  EscapedCharacter = name[at];
}

void TScriptCheck::CloseTarget() {
  if (TargetLine != 0 && !TargetUsed) Say(TCheckKind::UnusedTarget, TargetLine, 1, About(Target));
}

TActionResult TScriptCheck::Admit(const TScriptAction& action) {
  PastBound = false;
  const TActionResult refused = GameFiles.Admit(action);
  if (refused.Outcome == TScriptOutcome::Accepted) return {};
  // Its command is refused, not unused; one refusal tells of every game file past the bound, and
  // the commands on the others pass unheeded.
  TargetUsed = true;
  PastBound = true;
  if (action.Kind == TActionKind::Insert || action.Kind == TActionKind::InsertCompressed)
    CheckDataFile(action.LineNumber, action.Name);
  if (GameFilesPastBound) return {};
  GameFilesPastBound = true;
  return refused;
}

// A line whose command can't be written is an error, and nothing more is said of it.
void TScriptCheck::Written(const TScriptAction& action) {
  if (PastBound) return;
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
        TFinding setting = About(action.Target);
        setting.Detail = Platform.AnsiToUtf8(action.Target.substr(equals + 1));
        Say(TCheckKind::EqualsInTarget, action.LineNumber, static_cast<int>(equals) + 1, setting);
      }
      break;
    case TActionKind::Insert:
    case TActionKind::InsertCompressed: {
      TargetUsed = true;
      if (!TargetUnrebuilt) Unrebuilt.emplace(action.Target, action.LineNumber);
      TargetUnrebuilt = true;
      CheckEscaping(action.LineNumber, action.Name, action.Characters, true);
      CheckDataFile(action.LineNumber, action.Name);
      break;
    }
    case TActionKind::Rebuild:
      TargetUsed = true;
      if (TargetUnrebuilt) Unrebuilt.erase(Unrebuilt.find(action.Target));
      TargetUnrebuilt = false;
      break;
  }
}

void TScriptCheck::CheckDataFile(int line, std::string_view name) {
  InsertSeen = true;
  if (DataFolder.empty()) return;
  if (DataFolderMissing) {
    // The installer's message names the first file it misses; so does the check, once.
    if (MissingDataFiles) return;
    MissingDataFiles = true;
    TFinding missing = About(name);
    missing.Folder = DataName;
    missing.Hint = TMissingFileHint::NoFolder;
    Say(TCheckKind::MissingDataFile, line, 1, missing);
    return;
  }
  if (std::string found = FindDataFile(Platform, DataFolder, name); !found.empty()) {
    Inserted.insert(std::move(found));
    return;
  }
  MissingDataFiles = true;
  Report(Diagnose(TCheckKind::MissingDataFile, line, 1, MissingFile(name), name));
}

void TScriptCheck::ListDataFiles() {
  if (DataListed) return;
  DataListed = true;
  for (std::string& file : Platform.ListFiles(DataFolder))
    DataFiles.emplace_back(AsciiUpper(Platform.Utf8ToAnsi(file)), std::move(file));
  std::sort(DataFiles.begin(), DataFiles.end());
  for (const auto& [fileUpper, file] : DataFiles)
    if (const std::size_t slash = fileUpper.rfind('/'); slash != std::string::npos)
      InSubfolder.emplace(fileUpper.substr(slash + 1), file);
}

void TScriptCheck::CheckUnusedDataFiles() {
  if (DataFolder.empty() || DataFolderMissing) return;
  TFinding unused;
  unused.Folder = DataName;
  std::size_t listed = 0;  // of the files found for the inserts, those that the listing names
  // The first unused files by their names in ASCII upper case, as Windows sorts them: at most
  // UnusedFilesNamed, with their keys.
  std::vector<std::pair<std::string, std::string>> first;
  const auto see = [&](const std::string& file) {
    std::string ansi = Platform.Utf8ToAnsi(file);
    if (Inserted.count(ansi) != 0) {
      ++listed;
      return;
    }
    // A hidden file (.gitkeep, .DS_Store) is the tools' own, not one the author meant to ship.
    if (file.compare(file.rfind('/') + 1, 1, ".") == 0) return;
    ++unused.Number;
    std::pair<std::string, std::string> named(AsciiUpper(ansi), file);
    first.insert(std::upper_bound(first.begin(), first.end(), named), std::move(named));
    if (first.size() > UnusedFilesNamed) first.pop_back();
  };
  // The listing that a missing file's hint made, or one of this check's own, without the hint's
  // copies of each name.
  if (DataListed) {
    for (const auto& [upper, file] : DataFiles) see(file);
  } else {
    for (const std::string& file : Platform.ListFiles(DataFolder)) see(file);
  }
  for (auto& [key, file] : first) {
    std::replace(file.begin(), file.end(), '/', '\\');
    unused.Text += (unused.Text.empty() ? "" : ", ") + Quoted(file);
  }
  // An insert that found its file through a link names it by a path that the listing, which enters
  // no link, does not give: which listed files it reaches can't be told, so none is called unused.
  if (unused.Number != 0 && listed == Inserted.size()) Say(TCheckKind::UnusedDataFile, 1, 1, unused);
}

TFinding TScriptCheck::MissingFile(std::string_view name) {
  TFinding missing = About(name);
  missing.Folder = DataName;
  const auto hint = [&](TMissingFileHint kind, std::string detail) {
    missing.Hint = kind;
    missing.Detail = std::move(detail);
    return missing;
  };
  if (name.front() == ';') return hint(TMissingFileHint::Semicolon, "");
  if (DataFileGoesRound(Platform, DataFolder, name)) return hint(TMissingFileHint::LinkLoop, "");
  std::string upper = AsciiUpper(name);
  std::replace(upper.begin(), upper.end(), '\\', '/');
  if (upper.rfind("DATA/", 0) == 0 && !Platform.FindFile(DataFolder, name.substr(DataPrefixLength)).empty())
    return hint(TMissingFileHint::DataPrefix, Platform.AnsiToUtf8(name.substr(DataPrefixLength)));
  if (const TScriptHeader* meant = NearMissHeader(name)) return hint(TMissingFileHint::Header, std::string(meant->Text));
  ListDataFiles();
  const auto script = [](std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
  };
  const std::string folder = upper + "/";
  const auto inside = std::lower_bound(DataFiles.begin(), DataFiles.end(), std::make_pair(folder, std::string()));
  if (inside != DataFiles.end() && inside->first.compare(0, folder.size(), folder) == 0)
    return hint(TMissingFileHint::Folder, script(inside->second));
  if (const auto found = InSubfolder.find(upper); found != InSubfolder.end())
    return hint(TMissingFileHint::Subfolder, script(found->second));
  return missing;
}

void TScriptCheck::CheckCaseClashes() {
  if (DataFolder.empty() || DataFolderMissing) return;
  for (const std::vector<std::string>& same : Platform.FindCaseClashes(DataFolder)) {
    TFinding clash;
    clash.Folder = DataName;
    for (const std::string& name : same) clash.Text += (clash.Text.empty() ? "" : ", ") + Quoted(name);
    Say(TCheckKind::CaseClash, 1, 1, clash);
  }
}

void TScriptCheck::Finish() {
  CloseTarget();
  if (EscapedNames != 0) {
    TFinding escaped = About(EscapedFirst);
    escaped.Character = EscapedCharacter;
    escaped.Number = EscapedNames;
    escaped.Line = EscapedLine;
    Say(TCheckKind::NeedsEscaping, EscapedLine, EscapedColumn, escaped);
  }
  if (!Commanded) Say(TCheckKind::NoCommand, 1, 1, {});
  for (const auto& [target, line] : Unrebuilt) Say(TCheckKind::NeverRebuilt, line, 1, About(target));
  CheckUnusedDataFiles();
}
