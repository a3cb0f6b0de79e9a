// The forms that a check's diagnostics take: FILE:LINE:COLUMN: lines as compilers write them,
// one JSON document, and a SARIF 2.1.0 log for code scanning.
#pragma once

#include <cstdio>
#include <string>

#include "CheckScript.h"
#include "TPlatform.h"

// Writes each diagnostic as a line to err, then how many more were not kept. file: the script
// as the command line named it.
void WriteGcc(TPlatform& platform, std::FILE* err, const std::string& file, const TCheckFindings& found);

// Writes the diagnostics to out as one JSON document, in UTF-8, with how many more were not kept;
// false when it could not be written.
bool WriteJson(std::FILE* out, const std::string& file, const TCheckFindings& found);

// Writes the diagnostics to out as a SARIF 2.1.0 log of one run: a rule for each code of
// DiagnosticCodes, described by its section of the guide, and a result for each diagnostic, at
// file's line and column; false when it could not be written.
bool WriteSarif(std::FILE* out, const std::string& file, const TCheckFindings& found);
