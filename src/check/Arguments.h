// The command line's paths and texts as the checker's files and messages take them.
#pragma once

#include <string>
#include <string_view>

#include "TPlatform.h"

// An argument as text in the ANSI code page: taken as UTF-8 when it is valid UTF-8, else as ANSI
// bytes. False when the code page lacks one of its characters.
bool ArgumentToAnsi(TPlatform& platform, const std::string& argument, std::string& ansi);

// What text, UTF-8 (a line, a name or an argument as written), loses to the ANSI code page of
// platform, by its number: "'Ωmega' holds 'Ω', which the ANSI code page 1252 lacks".
// Text must lose a character.
std::string ExplainLost(TPlatform& platform, std::string_view text);

// The folder name beside file, named as file's own folder is.
std::string Beside(const std::string& file, const std::string& name);
