// The forms that a check's diagnostics take: FILE:LINE:COLUMN: lines as compilers write them,
// one JSON document, and a SARIF 2.1.0 log for code scanning.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "CheckOptions.h"
#include "CheckScript.h"
#include "TPlatform.h"

// Writes each diagnostic as a line to err, then how many more were not kept, a line of program's
// own. file: the script as the command line named it.
void WriteGcc(TPlatform& platform, std::FILE* err, const std::string& program, const std::string& file,
              const TCheckFindings& found);

// A script that was checked: its name as the command line gave it, and what the check found; or
// why it could not be checked (an I/O error).
struct TCheckedScript {
  std::string File;
  TCheckFindings Found;
  std::string Error;  // "" when it was checked
};

// Writes the diagnostics to out in UTF-8, with how many more were not kept: one JSON document for
// a script, or, when the command line named several, one whose "files" holds one such document
// for each; false when it could not be written. A script that could not be checked has its
// "file" and an "error" that says why.
bool WriteJson(std::FILE* out, const std::vector<TCheckedScript>& checked, bool several);

// Writes to out the JSON document of a run that checked nothing: its "error" says why (a usage
// error, or one about the command line's folders).
bool WriteJsonError(std::FILE* out, const std::string& error);

// Writes the diagnostics of every script to out as a SARIF 2.1.0 log of one run: a rule for each
// code of DiagnosticCodes, described by its section of the guide, and a result for each
// diagnostic, at its script's line and column. A script that could not be checked is an error
// notification of the run's invocation, about the script, which then did not succeed. False when
// it could not be written.
bool WriteSarif(std::FILE* out, const std::vector<TCheckedScript>& checked);

// Writes to out the document of a run that checked nothing, in the form that format asks for: for
// json as WriteJsonError does, for sarif a log whose invocation did not succeed and tells why in
// an error notification; nothing for gcc. False when it could not be written.
bool WriteRunError(TCheckOptions::TFormat format, std::FILE* out, const std::string& error);
