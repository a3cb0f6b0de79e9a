// The two forms that a check's diagnostics take: FILE:LINE:COLUMN: lines as compilers write
// them, and one JSON document.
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
bool WriteJson(TPlatform& platform, std::FILE* out, const std::string& file, const TCheckFindings& found);
