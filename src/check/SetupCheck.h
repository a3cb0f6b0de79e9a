// setupcheck: tells a package author what the installer will do with a setup.ini, and where it
// will refuse it, before the package ships.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "TPlatform.h"

// The paths and texts are as the command line gave them: UTF-8 where the system has them in
// Unicode, else bytes (taken as UTF-8 when they are valid UTF-8).
struct TCheckOptions {
  enum class TMode { Check, Batch, About, Init, Help, Version } Mode = TMode::Check;
  std::string File = "setup.ini";
  std::string DataFolder;  // "" : the folder data beside File (for --init, the folder data)
  std::string Output;      // --batch, --about, --init: the file to write, "" for standard output
  std::string GameFile;    // --init: the game file that the script updates
  std::vector<std::string> Compress;  // --init: the wildcards of the names to insert compressed
  std::string InstallDir = "C:\\Games\\Corvath 2005\\";
  enum class TFormat { Gcc, Json } Format = TFormat::Gcc;
  bool Strict = false;
  int AnsiCodePage = 0;  // 0: the system's (1252 where there is none)
  int OemCodePage = 0;   // 0: the system's (437 where there is none)
};

// Reads the command line into options. Returns "" or what is wrong with it.
std::string ParseCheckOptions(const std::vector<std::string>& arguments, TCheckOptions& options);

// Runs setupcheck; returns its exit status: 0 the installer accepts the script, 1 it refuses it
// (or, with --strict, warns), 2 a usage or I/O error.
int RunSetupCheck(const TCheckOptions& options, TPlatform& platform, std::FILE* out, std::FILE* err);

// The platform that the checker runs on, with the code pages asked for; null with error set when
// it can't have them. Each system has its own.
std::unique_ptr<TPlatform> CreateCheckerPlatform(const TCheckOptions& options, std::string& error);

// Makes path, a path as the command line gave it, the name that platform's files take. Each
// system has its own: on Windows its ANSI form, false when the code page lacks a character of it;
// elsewhere the path as it is.
bool SystemPath(TPlatform& platform, const std::string& path, std::string& name);

extern const char SetupCheckUsage[];
