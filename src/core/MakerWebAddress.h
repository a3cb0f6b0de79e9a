// The maker's web address, shown in the banner, the default about text and the batch trailer.
#pragma once

inline constexpr char MakerWebAddress[] = "www.corvath-portal.example";
