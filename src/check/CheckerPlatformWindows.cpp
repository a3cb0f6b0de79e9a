// The checker's platform on Windows: the system's own, with its own code pages.
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "SetupCheck.h"

std::unique_ptr<TPlatform> CreateCheckerPlatform(const TCheckOptions& options, std::string& error) {
  if (options.AnsiCodePage != 0 || options.OemCodePage != 0) {
    error = "--ansi-codepage and --oem-codepage are for other systems: Windows uses its own code pages";
    return nullptr;
  }
  // The batch and the about text go out byte for byte, with no CR added before each LF.
  _setmode(_fileno(stdout), _O_BINARY);
  return CreateSystemPlatform();
}

std::string ArgumentToAnsi(TPlatform&, const std::string& argument) { return argument; }
