// setupcheck --explain [CODE]: the guide's section of a diagnostic, or the list of every code, as
// text, with no file read.
#pragma once

#include <cstdio>

#include "CheckOptions.h"
#include "TCheckerPlatform.h"

// Writes the section of options.Explain, a code of DiagnosticCodes, to out, or the list of every
// code when it is "". Returns the exit status.
int RunExplain(const TCheckOptions& options, TCheckerPlatform& platform, std::FILE* out);
