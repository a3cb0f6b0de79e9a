// The packages below a folder, for --recursive and the pre-commit hook: every folder that holds a
// setup.ini, found through the platform's listing of the folder's files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "TCheckerPlatform.h"

// The scripts of the packages below folder, as paths relative to it with "/" between their parts
// (UTF-8, as ListFiles names them), sorted: each setup.ini, in any case, of folder itself or of a
// folder below it. None counts that lies in a .git folder, in a folder below that holds .git (a
// folder or a file: another repository, such as a submodule), or in a package's data folder,
// whose files are the package's own.
std::vector<std::string> FindPackageScripts(TCheckerPlatform& platform, std::string_view folder);
