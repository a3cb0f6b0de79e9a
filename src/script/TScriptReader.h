// The package script reader: one pass over the lines of setup.ini with its section state,
// turning them into actions for a sink and the about text, or a script error with its line.
// It shows nothing and touches no file beyond the script it is handed.
#pragma once

#include <iterator>
#include <string>
#include <string_view>

#include "ScriptCharacters.h"
#include "TPlatform.h"

// The six section headers, in the order in which a pass tests them.
inline constexpr std::string_view SplashHeader = "[SPLASH]", UpdateHeader = "[UPDATE]", InsertHeader = "[INSERT]",
                                  InsertCompressedHeader = "[INSERTCOM]", RebuildHeader = "[REBUILD]",
                                  InfoHeader = "[INFO]";
inline constexpr std::string_view ScriptHeaders[] = {SplashHeader,           UpdateHeader,  InsertHeader,
                                                     InsertCompressedHeader, RebuildHeader, InfoHeader};
inline constexpr int ScriptHeaderCount = static_cast<int>(std::size(ScriptHeaders));

// How the pass accepts the current line, by the installer's own numbers.
enum class TLineMode { Unrecognised = 0, Accepted = 1, Splash = 2 };
// What an accepted line does, by the installer's own numbers.
enum class TSectionAction { None = 0, SetTarget = 1, Insert = 2, InsertCompressed = 3, Rebuild = 4, AboutLine = 5 };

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
  int Header;             // the header that the text equals, as an index into ScriptHeaders, or -1
  bool StartsSection;     // the pass took it as that header
  bool EndsSection;       // the pass took it as a comment or a blank line
  std::string_view FetchedBy;  // the header whose look-ahead read the line, or empty
};

enum class TScriptOutcome { Accepted, ScriptError, ReadFailed, ActionFailed };

// A line that the installer refuses.
struct TScriptRefusal {
  TScriptOutcome Outcome;  // ScriptError, or ActionFailed when the sink could not carry out its action
  int LineNumber;
  int Column;              // ScriptError: where on the line, from 1
  std::string Reason;      // ScriptError: the cause in words
  std::string_view Code;   // ScriptError: the cause's stable code, such as "header-case"
};

// What became of an action.
struct TActionResult {
  // Accepted: carried out. ScriptError: the line's action can't be carried out as it stands, and
  // nothing was done. ActionFailed: it could not be carried out, and no more can.
  TScriptOutcome Outcome = TScriptOutcome::Accepted;
  std::string Reason;  // ScriptError: the cause in words
  std::string_view Code;  // ScriptError: the cause's stable code
};

class TScriptSink {
 public:
  virtual ~TScriptSink() = default;
  // Carries out one action. The reader refuses the line unless the result is Accepted.
  virtual TActionResult Act(const TScriptAction& action) = 0;
  // Sees each line as the pass took it, in order, before its action; the checker's warnings come from it.
  virtual void See(const TScriptLine&) {}
  // Hears of each line that the installer refuses. False, the installer's way, ends the read at the
  // first; true has the reader assume the evident fix and go on: a header in the wrong case or
  // with spaces around it is that header, any other refused line is absent, and a target that a
  // refused line would have set counts as set. After an action that failed no more are asked for.
  virtual bool GoOn(const TScriptRefusal&) { return false; }
};

struct TScriptResult {
  TScriptOutcome Outcome = TScriptOutcome::Accepted;
  int LineNumber = 0;      // ScriptError and ActionFailed: the line that failed
  int Column = 1;          // ScriptError: where on that line, from 1
  std::string Reason;      // ScriptError: the cause in words
  std::string AboutText;   // Accepted: the text of the about box
};

// Reads script from its start; aboutText is the about text until an [INFO] section replaces it.
TScriptResult ReadScript(TInputFile& script, TPlatform& platform, TScriptSink& sink, std::string aboutText);
