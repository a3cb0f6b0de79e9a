// The rules for a path that the batch names: the target under [UPDATE], a package file, or the
// game's installation folder.
#pragma once

#include <string>
#include <string_view>

#include "ScriptCharacters.h"

struct TNameRefusal {
  std::string Reason;        // empty when the name is fine
  std::size_t Position = 0;  // of the offending character
};

// A name or a line of the script as the messages quote it: between single quotes.
std::string Quoted(std::string_view text);

// Tells why name, which holds characters, can't be a path inside the game folder or the data
// folder, if it can't. The empty name is left to the caller.
TNameRefusal RefuseName(std::string_view name, TCharacters characters);

// Tells why folder, as the registry gives it, can't be the game's installation folder, if it
// can't: it holds a character that no Windows path can hold (a control character, '"', '<', '>',
// '|', '?' or '*'), which would also break the quotes around every path in the batch. "" when it can.
std::string RefuseInstallFolder(std::string_view folder);
