// Every diagnostic that setupcheck can report, one row each: its kind, its stable code (the name
// that its section in the author's guide, --explain, --format sarif and the gcc and JSON forms
// give it), its severity and its message. The kinds are the installer's refusals and the
// checker's own findings; a kind without its row is a fault.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ScriptNames.h"
#include "TRefusalKind.h"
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
};

using TDiagnosticKind = std::variant<TRefusalKind, TCheckKind>;

// What a missing data file's message adds: the fix, where one is plain.
enum class TMissingFileHint { None, Semicolon, DataPrefix, Folder, Subfolder };

// What a message is made of, its texts in UTF-8. Each field is for the kinds whose rows read it.
struct TFinding {
  std::string Text;    // what the diagnostic is about: the line, a name, a target, a directive
  std::string Detail;  // a second text: the header the line resembles or that read it, the device,
                       // the path meant, the suggested name, or what the line loses to the code page
  std::string Folder;  // the data folder, as the command line named it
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
};

// In the order of their severities; the SARIF rules and the summary of omitted ones keep it.
extern const std::vector<TDiagnosticCode> DiagnosticCodes;

// The code named name, or null.
const TDiagnosticCode* FindDiagnosticCode(std::string_view name);

// The row of kind.
const TDiagnosticCode& DiagnosticOf(TDiagnosticKind kind);

// "error", "warning" or "note".
const char* SeverityName(TSeverity severity);
