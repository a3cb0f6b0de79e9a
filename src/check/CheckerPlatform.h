// What the checker takes from the system it runs on. Each system has its own file for these:
// CheckerPlatformWindows.cpp and CheckerPlatformHost.cpp.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "CheckOptions.h"
#include "TCheckerPlatform.h"
#include "TResult.h"

// The platform that the checker runs on, with the code pages asked for, or why it can't have them.
TResult<std::unique_ptr<TCheckerPlatform>> CreateCheckerPlatform(const TCheckOptions& options);

// Whether the options' code pages are taken here: on Windows the system's own are.
bool TakesCodePages();

// The name that platform's files take for path, a path as the command line gave it: on Windows
// its ANSI form, or why there is none when the code page lacks a character of it; elsewhere the
// path as it is.
TResult<std::string> SystemPath(TPlatform& platform, const std::string& path);

// The name of the program's own file, without its folder (and, on Windows, its extension), by
// which its usage and messages name it: SetupCheck, setupcheck, or whatever the file is called.
// count and arguments are main's.
std::string ProgramName(int count, char** arguments);

// Returns true iff stream is a terminal that shows colour escapes: elsewhere a tty; on Windows a
// console, whose virtual terminal processing this turns on, false where Windows can't.
bool TerminalShowsColour(std::FILE* stream);

// A new file of the run's own, open for reading and writing in binary mode, that the system
// removes when it is closed or the program ends, however it ends; null when none can be made.
std::FILE* CreateScratchFile();
