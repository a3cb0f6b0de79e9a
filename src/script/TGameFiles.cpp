#include "TGameFiles.h"

#include "Utf8.h"

std::string GameFilePath(std::string_view installDir, std::string_view target) {
  std::string path(installDir);
  if (path.empty() || path.back() != '\\') path += '\\';
  return path.append(target);
}

TActionResult TGameFiles::Admit(const TScriptAction& action) {
  if (action.Kind == TActionKind::SetTarget) return {};
  std::string key = AsciiUpper(action.Target);
  if (Keys.count(key) != 0) return {};
  const bool tooMany = Added.size() == MaxGameFiles;
  if (tooMany || Bytes + action.Target.size() > MaxGameFileBytes)
    return {TScriptOutcome::ScriptError, TRefusalKind::TooManyGameFiles, tooMany ? MaxGameFiles : MaxGameFileBytes};
  Keys.insert(std::move(key));
  Added.emplace_back(action.Target);
  Bytes += action.Target.size();
  return {};
}
