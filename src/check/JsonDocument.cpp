#include "JsonDocument.h"

#include <string>

#include "Escaped.h"

namespace {

std::string Dumped(const nlohmann::json& value) {
  return value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

void TJsonStream::Open(char bracket, const char* key) {
  Start(key);
  Put(std::string(1, bracket));
  Levels.push_back({bracket == '{' ? '}' : ']', false});
}

// LogJson works line by line and finds a workflow command only inside a string, so a value's own
// text escapes as it would inside the whole document; nested, each of its lines is indented more.
void TJsonStream::Write(const nlohmann::json& value, const char* key) {
  Start(key);
  const std::string indent = "\n" + std::string(2 * Levels.size(), ' ');
  const std::string text = LogJson(Dumped(value));
  std::string_view rest = text;
  for (std::size_t feed; (feed = rest.find('\n')) != std::string_view::npos; rest.remove_prefix(feed + 1)) {
    Put(rest.substr(0, feed));
    Put(indent);
  }
  Put(rest);
}

void TJsonStream::Close() {
  if (Levels.back().Filled) Put("\n" + std::string(2 * (Levels.size() - 1), ' '));
  Put(std::string(1, Levels.back().Closer));
  Levels.pop_back();
}

bool TJsonStream::End() {
  Put("\n");
  return std::fflush(Out) == 0 && !Failed;
}

void TJsonStream::Start(const char* key) {
  if (Levels.empty()) return;
  Put((Levels.back().Filled ? ",\n" : "\n") + std::string(2 * Levels.size(), ' '));
  Levels.back().Filled = true;
  if (key != nullptr) Put(Dumped(key) + ": ");
}

void TJsonStream::Put(std::string_view text) {
  Failed = Failed || std::fwrite(text.data(), 1, text.size(), Out) != text.size();
}

bool WriteJsonDocument(std::FILE* out, const nlohmann::json& document) {
  TJsonStream stream(out);
  stream.Write(document);
  return stream.End();
}
