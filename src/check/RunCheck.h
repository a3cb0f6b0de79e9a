// setupcheck's check of a script, and with --batch or --about the installer's result for it.
#pragma once

#include <cstdio>

#include "CheckOptions.h"
#include "TCheckerPlatform.h"

// Checks each script, the one of "-" read from in, and reports what the installer will do with
// it; with --batch or --about also writes the batch or the about text, to -o FILE or to standard
// output, only for a script that the installer accepts. Returns the exit status.
int RunCheck(const TCheckOptions& options, TCheckerPlatform& platform, std::FILE* in, std::FILE* out, std::FILE* err);
