// The forms that a check's diagnostics take (FILE:LINE:COLUMN: lines as compilers write them, one
// JSON document, a SARIF 2.1.0 log for code scanning, ...): each one writer, a file of its own,
// behind one interface. OutputForms names them.
#pragma once

#include <cstdio>
#include <string>

#include "CheckScript.h"
#include "TCheckerPlatform.h"

// Where a form writes, and what it knows of the run.
struct TFormTarget {
  std::FILE* Out;       // standard output
  std::FILE* Err;       // standard error, where the run says what went wrong in lines of its own
  std::string Program;  // how the program names itself in its lines
  bool Several;         // whether the command line named several scripts
  bool Styled = false;  // whether standard error is for a terminal: colours, and each diagnostic's line
};

// One run's diagnostics in one form. The run calls Checked or Unchecked for each script, in the
// order of the command line, then End; or RunError alone, or UsageError alone. Every text that a
// form writes passes LogLine, LogLines or LogJson: a CI log may print it.
class TOutputForm {
 public:
  virtual ~TOutputForm() = default;
  // A script that was checked; file: its name as the command line gave it; script: its bytes, for
  // a form that shows its lines (which rewinds it first).
  virtual void Checked(TCheckerPlatform& platform, const std::string& file, const TCheckFindings& found,
                       TInputFile& script) = 0;
  // A script that could not be checked, and why (an I/O error); the run has said so on Err.
  virtual void Unchecked(TCheckerPlatform& platform, const std::string& file, const std::string& error) = 0;
  // Ends the run. False when what the form writes could not be written.
  virtual bool End() = 0;
  // A run that checked nothing, and why (one of the command line's folders, the code pages); the
  // run has said so on Err. False when it could not be written.
  virtual bool RunError(const std::string& error) = 0;
  // A command line that could not be read, and what is wrong with it; the run has said so on Err.
  // False when it could not be written.
  virtual bool UsageError(const std::string& error) = 0;
};

// How many diagnostics of each code were not shown, in the order of the table of codes (errors,
// warnings, notes): "999 more ignored-line warnings and 1 more spaces-only warning not shown".
std::string OmittedSummary(const TCheckFindings& found);
