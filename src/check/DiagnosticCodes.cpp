#include "DiagnosticCodes.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "Explanations.h"
#include "SystemTexts.h"
#include "TBatchWriter.h"
#include "TGameFiles.h"
#include "TScriptLines.h"

namespace {

using TKind = TRefusalKind;
using TCheck = TCheckKind;
using std::to_string;

bool Contains(std::string_view text, char c) { return text.find(c) != std::string_view::npos; }

// The folder that a name must stay in, and a name that does.
std::string Inside(TNameKind names) {
  return names == TNameKind::Target ? "name a path inside the game folder, such as archives\\main.big"
                                    : "name a path inside the data folder, such as hud.dat";
}

// What the pass takes the first line of a section for.
std::string Role(const TFinding& f) {
  if (f.Mode == TLineMode::Splash) return "a splash line";
  if (f.Action == TSectionAction::SetTarget) return "the target";
  if (f.Action == TSectionAction::AboutLine) return "a line of the about text";
  return "a file name";
}

// "[SPLASH], [UPDATE], ... and [INFO]".
std::string Headers() {
  std::string list;
  for (const TScriptHeader& header : ScriptHeaders)
    list += (list.empty() ? "" : &header == std::end(ScriptHeaders) - 1 ? " and " : ", ") + std::string(header.Text);
  return list;
}

std::string MissingFile(const TFinding& f) {
  const std::string missing = Quoted(f.Text) + " is not in the data folder " + Quoted(f.Folder);
  switch (f.Hint) {
    case TMissingFileHint::None: break;
    case TMissingFileHint::Semicolon: return missing + ": a comment starts with '#', not ';'";
    case TMissingFileHint::DataPrefix: return missing + ": names are relative to it, so did you mean " + Quoted(f.Detail) + "?";
    case TMissingFileHint::Folder:
      return Quoted(f.Text) + " is a folder of the data folder " + Quoted(f.Folder) + ": name each of its files, such as " +
             Quoted(f.Detail);
    case TMissingFileHint::Subfolder: return missing + ": did you mean " + Quoted(f.Detail) + "?";
  }
  return missing;
}

constexpr std::string_view GameFilesActedOn = " that the script's commands act on",
                           GameFilesSplit = ": it refuses the script here; split the package into several";

}  // namespace

// A new diagnostic adds its row here and its section, headed by the code, to docs/setup-ini.md.
const std::vector<TDiagnosticCode> DiagnosticCodes = {
    // The lines that the installer refuses, and what it refuses before it reads the script.
    {TKind::TextBeforeSection, "text-before-section", TSeverity::Error,
     [](const TFinding& f) {
       return Quoted(f.Text) + " stands before any section: start the script with a header, a comment or a blank line";
     }},
    {TKind::Utf16Script, "utf16-script", TSeverity::Error,
     [](const TFinding&) -> std::string {
       return "the script is saved as UTF-16 (Notepad's \"Unicode\" or \"UTF-16 LE\"), which the installer reads as "
              "bytes: save it as \"UTF-8\" or \"ANSI\"";
     }},
    {TKind::HeaderCase, "header-case", TSeverity::Error,
     [](const TFinding& f) { return Quoted(f.Text) + " is not a header: headers are upper case, " + f.Detail; }},
    {TKind::HeaderSpaces, "header-spaces", TSeverity::Error,
     [](const TFinding& f) { return Quoted(f.Text) + " is not a header: remove the spaces around " + f.Detail; }},
    {TKind::MisspeltHeader, "misspelt-header", TSeverity::Error,
     [](const TFinding& f) { return Quoted(f.Text) + " is not a header: did you mean " + f.Detail + "?"; }},
    {TKind::SemicolonComment, "semicolon-comment", TSeverity::Error,
     [](const TFinding& f) {
       return Quoted(f.Text) + " is not a comment: a comment holds '#'" +
              (Contains(f.Text, '[') || Contains(f.Text, ']') ? ", and no '[' or ']'" : "");
     }},
    {TKind::BracketInComment, "bracket-in-comment", TSeverity::Error,
     [](const TFinding& f) { return "a comment can't hold '[' or ']': " + Quoted(f.Text); }},
    {TKind::StrayBracket, "stray-bracket", TSeverity::Error,
     [](const TFinding& f) { return Quoted(f.Text) + " holds '[' or ']', which only the headers " + Headers() + " may"; }},
    {TKind::LineTooLong, "line-too-long", TSeverity::Error,
     [](const TFinding&) { return "the line is longer than " + to_string(MaxLineBytes) + " bytes"; }},
    {TKind::AboutTooLong, "about-too-long", TSeverity::Error,
     [](const TFinding&) {
       return "the about text would be longer than " + to_string(MaxAboutBytes) +
              " bytes from this line on: shorten the [INFO] section";
     }},
    {TKind::AbsolutePath, "absolute-path", TSeverity::Error,
     [](const TFinding& f) {
       const bool root = f.Character == '\\' || f.Character == '/';
       return Quoted(f.Text) + (root ? " starts at the root of a drive: " : " names a drive: ") + Inside(f.Names);
     }},
    {TKind::ParentFolder, "parent-folder", TSeverity::Error,
     [](const TFinding& f) { return Quoted(f.Text) + " leaves the folder through '..'"; }},
    {TKind::TrailingSeparator, "trailing-separator", TSeverity::Error,
     [](const TFinding& f) { return Quoted(f.Text) + " ends with a path separator: name a file"; }},
    {TKind::ForbiddenCharacter, "forbidden-character", TSeverity::Error,
     [](const TFinding& f) {
       if (static_cast<unsigned char>(f.Character) < 0x20) return Quoted(f.Text) + " holds a control character";
       return Quoted(f.Text) + " holds '" + f.Character + "', which a Windows file name can't hold" +
              (f.Character == '?' ? " (or a character that the ANSI code page lacks)" : "");
     }},
    {TKind::LostCharacter, "lost-character", TSeverity::Error,
     [](const TFinding& f) {
       return f.Detail + ", so the installer reads '?' there, which no name may hold: rename it "
                         "(--ansi-codepage N checks another code page)";
     }},
    {TKind::StreamName, "stream-name", TSeverity::Error,
     [](const TFinding& f) { return Quoted(f.Text) + " holds ':', which Windows reads as a stream of another file"; }},
    {TKind::AlteredName, "altered-name", TSeverity::Error,
     [](const TFinding& f) {
       return Quoted(f.Text) + " has a part that ends with a dot or a space, or holds only those, which Windows drops: "
                               "it would open another name than the one written";
     }},
    {TKind::DeviceName, "device-name", TSeverity::Error,
     [](const TFinding& f) {
       return Quoted(f.Text) + " names the device " + f.Detail +
              ", not a file: Windows keeps these names, with any extension, for devices";
     }},
    {TKind::NoTarget, "no-target", TSeverity::Error,
     [](const TFinding&) -> std::string { return "no target yet: an [UPDATE] section must name the game file first"; }},
    {TKind::EmptyTarget, "empty-target", TSeverity::Error,
     [](const TFinding&) -> std::string { return "the target is empty: the line after [UPDATE] must name a game file"; }},
    {TKind::CommandTooLong, "command-too-long", TSeverity::Error,
     [](const TFinding& f) {
       return "this line's command would be " + to_string(f.Number) + " bytes long in setup.bat, and cmd reads at most " +
              to_string(MaxBatchLineBytes) + " bytes of a line";
     }},
    {TKind::TooManyGameFiles, "too-many-game-files", TSeverity::Error,
     [](const TFinding& f) {
       if (f.Number == MaxGameFiles)
         return Quoted(f.Text) + " would be game file " + to_string(MaxGameFiles + 1) + std::string(GameFilesActedOn) +
                ", and the installer takes at most " + to_string(MaxGameFiles) + std::string(GameFilesSplit);
       return Quoted(f.Text) + " would take the paths of the game files" + std::string(GameFilesActedOn) +
              ", each counted once, past the " + to_string(MaxGameFileBytes) + " bytes that the installer takes" +
              std::string(GameFilesSplit);
     }},
    {TCheck::OemUnwritable, "oem-unwritable", TSeverity::Error,
     [](const TFinding&) -> std::string {
       return "the installer can't write this line's command to setup.bat: a character of it, or of the install "
              "folder, has no form in the OEM code page";
     }},
    {TCheck::MissingDataFile, "missing-data-file", TSeverity::Error, MissingFile},
    {TCheck::ShadowingTool, "shadowing-tool", TSeverity::Error,
     [](const TFinding& f) {
       return Quoted(f.Text) + " beside the script would run in place of impbig.exe, since cmd tries the extensions of "
                               "PATHEXT in turn (and, when it is not set, .BAT, .COM and .CMD before .EXE): the "
                               "installer stops with \"" +
              std::string(Texts::FirstLine(Texts::ShadowingTool(f.Text))) + "\"; take it out of the package";
     }},
    // What the installer accepts but probably does not do what the author meant.
    {TCheck::IgnoredLine, "ignored-line", TSeverity::Warning,
     [](const TFinding& f) {
       return Quoted(f.Text) + " does nothing: the " + (f.ByComment ? "comment" : "blank line") + " at line " +
              to_string(f.Line) + " ended the section before it";
     }},
    {TCheck::LookaheadUntested, "lookahead-untested", TSeverity::Warning,
     [](const TFinding& f) {
       const bool comment = Contains(f.Text, '#');
       return Quoted(f.Text) + " right after " + f.Detail + " is taken as " + Role(f) + ", not as " +
              (comment ? "a comment" : "bracket text") + ": the line after a header is never tested";
     }},
    {TCheck::LookaheadHeader, "lookahead-header", TSeverity::Warning,
     [](const TFinding& f) {
       return Quoted(f.Text) + " right after " + f.Detail + " is not a header here: it is taken as " + Role(f) +
              "; only a header tested later in the pass starts a section there";
     }},
    {TCheck::InfoReplaced, "info-replaced", TSeverity::Warning,
     [](const TFinding& f) {
       return "this [INFO] section replaces the one at line " + to_string(f.Line) + ": only the last is shown";
     }},
    {TCheck::SpacesOnly, "spaces-only", TSeverity::Warning,
     [](const TFinding& f) {
       return Quoted(f.Text) + " holds only spaces or tabs, so it is not a blank line and ends no section" +
              (f.Action == TSectionAction::None && f.Mode != TLineMode::Splash ? "" : ": it is taken as " + Role(f));
     }},
    {TCheck::CaseClash, "case-clash", TSeverity::Warning,
     [](const TFinding& f) {
       return "the data folder " + Quoted(f.Folder) + " holds files that differ only in case (" + f.Text +
              "): Windows holds only one of them, so the package is broken when unpacked there";
     }},
    {TCheck::NeverRebuilt, "never-rebuilt", TSeverity::Warning,
     [](const TFinding& f) {
       return "files are inserted into " + Quoted(f.Text) +
              " from here on, but it is not rebuilt after them: add a [REBUILD] section";
     }},
    {TCheck::UnusedTarget, "unused-target", TSeverity::Warning,
     [](const TFinding& f) { return "the target " + Quoted(f.Text) + " is set here but no command uses it"; }},
    {TCheck::NoCommand, "no-command", TSeverity::Warning,
     [](const TFinding&) -> std::string {
       return "the script writes no command, so the installer changes nothing in the game: name the game file under "
              "[UPDATE], the files to put in it under [INSERT], and end with [REBUILD]";
     }},
    {TCheck::RebuildAgain, "rebuild-again", TSeverity::Warning,
     [](const TFinding& f) {
       return Quoted(f.Text) + " is a line of the [REBUILD] section, so it rebuilds the target once more and names "
                               "nothing: put a blank line after [REBUILD]";
     }},
    {TCheck::EqualsInTarget, "equals-in-target", TSeverity::Warning,
     [](const TFinding& f) {
       return Quoted(f.Text) + " holds '=': the installer takes the whole line for the game file's path, not for a "
                               "setting; write " + (f.Detail.empty() ? std::string("the path alone") : Quoted(f.Detail));
     }},
    {TCheck::AboutLostCharacter, "about-lost-character", TSeverity::Warning,
     [](const TFinding& f) {
       return f.Detail + ", so the about box shows '?' for it: write it without (--ansi-codepage N checks another code page)";
     }},
    {TCheck::DisableMisplaced, "disable-misplaced", TSeverity::Warning,
     [](const TFinding& f) {
       return Quoted(f.Text) + " turns nothing off after the first header: put it before the first header";
     }},
    {TCheck::DisableInvalid, "disable-invalid", TSeverity::Warning, [](const TFinding& f) { return f.Text; }},
    // What the check itself could not do.
    {TCheck::NoDataFolder, "no-data-folder", TSeverity::Note,
     [](const TFinding& f) { return "no data folder " + Quoted(f.Folder) + ": the inserted files are not checked"; }},
    // What the installer takes care of itself.
    {TCheck::NeedsEscaping, "needs-escaping", TSeverity::Note,
     [](const TFinding& f) {
       return "setup.bat quotes or escapes " + to_string(f.Number) + (f.Number == 1 ? " name" : " names") +
              " for cmd, the first at line " + to_string(f.Line) + " (" + Quoted(f.Text) + ", for its " +
              (f.Character == ' ' ? std::string("space") : Quoted(std::string(1, f.Character))) +
              "): the installer does so itself, nothing to change";
     }},
};

const TDiagnosticCode* FindDiagnosticCode(std::string_view name) {
  const auto found = std::find_if(DiagnosticCodes.begin(), DiagnosticCodes.end(),
                                  [&](const TDiagnosticCode& code) { return code.Name == name; });
  return found == DiagnosticCodes.end() ? nullptr : &*found;
}

const TDiagnosticCode& DiagnosticOf(TDiagnosticKind kind) {
  const auto found = std::find_if(DiagnosticCodes.begin(), DiagnosticCodes.end(),
                                  [&](const TDiagnosticCode& code) { return code.Kind == kind; });
  if (found == DiagnosticCodes.end()) std::abort();  // a kind without its row: every kind has a test case
  return *found;
}

const char* SeverityName(TSeverity severity) {
  switch (severity) {
    case TSeverity::Error: return "error";
    case TSeverity::Warning: return "warning";
    case TSeverity::Note: return "note";
  }
  return "";
}

const TExplanation* FindExplanation(std::string_view code) {
  const TExplanation* end = Explanations + ExplanationCount;
  const TExplanation* found = std::find_if(Explanations, end, [&](const TExplanation& e) { return e.Code == code; });
  return found == end ? nullptr : found;
}
