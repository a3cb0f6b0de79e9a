// The exact bytes that begin and end every setup.bat, written out here as the tests and the
// fuzzer expect them, independently of the writer.
#pragma once

#include <string>

inline const std::string GoldenBatchHeader =
    "@ECHO OFF\r\ntitle Corvath 2005 Patch Installer\r\nECHO.\r\nECHO.\r\nECHO Corvath 2005 Patch Installer.\r\n"
    "ECHO Working Please wait...\r\nECHO.\r\nECHO.\r\n";

inline const std::string GoldenBatchTrailer =
    "\r\nECHO.\r\nECHO.\r\nECHO Installer created with:\r\nECHO Corvath 2005 Patch Installer.\r\n"
    "ECHO Visit Corvath Portal and download it free.\r\nECHO www.corvath-portal.example\r\nPAUSE\r\nDEL setup.bat\r\n";
