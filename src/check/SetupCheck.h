// setupcheck: tells a package author what the installer will do with a setup.ini, and where it
// will refuse it, before the package ships.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "CheckOptions.h"
#include "TPlatform.h"

// Runs setupcheck, reading the script "-" from in; returns its exit status: 0 the installer
// accepts every script, 1 it refuses one (or, with --strict, one warns), 2 a usage or I/O error.
int RunSetupCheck(const TCheckOptions& options, TPlatform& platform, std::FILE* in, std::FILE* out, std::FILE* err);

// The platform that the checker runs on, with the code pages asked for; null with error set when
// it can't have them. Each system has its own.
std::unique_ptr<TPlatform> CreateCheckerPlatform(const TCheckOptions& options, std::string& error);

// The number of the ANSI code page that CreateCheckerPlatform's platform for options converts with.
int CheckerAnsiCodePage(const TCheckOptions& options);

// Makes path, a path as the command line gave it, the name that platform's files take. Each
// system has its own: on Windows its ANSI form, false when the code page lacks a character of it;
// elsewhere the path as it is.
bool SystemPath(TPlatform& platform, const std::string& path, std::string& name);

// The name of the program's own file, without its folder (and, on Windows, its extension), by
// which its usage and messages name it: SetupCheck, setupcheck, or whatever the file is called.
// Each system has its own; count and arguments are main's.
std::string ProgramName(int count, char** arguments);
