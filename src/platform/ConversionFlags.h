// How the Win32 platform converts UTF-16 to a code page, chosen from the code page's number alone
// so that the choice can be tested anywhere. Windows' documentation refuses WC_NO_BEST_FIT_CHARS
// and a default character for UTF-8 (ERROR_INVALID_FLAGS), the ANSI and OEM code page of a system
// set to "Use Unicode UTF-8 for worldwide language support".
#pragma once

// WC_NO_BEST_FIT_CHARS: a character that the code page lacks becomes the default character, never
// a look-alike.
constexpr unsigned long NoBestFitCharacters = 0x400;

struct TConversionFlags {
  unsigned long Flags;           // WideCharToMultiByte's flags
  const char* DefaultCharacter;  // null when none may be given: every character then has a form
};

// The flags and default character of a conversion from UTF-16 to codePage, a real code page's
// number (never CP_ACP or CP_OEMCP).
TConversionFlags ConversionFlagsFor(unsigned int codePage);
