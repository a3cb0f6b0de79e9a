#include "TGameFiles.h"

#include "Utf8.h"

std::string GameFilePath(std::string_view installDir, std::string_view target) {
  std::string path(installDir);
  if (path.empty() || path.back() != '\\') path += '\\';
  return path.append(target);
}

TGameFileAdded TGameFiles::Add(std::string_view target) {
  std::string key = AsciiUpper(target);
  if (Keys.count(key) != 0) return TGameFileAdded::Known;
  if (Added.size() == MaxGameFiles) return TGameFileAdded::TooMany;
  if (Bytes + target.size() > MaxGameFileBytes) return TGameFileAdded::TooLong;
  Keys.insert(std::move(key));
  Added.emplace_back(target);
  Bytes += target.size();
  return TGameFileAdded::New;
}
