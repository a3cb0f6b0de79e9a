#include "ShadowingTool.h"

#include <string>

#include "ScriptCharacters.h"
#include "Utf8.h"

namespace {

// What cmd tries when PATHEXT is not set.
const char DefaultExtensions[] = ".COM;.EXE;.BAT;.CMD";

}  // namespace

std::string FindShadowingTool(TPlatform& platform, std::string_view folder) {
  std::string extensions = platform.EnvironmentValue("PATHEXT");
  if (extensions.empty()) extensions = DefaultExtensions;
  for (std::size_t start = 0; start <= extensions.size();) {
    std::size_t end = extensions.find(';', start);
    if (end == std::string::npos) end = extensions.size();
    const std::string extension = extensions.substr(start, end - start);
    start = end + 1;
    if (AsciiUpper(extension) == ".EXE") break;
    // Only an extension that makes a plain file name can name a file beside the tool.
    if (extension.empty() || Holds(CharactersOf(extension), HoldsForbidden | HoldsSeparator | HoldsColon)) continue;
    const std::string found = platform.FindFile(folder, "impbig" + extension);
    if (!found.empty()) return found;
  }
  return "";
}
