// What the checker takes from the system it runs on. Each system has its own file for these:
// CheckerPlatformWindows.cpp and CheckerPlatformHost.cpp.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "CheckOptions.h"
#include "TPlatform.h"

// The platform that the checker runs on, with the code pages asked for; null with error set when
// it can't have them.
std::unique_ptr<TPlatform> CreateCheckerPlatform(const TCheckOptions& options, std::string& error);

// Makes path, a path as the command line gave it, the name that platform's files take: on
// Windows its ANSI form, false when the code page lacks a character of it; elsewhere the path as
// it is.
bool SystemPath(TPlatform& platform, const std::string& path, std::string& name);

// The name of the program's own file, without its folder (and, on Windows, its extension), by
// which its usage and messages name it: SetupCheck, setupcheck, or whatever the file is called.
// count and arguments are main's.
std::string ProgramName(int count, char** arguments);

// A new file of the run's own, open for reading and writing in binary mode, that the system
// removes when it is closed or the program ends, however it ends; null when none can be made.
std::FILE* CreateScratchFile();
