// setupcheck --init: a first script for a package, made from the files of its data folder.
#pragma once

#include <cstdio>

#include "CheckOptions.h"
#include "TCheckerPlatform.h"

// Writes the script that inserts every file of the data folder into the game file, to -o FILE
// (never replaced) or to standard output. Returns the exit status.
int RunInit(const TCheckOptions& options, TCheckerPlatform& platform, std::FILE* out, std::FILE* err);
