// The checker's platform on Windows: the system's own, with its own code pages.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "SetupCheck.h"

std::unique_ptr<TPlatform> CreateCheckerPlatform(const TCheckOptions& options, std::string& error) {
  if (options.AnsiCodePage != 0 || options.OemCodePage != 0) {
    error = "--ansi-codepage and --oem-codepage are for other systems: Windows uses its own code pages";
    return nullptr;
  }
  // The batch and the about text go out byte for byte, with no CR added before each LF; the
  // diagnostics too, so that a CI log reads them as it reads the Linux checker's.
  _setmode(_fileno(stdin), _O_BINARY);  // a script piped in is read byte for byte too
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  return CreateSystemPlatform();
}

int CheckerAnsiCodePage(const TCheckOptions&) { return static_cast<int>(GetACP()); }

bool SystemPath(TPlatform& platform, const std::string& path, std::string& name) {
  // The arguments come in UTF-8, and the files take ANSI names.
  name = platform.Utf8ToAnsi(path);
  return platform.AnsiToUtf8(name) == path;
}
