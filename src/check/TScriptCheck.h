// The checker's view of a script: it passes every action on to the batch writer, as the
// installer does, and reports the traps that the installer accepts silently as warnings.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "DiagnosticCodes.h"
#include "TBatchWriter.h"
#include "TCheckerPlatform.h"
#include "TGameFiles.h"
#include "TScriptReader.h"
#include "TSuppressions.h"

// The fix of a line of the script: its text as the reader took it, and the text it is to have,
// both in the ANSI code page.
struct TLineFix {
  int Line = 0;  // from 1; 0 for none
  std::string Text;
  std::string Fixed;
};

struct TDiagnostic {
  TSeverity Severity;
  int Line;  // from 1; one about the whole file or its folder names its first line
  int Column;
  std::string Text;  // UTF-8, for people
  std::string Name;  // its code, one of DiagnosticCodes
};

// A diagnostic as the check finds it: its row, its place and what its message is made of. Its
// message is made only for one that is shown (Shown): a hostile script can give a million.
struct TFoundDiagnostic {
  const TDiagnosticCode* Code;
  int Line;
  int Column;
  TFinding Finding;
  TLineFix Fix = {};  // where its row's fix is certain
};

// The diagnostic of kind at line and column; text, the line as the reader took it, gives it the
// fix of its row where that is certain.
TFoundDiagnostic Diagnose(TDiagnosticKind kind, int line, int column, TFinding finding, std::string_view text = {});

// The diagnostic of a line that the installer refuses; platform shows the line's text.
TFoundDiagnostic DiagnoseRefusal(const TScriptRefusal& refusal, TPlatform& platform);

// found as it is shown, with its row's severity, code and message.
TDiagnostic Shown(const TFoundDiagnostic& found);

class TScriptCheck : public TBatchObserver {
 public:
  using TReport = std::function<void(const TFoundDiagnostic&)>;

  // dataFolder: where the inserted files must be, or "" to leave them unchecked; dataName: how
  // the messages name it, UTF-8. A data folder that is missing lacks every file. The codes of a "# setupcheck: disable=" line before the first
  // header are turned off in suppressions.
  TScriptCheck(TCheckerPlatform& platform, std::string dataFolder, std::string dataName, TReport report,
               TSuppressions& suppressions);

  // Refuses a command on a game file past the installer's bound.
  TActionResult Admit(const TScriptAction& action) override;
  void Written(const TScriptAction& action) override;
  void See(const TScriptLine& line) override;
  // Reports the refusal as an error and has the reader go on, so that one run finds every line
  // that the installer would refuse.
  bool GoOn(const TScriptRefusal& refusal) override;
  // Reports what only the end of an accepted script shows, the data files that no command inserts too.
  void Finish();
  // Reports the files of the data folder that differ only in case, which Windows can't hold side by side.
  void CheckCaseClashes();
  // Whether the data folder lacks a file that the script inserts: the installer refuses the package.
  bool LacksDataFiles() const { return MissingDataFiles; }
  // Whether a line of the script names a file to insert, whether or not its command could be written.
  bool Inserts() const { return InsertSeen; }

 private:
  void Say(TCheckKind kind, int line, int column, const TFinding& finding);
  // A finding about text, in the ANSI code page as the script's lines are.
  TFinding About(std::string_view text);
  // What written, a line as the script holds it, loses to the ANSI code page (see Arguments.h).
  std::string ExplainLost(std::string_view written);
  void CheckEscaping(int line, std::string_view name, TCharacters characters, bool isFile);
  void CloseTarget();
  void SeeComment(const TScriptLine& line);
  // Reports the insert of name at line when the data folder lacks it.
  void CheckDataFile(int line, std::string_view name);
  // The finding of name, which the data folder lacks: with the fix where one is plain.
  TFinding MissingFile(std::string_view name);
  // Reports the files of the data folder that no command inserts, once, with the first of them.
  void CheckUnusedDataFiles();
  // Lists the data folder's files for the missing files' hints, at the first call (DataFiles,
  // InSubfolder).
  void ListDataFiles();

  TCheckerPlatform& Platform;
  std::string DataFolder;
  std::string DataName;
  TReport Report;
  TSuppressions& Suppressions;

  bool HeaderSeen = false;
  int EndedLine = 0;              // the last blank line or comment, which ended the section before it
  bool EndedByComment = false;
  int InfoLine = 0;               // the last [INFO] header, or 0
  int TargetLine = 0;             // the [UPDATE] line that set the current target, or 0
  std::string Target;
  bool TargetUsed = false;
  std::map<std::string, int, std::less<>> Unrebuilt;  // target: the first insert into it since its last rebuild
  bool TargetUnrebuilt = false;  // whether Target is in Unrebuilt: the actions all act on Target
  bool Commanded = false;         // whether any command was written
  std::size_t EscapedNames = 0;   // the names that the batch quotes or whose '%' it doubles
  int EscapedLine = 0, EscapedColumn = 0;  // where the first of them is
  std::string EscapedFirst;       // the first of them
  char EscapedCharacter = 0;      // what of it is escaped
  bool MissingDataFiles = false;  // whether the data folder lacks a file that the script inserts
  bool DataFolderMissing = false;
  bool InsertSeen = false;
  std::set<std::string> Inserted;  // the data files found for the inserts, as FindDataFile names them: one an insert line at most
  TGameFiles GameFiles;           // those that the commands act on, as the installer bounds them
  bool PastBound = false;           // whether the action last admitted is on a game file past the bound
  bool GameFilesPastBound = false;  // whether a command was refused for a game file past the bound
  // The data folder's files in the ANSI code page in ASCII upper case and as listed (UTF-8),
  // sorted, and the first of each own name in a subfolder by that name in upper case; listed at
  // the first missing file.
  std::vector<std::pair<std::string, std::string>> DataFiles;
  std::unordered_map<std::string, std::string> InSubfolder;
  bool DataListed = false;
};
