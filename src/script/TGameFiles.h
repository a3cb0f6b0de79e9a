// The game files that a script's commands act on.
#pragma once

#include <string>
#include <string_view>

// The game file of target, a path relative to the game's installation folder installDir, as the
// batch names it before its escaping: the two with one "\\" between them.
std::string GameFilePath(std::string_view installDir, std::string_view target);
