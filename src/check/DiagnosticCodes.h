// Every diagnostic that setupcheck can report, one row each: its kind, its stable code (the name
// that its section in the author's guide, --explain, --format sarif and the gcc and JSON forms
// give it), its severity and its message. The kinds are the installer's refusals and the
// checker's own findings; a kind without its row is a fault.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ScriptNames.h"
#include "SystemTexts.h"
#include "TBatchWriter.h"
#include "TGameFiles.h"
#include "TRefusalKind.h"
#include "TScriptLines.h"
#include "TScriptReader.h"

enum class TSeverity { Error, Warning, Note };

// What the checker finds beyond the lines that the installer refuses.
enum class TCheckKind {
  OemUnwritable,
  MissingDataFile,
  ShadowingTool,
  IgnoredLine,
  LookaheadUntested,
  LookaheadHeader,
  InfoReplaced,
  SpacesOnly,
  CaseClash,
  NeverRebuilt,
  UnusedTarget,
  NoCommand,
  RebuildAgain,
  EqualsInTarget,
  AboutLostCharacter,
  DisableMisplaced,
  DisableInvalid,
  NoDataFolder,
  NeedsEscaping,
  UnusedDataFile,
  UnmatchedCompress,
};

using TDiagnosticKind = std::variant<TRefusalKind, TCheckKind>;

// What a missing data file's message adds: the fix, where one is plain.
enum class TMissingFileHint { None, Semicolon, DataPrefix, Folder, Subfolder, Header, NoFolder, LinkLoop };

// What a message is made of, its texts in UTF-8. Each field is for the kinds whose rows read it.
struct TFinding {
  std::string Text;    // what the diagnostic is about: the line, a name, a target, a directive
  std::string Detail;  // a second text: the header the line resembles or that read it, the device,
                       // the path meant, the suggested name, or what the line loses to the code page;
                       // for a line that looks like a header but is none, the header (NearMissHeader)
  std::string Folder;  // the data folder, as the command line named it; NoDataFolder: "" for standard
                       // input, which has no folder
  char Character = 0;  // the character that the diagnostic is about
  std::size_t Number = 0;  // a count, a length or a bound
  int Line = 0;            // another line that the message names
  bool ByComment = false;  // IgnoredLine: a comment, not a blank line, ended the section
  TNameKind Names = TNameKind::DataFile;  // the folder that a name must stay in
  TLineMode Mode = TLineMode::Accepted;   // how the pass took the line
  TSectionAction Action = TSectionAction::None;
  TMissingFileHint Hint = TMissingFileHint::None;
};

struct TDiagnosticCode {
  TDiagnosticKind Kind;
  std::string_view Name;  // kebab-case, the heading of its section in docs/setup-ini.md
  TSeverity Severity;
  std::string (*Message)(const TFinding&);
  // The fix that --fix writes, for a rule whose fix is certain: the text that line, the
  // diagnostic's line as the reader took it (ANSI), is to have, which is what the check went on
  // with; "" where the fix is not certain. Null for a rule with no fix.
  std::string (*Fix)(const TFinding&, std::string_view line) = nullptr;
  bool OnLine = true;  // false: about the whole script or its package, given at its first line
};

// How many of the files that no command inserts unused-data-file names.
inline constexpr std::size_t UnusedFilesNamed = 3;

// Words that several messages share.
std::string InsideFolder(TNameKind names);  // how to name a path inside the folder of names
std::string RoleOf(const TFinding& f);      // what the pass takes the line for
std::string HeaderList();                   // "[SPLASH], [UPDATE], ... and [INFO]"
std::string MissingFileMessage(const TFinding& f);
// The fix of a line that is a header but for its case or spaces: that header.
std::string TheHeader(const TFinding& f, std::string_view line);
// How long the "data\" is that a name may start with in vain (TMissingFileHint::DataPrefix).
inline constexpr std::size_t DataPrefixLength = 5;
std::string MeantHeader(const TFinding& f);  // "; did you mean [REBUILD]?" for the header in Detail, else ""
// Whether the warnings or notes of code can be turned off: not when no diagnostic has that code,
// or it is an error's, or the misplaced directive's; and why not, or "".
bool CanDisable(std::string_view code);
std::string WhyNotDisabled(std::string_view code);

// In the order of their severities, which the SARIF rules and the summary of those omitted keep.
// A new diagnostic adds its row here (and its kind above, or to TRefusalKind for one the installer
// refuses) and its section, headed by the code, to docs/setup-ini.md; one with a fix is marked so
// in the guide's table of fixes.
inline const std::vector<TDiagnosticCode> DiagnosticCodes = {
    // The lines that the installer refuses, and what it refuses before it reads the script.
    {TRefusalKind::TextBeforeSection, "text-before-section", TSeverity::Error,
     [](const TFinding& f) {
       return Quoted(f.Text) + " stands before any section: start the script with a header, a comment or a blank line" +
              MeantHeader(f);
     }},
    {TRefusalKind::Utf16Script, "utf16-script", TSeverity::Error,
     [](const TFinding&) -> std::string {
       return "the script is saved as UTF-16 (Notepad's \"Unicode\" or \"UTF-16 LE\"), which the installer reads as "
              "bytes: save it as \"UTF-8\" or \"ANSI\"";
     }, nullptr, false},
    {TRefusalKind::HeaderCase, "header-case", TSeverity::Error,
     [](const TFinding& f) { return Quoted(f.Text) + " is not a header: headers are upper case, " + f.Detail; },
     TheHeader},
    {TRefusalKind::HeaderSpaces, "header-spaces", TSeverity::Error,
     [](const TFinding& f) { return Quoted(f.Text) + " is not a header: remove the spaces around " + f.Detail; },
     TheHeader},
    {TRefusalKind::MisspeltHeader, "misspelt-header", TSeverity::Error,
     [](const TFinding& f) { return Quoted(f.Text) + " is not a header: did you mean " + f.Detail + "?"; },
     // Certain only when no other header is as near: [INSERTC] could be [INSERT] or [INSERTCOM].
     [](const TFinding& f, std::string_view) { return f.Number == 1 ? f.Detail : ""; }},
    {TRefusalKind::SemicolonComment, "semicolon-comment", TSeverity::Error,
     [](const TFinding& f) {
       return Quoted(f.Text) + " is not a comment: a comment holds '#'" +
              (f.Text.find_first_of("[]") != std::string::npos ? ", and no '[' or ']'" : "");
     },
     [](const TFinding&, std::string_view line) { return EvidentComment(line); }},
    {TRefusalKind::BracketInComment, "bracket-in-comment", TSeverity::Error,
     [](const TFinding& f) { return "a comment can't hold '[' or ']': " + Quoted(f.Text) + MeantHeader(f); }},
    {TRefusalKind::StrayBracket, "stray-bracket", TSeverity::Error,
     [](const TFinding& f) {
       return Quoted(f.Text) + " holds '[' or ']', which only the headers " + HeaderList() + " may" + MeantHeader(f);
     }},
    {TRefusalKind::LineTooLong, "line-too-long", TSeverity::Error,
     [](const TFinding&) { return "the line is longer than " + std::to_string(MaxLineBytes) + " bytes"; }},
    {TRefusalKind::AboutTooLong, "about-too-long", TSeverity::Error,
     [](const TFinding&) {
       return "the about text would be longer than " + std::to_string(MaxAboutBytes) +
              " bytes from this line on: shorten the [INFO] section";
     }},
    {TRefusalKind::AbsolutePath, "absolute-path", TSeverity::Error,
     [](const TFinding& f) {
       const bool root = f.Character == '\\' || f.Character == '/';
       return Quoted(f.Text) + (root ? " starts at the root of a drive: " : " names a drive: ") + InsideFolder(f.Names);
     }},
    {TRefusalKind::ParentFolder, "parent-folder", TSeverity::Error,
     [](const TFinding& f) { return Quoted(f.Text) + " leaves the folder through '..'"; }},
    {TRefusalKind::TrailingSeparator, "trailing-separator", TSeverity::Error,
     [](const TFinding& f) { return Quoted(f.Text) + " ends with a path separator: name a file"; },
     // A data file's name could mean any file of that folder; a target is the one file.
     [](const TFinding& f, std::string_view line) {
       const std::optional<std::string_view> target = EvidentTarget(line);
       return f.Names == TNameKind::Target && target ? std::string(*target) : "";
     }},
    {TRefusalKind::ForbiddenCharacter, "forbidden-character", TSeverity::Error,
     [](const TFinding& f) {
       if (static_cast<unsigned char>(f.Character) < 0x20) return Quoted(f.Text) + " holds a control character";
       return Quoted(f.Text) + " holds '" + f.Character + "', which a Windows file name can't hold" +
              (f.Character == '?' ? " (or a character that the ANSI code page lacks)" : "");
     }},
    {TRefusalKind::LostCharacter, "lost-character", TSeverity::Error,
     [](const TFinding& f) {
       return f.Detail + ", so the installer reads '?' there, which no name may hold: rename it "
                         "(--ansi-codepage N checks another code page)";
     }},
    {TRefusalKind::StreamName, "stream-name", TSeverity::Error,
     [](const TFinding& f) { return Quoted(f.Text) + " holds ':', which Windows reads as a stream of another file"; }},
    {TRefusalKind::AlteredName, "altered-name", TSeverity::Error,
     [](const TFinding& f) {
       return Quoted(f.Text) + " has a part that ends with a dot or a space, or holds only those, which Windows drops: "
                               "it would open another name than the one written";
     }},
    {TRefusalKind::DeviceName, "device-name", TSeverity::Error,
     [](const TFinding& f) {
       return Quoted(f.Text) + " names the device " + f.Detail +
              ", not a file: Windows keeps these names, with any extension, for devices";
     }},
    {TRefusalKind::NoTarget, "no-target", TSeverity::Error,
     [](const TFinding&) -> std::string { return "no target yet: an [UPDATE] section must name the game file first"; }},
    {TRefusalKind::EmptyTarget, "empty-target", TSeverity::Error,
     [](const TFinding&) -> std::string { return "the target is empty: the line after [UPDATE] must name a game file"; }},
    {TRefusalKind::CommandTooLong, "command-too-long", TSeverity::Error,
     [](const TFinding& f) {
       return "this line's command would be " + std::to_string(f.Number) + " bytes long in setup.bat, and cmd reads at most " +
              std::to_string(MaxBatchLineBytes) + " bytes of a line";
     }},
    {TRefusalKind::TooManyGameFiles, "too-many-game-files", TSeverity::Error,
     [](const TFinding& f) {
       if (f.Number == MaxGameFiles)
         return Quoted(f.Text) + " would be game file " + std::to_string(MaxGameFiles + 1) + " that the script's commands act on" +
                ", and the installer takes at most " + std::to_string(MaxGameFiles) + ": it refuses the script here; split the package into several";
       return Quoted(f.Text) + " would take the paths of the game files" + " that the script's commands act on" +
              ", each counted once, past the " + std::to_string(MaxGameFileBytes) + " bytes that the installer takes" +
              ": it refuses the script here; split the package into several";
     }},
    {TCheckKind::OemUnwritable, "oem-unwritable", TSeverity::Error,
     [](const TFinding&) -> std::string {
       return "the installer can't write this line's command to setup.bat: a character of it, or of the install "
              "folder, has no form in the OEM code page";
     }},
    {TCheckKind::MissingDataFile, "missing-data-file", TSeverity::Error, MissingFileMessage,
     [](const TFinding& f, std::string_view line) {
       return f.Hint == TMissingFileHint::DataPrefix ? std::string(line.substr(DataPrefixLength)) : "";
     }},
    {TCheckKind::ShadowingTool, "shadowing-tool", TSeverity::Error,
     [](const TFinding& f) {
       return Quoted(f.Text) + " beside the script would run in place of impbig.exe, since cmd tries the extensions of "
                               "PATHEXT in turn (and, when it is not set, .BAT, .COM and .CMD before .EXE): the "
                               "installer stops with \"" +
              std::string(Texts::FirstLine(Texts::ShadowingTool(f.Text))) + "\"; take it out of the package";
     }, nullptr, false},
    // What the installer accepts but probably does not do what the author meant.
    {TCheckKind::IgnoredLine, "ignored-line", TSeverity::Warning,
     [](const TFinding& f) {
       return Quoted(f.Text) + " does nothing: the " + (f.ByComment ? "comment" : "blank line") + " at line " +
              std::to_string(f.Line) + " ended the section before it" + MeantHeader(f);
     }},
    {TCheckKind::LookaheadUntested, "lookahead-untested", TSeverity::Warning,
     [](const TFinding& f) {
       const bool comment = f.Text.find('#') != std::string::npos;
       return Quoted(f.Text) + " right after " + f.Detail + " is taken as " + RoleOf(f) + ", not as " +
              (comment ? "a comment" : "bracket text") + ": the line after a header is never tested";
     }},
    {TCheckKind::LookaheadHeader, "lookahead-header", TSeverity::Warning,
     [](const TFinding& f) {
       return Quoted(f.Text) + " right after " + f.Detail + " is not a header here: it is taken as " + RoleOf(f) +
              "; only a header tested later in the pass starts a section there";
     }},
    {TCheckKind::InfoReplaced, "info-replaced", TSeverity::Warning,
     [](const TFinding& f) {
       return "this [INFO] section replaces the one at line " + std::to_string(f.Line) + ": only the last is shown";
     }},
    {TCheckKind::SpacesOnly, "spaces-only", TSeverity::Warning,
     [](const TFinding& f) {
       return Quoted(f.Text) + " holds only spaces or tabs, so it is not a blank line and ends no section" +
              (f.Action == TSectionAction::None && f.Mode != TLineMode::Splash ? "" : ": it is taken as " + RoleOf(f));
     }},
    {TCheckKind::CaseClash, "case-clash", TSeverity::Warning,
     [](const TFinding& f) {
       return "the data folder " + Quoted(f.Folder) + " holds files that differ only in case (" + f.Text +
              "): Windows holds only one of them, so the package is broken when unpacked there";
     }, nullptr, false},
    {TCheckKind::NeverRebuilt, "never-rebuilt", TSeverity::Warning,
     [](const TFinding& f) {
       return "files are inserted into " + Quoted(f.Text) +
              " from here on, but it is not rebuilt after them: add a [REBUILD] section";
     }},
    {TCheckKind::UnusedTarget, "unused-target", TSeverity::Warning,
     [](const TFinding& f) { return "the target " + Quoted(f.Text) + " is set here but no command uses it"; }},
    {TCheckKind::NoCommand, "no-command", TSeverity::Warning,
     [](const TFinding&) -> std::string {
       return "the script writes no command, so the installer changes nothing in the game: name the game file under "
              "[UPDATE], the files to put in it under [INSERT], and end with [REBUILD]";
     }, nullptr, false},
    {TCheckKind::RebuildAgain, "rebuild-again", TSeverity::Warning,
     [](const TFinding& f) {
       return Quoted(f.Text) + " is a line of the [REBUILD] section, so it rebuilds the target once more and names "
                               "nothing: put a blank line after [REBUILD]";
     }},
    {TCheckKind::EqualsInTarget, "equals-in-target", TSeverity::Warning,
     [](const TFinding& f) {
       return Quoted(f.Text) + " holds '=': the installer takes the whole line for the game file's path, not for a "
                               "setting; write " + (f.Detail.empty() ? std::string("the path alone") : Quoted(f.Detail));
     }},
    {TCheckKind::AboutLostCharacter, "about-lost-character", TSeverity::Warning,
     [](const TFinding& f) {
       return f.Detail + ", so the about box shows '?' for it: write it without (--ansi-codepage N checks another code page)";
     }},
    {TCheckKind::DisableMisplaced, "disable-misplaced", TSeverity::Warning,
     [](const TFinding& f) {
       return Quoted(f.Text) + " turns nothing off after the first header: put it before the first header";
     }},
    {TCheckKind::DisableInvalid, "disable-invalid", TSeverity::Warning,
     [](const TFinding& f) { return WhyNotDisabled(f.Text); }},
    {TCheckKind::UnusedDataFile, "unused-data-file", TSeverity::Warning,
     [](const TFinding& f) {
       const bool one = f.Number == 1;
       return "the data folder " + Quoted(f.Folder) + " holds " + std::to_string(f.Number) +
              (one ? " file" : " files") + " that no command inserts (" + f.Text +
              (f.Number > UnusedFilesNamed ? ", ..." : "") + "): the player never gets " + (one ? "it" : "them") +
              "; name " + (one ? "it" : "each") + " under [INSERT] or [INSERTCOM], or take " + (one ? "it" : "them") +
              " out of the package";
     }, nullptr, false},
    {TCheckKind::UnmatchedCompress, "unmatched-compress", TSeverity::Warning,
     [](const TFinding& f) {
       return "--compress " + Quoted(f.Text) + " matches no file of the data folder " + Quoted(f.Folder) +
              ", so nothing is inserted compressed by it: a pattern is matched against each file's own name, such "
              "as *.fsh, and in cmd it is written without quotes";
     }},
    // What the check itself could not do.
    {TCheckKind::NoDataFolder, "no-data-folder", TSeverity::Note,
     [](const TFinding& f) {
       if (f.Folder.empty())
         return std::string("standard input has no data folder: the inserted files are not checked; --stdin-name PATH "
                            "places the script, with its data folder beside PATH");
       return "no data folder " + Quoted(f.Folder) + ": the inserted files are not checked";
     }, nullptr, false},
    // What the installer takes care of itself.
    {TCheckKind::NeedsEscaping, "needs-escaping", TSeverity::Note,
     [](const TFinding& f) {
       return "setup.bat quotes or escapes " + std::to_string(f.Number) + (f.Number == 1 ? " name" : " names") +
              " for cmd, the first at line " + std::to_string(f.Line) + " (" + Quoted(f.Text) + ", for its " +
              (f.Character == ' ' ? std::string("space") : Quoted(std::string(1, f.Character))) +
              "): the installer does so itself, nothing to change";
     }},
};


// The code named name, or null.
const TDiagnosticCode* FindDiagnosticCode(std::string_view name);

// Why name is the code of no diagnostic, with the nearest code when one is near: "no diagnostic
// has the code 'ignored-lin': did you mean ignored-line?".
std::string UnknownCode(std::string_view name);

// The row of kind.
const TDiagnosticCode& DiagnosticOf(TDiagnosticKind kind);

// "error", "warning" or "note".
const char* SeverityName(TSeverity severity);
