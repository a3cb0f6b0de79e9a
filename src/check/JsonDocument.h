// A JSON document as the forms that write one put it on standard output.
#pragma once

#include <cstdio>

#include <nlohmann/json.hpp>

// Writes document to out, and flushes it, as a CI log may print it (LogJson): no line of it a
// workflow command. A text that is no UTF-8 has U+FFFD for each byte that makes it so. False when
// it could not be written.
bool WriteJsonDocument(std::FILE* out, const nlohmann::json& document);
