#include "SetupCheck.h"

#include "RunCheck.h"
#include "RunExplain.h"
#include "RunInit.h"

int RunSetupCheck(const TCheckOptions& options, TCheckerPlatform& platform, std::FILE* in, std::FILE* out, std::FILE* err) {
  if (options.Mode == TCheckOptions::TMode::Init) return RunInit(options, platform, out, err);
  if (options.Mode == TCheckOptions::TMode::Explain) return RunExplain(options, platform, out);
  return RunCheck(options, platform, in, out, err);
}
