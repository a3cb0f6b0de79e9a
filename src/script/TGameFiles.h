// The game files that a script's commands act on: where each is, as the batch names it, and the
// set of them, which has a bound, so that no script can make the installer keep or check more
// than a few.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "TScriptReader.h"

// Past these a script acts on more game files than any package needs.
constexpr std::size_t MaxGameFiles = 10000;
constexpr std::size_t MaxGameFileBytes = 1 << 20;  // the targets' lengths, each counted once

// The game file of target, a path relative to the game's installation folder installDir, as the
// batch names it before its escaping: the two with one "\" between them.
std::string GameFilePath(std::string_view installDir, std::string_view target);

class TGameFiles {
 public:
  // Adds the target of a command, as the script writes it, unless Windows takes it for one added
  // before. A command on a game file past the bound is refused as a script error, its target not
  // added, and the bound it passes is its Number; any other action is Accepted.
  TActionResult Admit(const TScriptAction& action);
  // The targets added, each as the script first wrote it, in the order of their first commands.
  const std::vector<std::string>& Targets() const { return Added; }

 private:
  std::vector<std::string> Added;
  std::unordered_set<std::string> Keys;  // the targets as Windows compares them
  std::size_t Bytes = 0;
};
