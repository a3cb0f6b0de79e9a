// The batch calls the tool by its bare name, "impbig", and cmd looks for that name in the working
// folder with each extension of PATHEXT in turn: a file impbig.COM there runs in place of
// impbig.exe, with the batch's rights. The installer and the checker both look for one here.
#pragma once

#include <string>
#include <string_view>

#include "TPlatform.h"

// Returns the first entry of folder that cmd would take for "impbig" before impbig.exe: impbig
// with an extension that pathExt, the PATHEXT that the batch gets ("" when it is not set: every
// extension that a cmd tries then), lists before .EXE, or with any it lists when it lists no .EXE.
// A file is named as the folder holds it, a folder as pathExt spells its extension. "" when there
// is none.
std::string FindShadowingTool(TPlatform& platform, std::string_view folder, std::string_view pathExt);
