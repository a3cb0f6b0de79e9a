// The rules for a script line that names a file: the target under [UPDATE], or a package file.
#pragma once

#include <string>
#include <string_view>

struct TNameRefusal {
  std::string Reason;        // empty when the name is fine
  std::size_t Position = 0;  // of the offending character
};

// Tells why name can't be a path inside the game folder or the data folder, if it can't.
// The empty name is left to the caller.
TNameRefusal RefuseName(std::string_view name);
