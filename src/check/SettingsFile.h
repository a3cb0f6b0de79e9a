// The settings file .setupcheckrc: the choices of a package or a repository (codes turned off,
// --strict, code pages), kept beside the scripts so that the hook, the editor and CI share them.
// Each line is KEY=VALUE or a comment (#); the keys are options of the command line, which
// overrides the file.
#pragma once

#include <string>

#include "CheckOptions.h"
#include "TCheckerPlatform.h"

inline constexpr char SettingsFileName[] = ".setupcheckrc";

// The most bytes a settings file may hold: far more than its few keys need.
inline constexpr std::size_t MaxSettingsBytes = 64 * 1024;

// A settings file: its path as the platform's files take it, and as the messages name it.
struct TSettingsFile {
  std::string Path;   // "" for none
  std::string Shown;
};

// The settings file of a script in folder (a path of the platform's, and as the messages name
// it): the first .setupcheckrc from folder upward, up to the first folder that holds .git (a
// folder or a file), the repository's top; outside a repository, only the one in folder itself,
// so that none in a home folder or in /tmp applies to a package downloaded there.
TSettingsFile FindSettingsFile(TCheckerPlatform& platform, const std::string& folder, const std::string& shownFolder);

// Reads the settings file into options, as the command line given: its options override the
// file's, and its codes to turn off are added to the file's. Returns "" or what is wrong:
// "FILE:LINE: why" for a line, "FILE: why" for the file.
std::string ApplySettingsFile(TCheckerPlatform& platform, const TSettingsFile& file, TCheckOptions& options);
