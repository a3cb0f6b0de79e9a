#include "JsonDocument.h"

#include <string>

#include "Escaped.h"

bool WriteJsonDocument(std::FILE* out, const nlohmann::json& document) {
  const std::string text = LogJson(document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace)) + "\n";
  return std::fwrite(text.data(), 1, text.size(), out) == text.size() && std::fflush(out) == 0;
}
