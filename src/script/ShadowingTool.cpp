#include "ShadowingTool.h"

#include <string>

#include "ScriptCharacters.h"
#include "Utf8.h"

namespace {

// What cmd may try when PATHEXT is not set: Windows' cmd tries .COM;.EXE;.BAT;.CMD, Wine's
// .BAT;.COM;.CMD;.EXE, so each of the other three may run in place of the tool.
const char DefaultExtensions[] = ".BAT;.COM;.CMD;.EXE";

}  // namespace

std::string FindShadowingTool(TPlatform& platform, std::string_view folder, std::string_view pathExt) {
  const std::string_view extensions = pathExt.empty() ? DefaultExtensions : pathExt;
  for (std::size_t start = 0; start <= extensions.size();) {
    std::size_t end = extensions.find(';', start);
    if (end == std::string::npos) end = extensions.size();
    const std::string_view extension = extensions.substr(start, end - start);
    start = end + 1;
    if (AsciiUpper(extension) == ".EXE") break;
    // Only an extension that makes a plain file name can name a file beside the tool.
    if (extension.empty() || Holds(CharactersOf(extension), HoldsForbidden | HoldsSeparator | HoldsColon)) continue;
    const std::string name = "impbig" + std::string(extension);
    const std::string found = platform.FindFile(folder, name);
    if (!found.empty()) return found;
    // cmd stops at a folder of that name as well: the tool then never runs.
    if (platform.FolderExists(std::string(folder) + "\\" + name)) return name;
  }
  return "";
}
