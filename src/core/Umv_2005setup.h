// The installer's own unit: the program-wide state and the run that the entry function makes.
#pragma once

#include <memory>
#include <string>

#include "TMVcorvath2005.h"
#include "TPlatform.h"

// The one installer object; made by RunSetup, it lives until the process ends.
extern std::unique_ptr<TMVcorvath2005> Installer;

// Prints the banner, runs the installation and reports a failed one. Returns the exit code:
// 0 after a successful run, 1 after a failed one.
int RunSetup(TPlatform& platform);
