#include "SetupCheck.h"

#include <new>

#include "Escaped.h"
#include "RunCheck.h"
#include "RunExplain.h"
#include "RunInit.h"

int RunSetupCheck(const TCheckOptions& options, TCheckerPlatform& platform, std::FILE* in, std::FILE* out, std::FILE* err) {
  // Every structure is bounded, but the system may give less than a bound: the standard library
  // then throws, and the run, its memory given back, ends as an I/O error does, never aborted.
  try {
    if (options.Mode == TCheckOptions::TMode::Init) return RunInit(options, platform, out, err);
    if (options.Mode == TCheckOptions::TMode::Explain) return RunExplain(options, platform, out);
    return RunCheck(options, platform, in, out, err);
  } catch (const std::bad_alloc&) {
    Say(platform, err, options.Program + ": out of memory");
    return 2;
  }
}
