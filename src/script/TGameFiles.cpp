#include "TGameFiles.h"

std::string GameFilePath(std::string_view installDir, std::string_view target) {
  std::string path(installDir);
  if (path.empty() || path.back() != '\\') path += '\\';
  return path.append(target);
}
