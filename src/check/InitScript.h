// setupcheck --init: a package script made from the files of a data folder, which inserts every
// one of them into one game file and rebuilds it, with a [SPLASH] and an [INFO] to fill in.
#pragma once

#include <string>
#include <vector>

#include "TPlatform.h"

struct TInitScript {
  std::string Text;                 // the script, CR LF line ends; empty when there are errors
  std::vector<std::string> Errors;  // each file (or the game file) that a script can't name, and why, in UTF-8
  std::vector<std::string> Unmatched;  // the wildcards of compressed that match no file, as given
};

// gameFile: in the ANSI code page. listed: paths relative to the data folder as ListFiles gives
// them (UTF-8, "/" between their parts). Those whose own name matches one of the wildcards in
// compressed ("*" and "?", any case) go to [INSERTCOM]. Which names the script can hold is the
// installer's reading: the script is read back through it.
TInitScript MakeInitScript(TPlatform& platform, const std::string& gameFile, const std::vector<std::string>& listed,
                           const std::vector<std::string>& compressed);
