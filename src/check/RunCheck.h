// setupcheck's check of a script, and with --batch or --about the installer's result for it.
#pragma once

#include <cstdio>

#include "CheckOptions.h"
#include "TPlatform.h"

// Checks the script and reports what the installer will do with it; with --batch or --about
// also writes the batch or the about text, to -o FILE or to standard output, only for a script
// that the installer accepts. Returns the exit status.
int RunCheck(const TCheckOptions& options, TPlatform& platform, std::FILE* out, std::FILE* err);
