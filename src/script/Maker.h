// The maker's texts: the web address, shown in the banner, the default about text and the batch
// trailer; and the about text shown when a package has no [INFO] section.
#pragma once

#include <string>

inline constexpr char MakerWebAddress[] = "www.corvath-portal.example";

inline const std::string DefaultAboutText = std::string(
                                                "This installation created using\n"
                                                "Corvath 2005 Patch Installer.\n"
                                                "For more info visit Corvath Portal.\n") +
                                            MakerWebAddress;
