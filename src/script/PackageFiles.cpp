/*
 * Brings a name from the batch to one spelling before the platform sees it, so that the lookup and
 * the link check judge the same path.
 */
#include "PackageFiles.h"

#include <string>

namespace {

// name with its "." parts and repeated separators dropped, as Windows drops them.
std::string AsOpened(std::string_view name) {
  std::string path;
  // After the last part start is name.size() + 1, which ends the loop.
  for (std::size_t start = 0; start <= name.size();) {
    std::size_t end = name.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view part = name.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    // Joining only between kept parts turns ".\maps//a.big" into "maps\a.big"; a ".." part stays.
    if (!path.empty()) path += '\\';
    path += part;
  }
  return path;
}

}  // namespace

bool HoldsDataFile(TPlatform& platform, std::string_view dataFolder, std::string_view name) {
  return !FindDataFile(platform, dataFolder, name).empty();
}

std::string FindDataFile(TPlatform& platform, std::string_view dataFolder, std::string_view name) {
  return platform.FindFile(dataFolder, AsOpened(name));
}

bool DataFileGoesRound(TCheckerPlatform& platform, std::string_view dataFolder, std::string_view name) {
  return platform.GoesRoundThroughLinks(dataFolder, AsOpened(name));
}
