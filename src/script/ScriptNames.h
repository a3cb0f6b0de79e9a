// The rules for a script line that names a file: the target under [UPDATE], or a package file.
#pragma once

#include <string>
#include <string_view>

// Returns why name can't be a path inside the game folder or the data folder, or "" when it can.
// The empty name is left to the caller.
std::string RefuseName(std::string_view name);
