// The entry function of Setup.exe: the only place that builds the real platform.
#include "Umv_2005setup.h"

int main() {
  RestrictLibrarySearch();
  const std::unique_ptr<TPlatform> platform = CreateSystemPlatform();
  return RunSetup(*platform);
}
