// The package script reader: one pass over the lines of setup.ini with its section state,
// turning them into actions for a sink and the about text, or a script error with its line.
// It shows nothing and touches no file beyond the script it is handed.
#pragma once

#include <string>
#include <string_view>

#include "ScriptCharacters.h"
#include "ScriptNames.h"
#include "TPlatform.h"
#include "TRefusalKind.h"

// How the pass accepts the current line.
enum class TLineMode { Unrecognised, Accepted, Splash };
// What an accepted line does.
enum class TSectionAction { None, SetTarget, Insert, InsertCompressed, Rebuild, AboutLine };

// A section header and what the pass makes of a line that equals it. One that looks ahead reads
// the line after it at once, as the section's first line, in the same pass.
struct TScriptHeader {
  std::string_view Text;
  TLineMode LineMode;
  TSectionAction SectionAction;
  bool LooksAhead;
};

inline constexpr std::string_view SplashHeader = "[SPLASH]", UpdateHeader = "[UPDATE]", InsertHeader = "[INSERT]",
                                  InsertCompressedHeader = "[INSERTCOM]", RebuildHeader = "[REBUILD]",
                                  InfoHeader = "[INFO]";

// The six headers, in the order in which a pass tests them.
inline constexpr TScriptHeader ScriptHeaders[] = {
    {SplashHeader, TLineMode::Splash, TSectionAction::None, true},
    {UpdateHeader, TLineMode::Accepted, TSectionAction::SetTarget, true},
    {InsertHeader, TLineMode::Accepted, TSectionAction::Insert, true},
    {InsertCompressedHeader, TLineMode::Accepted, TSectionAction::InsertCompressed, true},
    {RebuildHeader, TLineMode::Accepted, TSectionAction::Rebuild, false},
    {InfoHeader, TLineMode::Accepted, TSectionAction::AboutLine, true},
};

// The header that line looks meant to be, though it is none of them even but for its case or its
// spaces: a header's name without its brackets ("REBUILD"), or a header with more text after it on
// the line ("[REBUILD];", "[SPLASH] # title"), in any case; null when it looks like none. Only a
// hint for the author: the pass takes such a line as it stands.
const TScriptHeader* NearMissHeader(std::string_view line);

enum class TActionKind { SetTarget, Insert, InsertCompressed, Rebuild };

struct TScriptAction {
  TActionKind Kind;
  int LineNumber;
  std::string_view Target;  // the target the command acts on; for SetTarget, the new one
  std::string_view Name;    // Insert and InsertCompressed: the package file's name
  TCharacters Characters;   // those of the line that gave the action: the name, or the new target
};

// A line as the pass took it: the state that the installer acts on once the line's tests have run.
struct TScriptLine {
  int LineNumber;
  std::string_view Text;
  TCharacters Characters;
  TLineMode LineMode;
  TSectionAction SectionAction;
  const TScriptHeader* Header;  // the header that the text equals, or null
  bool StartsSection;     // the pass took it as that header
  bool EndsSection;       // the pass took it as a comment or a blank line
  std::string_view FetchedBy;  // the header whose look-ahead read the line, or empty
  // The line as the script holds it, UTF-8, when the ANSI code page lacks a character of it
  // (Text has "?" for each); else empty.
  std::string_view Written;
};

// The most bytes an about text may hold, its line feeds counted: far more than a box shows, and
// more than the longest line; the script is refused at the line that would make it longer.
constexpr std::size_t MaxAboutBytes = 1 << 20;

enum class TScriptOutcome { Accepted, ScriptError, ReadFailed, ActionFailed };

// What became of an action.
struct TActionResult {
  // Accepted: carried out. ScriptError: the line's action can't be carried out as it stands, and
  // nothing was done. ActionFailed: it could not be carried out, and no more can.
  TScriptOutcome Outcome = TScriptOutcome::Accepted;
  TRefusalKind Kind{};  // ScriptError: why
  // CommandTooLong: the command's bytes; TooManyGameFiles: the bound it passes, MaxGameFiles or
  // MaxGameFileBytes.
  std::size_t Number = 0;
};

// A line that the installer refuses, and what the refusal is about. The fields after Written are
// for the kinds that their comments name.
struct TScriptRefusal {
  TScriptOutcome Outcome;  // ScriptError, or ActionFailed when the sink could not carry out its action
  TRefusalKind Kind;       // ScriptError: why
  int LineNumber;
  int Column;              // ScriptError: where on the line, from 1
  std::string_view Text;   // the line, valid until the sink returns; for a name's kind, the name
  std::string_view Written;  // the line as TScriptLine::Written has it
  std::string_view Target{};   // TooManyGameFiles: the target that the line's command acts on
  std::string_view Header{};   // HeaderSpaces, HeaderCase, MisspeltHeader: the header the line resembles;
                               // TextBeforeSection, BracketInComment, StrayBracket: its NearMissHeader, if any
  std::string_view Device{};   // DeviceName: the device's name
  char Character = 0;          // the kinds of a name: the character at Column
  TNameKind Names = TNameKind::DataFile;  // the kinds of a name: what the name names
  std::size_t Number = 0;      // as TActionResult::Number; MisspeltHeader: how many headers the line is as near to
};

// What hears how the pass takes each line, and of each line that the installer refuses.
class TScriptObserver {
 public:
  virtual ~TScriptObserver() = default;
  // Sees each line as the pass took it, in order, before its action; the checker's warnings come from it.
  virtual void See(const TScriptLine&) {}
  // Hears of each line that the installer refuses. False, the installer's way, ends the read at the
  // first; true has the reader assume the evident fix and go on: a header in the wrong case, with
  // spaces around it or misspelt is that header (the nearest), a ';' line is its EvidentComment, a
  // target is its EvidentTarget, any other refused line is absent, and a target that a refused
  // line would have set counts as set. After an action that failed no more are asked for.
  virtual bool GoOn(const TScriptRefusal&) { return false; }
};

class TScriptSink : public TScriptObserver {
 public:
  // Carries out one action. The reader refuses the line unless the result is Accepted.
  virtual TActionResult Act(const TScriptAction& action) = 0;
};

struct TScriptResult {
  TScriptOutcome Outcome = TScriptOutcome::Accepted;
  int LineNumber = 0;      // ScriptError and ActionFailed: the line that failed
  int Column = 1;          // ScriptError: where on that line, from 1
  TRefusalKind Kind{};     // ScriptError: why
  std::string AboutText;   // Accepted: the text of the about box
};

// The comment that line, refused for starting with ';', evidently is: the line with that ';' made
// '#'; "" when it holds '[' or ']', since after a header such a line is a file name or a target,
// and a comment would end the section. The checker goes on with it, and --fix writes it.
std::string EvidentComment(std::string_view line);

// Reads script from its start; aboutText is the about text until an [INFO] section replaces it.
TScriptResult ReadScript(TInputFile& script, TTextConverter& converter, TScriptSink& sink, std::string aboutText);
