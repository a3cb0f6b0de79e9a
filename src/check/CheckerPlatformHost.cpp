// The checker's platform on a system other than Windows: Windows' code pages from tables, those
// of a Western Windows unless the options name others.
#include <unistd.h>

#include "CheckerPlatform.h"
#include "THostPlatform.h"

TResult<std::unique_ptr<TCheckerPlatform>> CreateCheckerPlatform(const TCheckOptions& options) {
  const int ansi = options.AnsiCodePage == 0 ? DefaultAnsiCodePage : options.AnsiCodePage;
  const int oem = options.OemCodePage == 0 ? DefaultOemCodePage : options.OemCodePage;
  auto platform = std::make_unique<THostPlatform>("", ansi, oem);
  if (platform->CodePagesOk()) return platform;
  return TFailure{"CP" + std::to_string(ansi) + " and CP" + std::to_string(oem) +
                  " can't both be had: only Windows' single-byte code pages are known here"};
}

bool TakesCodePages() { return true; }

// Without a '/', find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is kept. A
// path that ends in '/' leaves an empty name and gets the default.
std::string ProgramName(int count, char** arguments) {
  const std::string path = count > 0 && arguments[0] != nullptr ? arguments[0] : "";
  const std::string name = path.substr(path.find_last_of('/') + 1);
  return name.empty() ? "setupcheck" : name;
}

TResult<std::string> SystemPath(TPlatform&, const std::string& path) { return path; }

bool TerminalShowsColour(std::FILE* stream) { return isatty(fileno(stream)) == 1; }

// A file of no name, in the system's folder for them.
std::FILE* CreateScratchFile() { return std::tmpfile(); }
