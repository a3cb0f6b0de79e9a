// The files of the package that the batch names under data\: the installer refuses a package that
// lacks one, and the checker reports each one it lacks, through the one lookup here.
#pragma once

#include <string>
#include <string_view>

#include "TCheckerPlatform.h"

// Whether dataFolder holds the file that Windows opens for name, a name that the reader accepted:
// found without regard to case, with its "." parts and repeated separators dropped as Windows
// drops them; a folder is no file.
bool HoldsDataFile(TPlatform& platform, std::string_view dataFolder, std::string_view name);

// The file of dataFolder that Windows opens for name, as TPlatform::FindFile names it; "" when
// there is none.
std::string FindDataFile(TPlatform& platform, std::string_view dataFolder, std::string_view name);

// Whether dataFolder lacks that file because the path of name goes round through links.
bool DataFileGoesRound(TCheckerPlatform& platform, std::string_view dataFolder, std::string_view name);
