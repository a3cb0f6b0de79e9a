// setupcheck: tells a package author what the installer will do with a setup.ini, and where it
// will refuse it, before the package ships.
#pragma once

#include <cstdio>

#include "CheckOptions.h"
#include "CheckerPlatform.h"
#include "TCheckerPlatform.h"

// Runs setupcheck, reading the script "-" from in; returns its exit status: 0 the installer
// accepts every script, 1 it refuses one (or, with --strict, one warns), 2 a usage or I/O error.
int RunSetupCheck(const TCheckOptions& options, TCheckerPlatform& platform, std::FILE* in, std::FILE* out, std::FILE* err);
