#include "SetupCheck.h"

#include "RunCheck.h"
#include "RunInit.h"

int RunSetupCheck(const TCheckOptions& options, TPlatform& platform, std::FILE* out, std::FILE* err) {
  if (options.Mode == TCheckOptions::TMode::Init) return RunInit(options, platform, out, err);
  return RunCheck(options, platform, out, err);
}
