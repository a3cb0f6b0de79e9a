// The check itself: the script read as the installer reads it, and everything that the checker
// has to say about it, its data folder and its package folder.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "TCheckerPlatform.h"
#include "TScriptCheck.h"
#include "TScriptReader.h"
#include "TSuppressions.h"

// What one check found: the installer's result and the first diagnostics, in line and column order.
struct TCheckFindings {
  TScriptResult Result;
  std::vector<TDiagnostic> Diagnostics;  // those kept to show, errors first (TDiagnosticList)
  std::size_t Omitted = 0;               // how many more there were
  std::map<std::string, std::size_t> OmittedByCode;  // of each code, how many more there were
  bool Accepted = false;
  bool Warned = false;  // whether a warning was found that is not turned off
};

// Checks script as the installer reads it, writing the batch into batchFile as it goes, or
// writing nothing when batchFile is null.
// dataFolder: where the inserted files must be, "" for standard input with no place; shownData:
// how the command line named it;
// suppressions: the codes that --disable turns off, to which the script's directive adds its own;
// fixes, where given, gets every certain fix, shown or not (at most one a line, so their bytes are
// bounded by the script's own).
TCheckFindings CheckScript(TCheckerPlatform& platform, TInputFile& script, const std::string& scriptPath,
                           const std::string& dataFolder, const std::string& shownData,
                           const std::string& installDir, TOutputFile* batchFile, TSuppressions suppressions,
                           std::vector<TLineFix>* fixes = nullptr);
