#include "PackageFolders.h"

#include <set>

#include "Utf8.h"

namespace {

// The folder of path, ending with "/", or "" for the top.
std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('/') + 1); }

// Whether path lies in one of folders (each ending with "/", in ASCII upper case, as path is).
bool Within(const std::string& path, const std::set<std::string>& folders) {
  for (std::size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1))
    if (folders.count(path.substr(0, slash + 1)) != 0) return true;
  return false;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

std::vector<std::string> FindPackageScripts(TCheckerPlatform& platform, std::string_view folder) {
  // Names in ASCII upper case, with "/" before each part, as Windows compares these.
  std::set<std::string> closed = {"/.GIT/"};  // another repository, a package's data folder
  std::vector<std::string> scripts;
  for (const std::string& file : platform.ListFiles(folder)) {
    const std::string upper = AsciiUpper("/" + file);
    if (const std::size_t git = upper.find("/.GIT/"); git != std::string::npos && git != 0)
      closed.insert(upper.substr(0, git + 1));
    else if (EndsWith(upper, "/.GIT") && upper.size() > 5)
      closed.insert(FolderOf(upper));
    else if (EndsWith(upper, "/SETUP.INI"))
      scripts.push_back(file);
  }
  for (const std::string& script : scripts) closed.insert(FolderOf(AsciiUpper("/" + script)) + "DATA/");
  std::vector<std::string> found;
  for (const std::string& script : scripts)
    if (!Within(AsciiUpper("/" + script), closed)) found.push_back(script);
  return found;
}
