// The checker's platform on a system other than Windows: code pages through iconv, 1252 and 437
// unless the options name others.
#include "SetupCheck.h"
#include "THostPlatform.h"

std::unique_ptr<TPlatform> CreateCheckerPlatform(const TCheckOptions& options, std::string& error) {
  const int ansi = options.AnsiCodePage == 0 ? 1252 : options.AnsiCodePage;
  const int oem = options.OemCodePage == 0 ? 437 : options.OemCodePage;
  auto platform = std::make_unique<THostPlatform>("", ansi, oem);
  if (platform->CodePagesOk()) return platform;
  error = "iconv knows no conversion between CP" + std::to_string(ansi) + " and CP" + std::to_string(oem);
  return nullptr;
}
