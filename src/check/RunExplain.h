// setupcheck --explain CODE: the guide's section of a diagnostic, as text, with no file read.
#pragma once

#include <cstdio>

#include "CheckOptions.h"
#include "TCheckerPlatform.h"

// Writes the section of options.Explain, a code of DiagnosticCodes, to out. Returns the exit status.
int RunExplain(const TCheckOptions& options, TCheckerPlatform& platform, std::FILE* out);
