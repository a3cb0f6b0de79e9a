#include "DiagnosticCodes.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "Explanations.h"

std::string InsideFolder(TNameKind names) {
  return names == TNameKind::Target ? "name a path inside the game folder, such as archives\\main.big"
                                    : "name a path inside the data folder, such as hud.dat";
}

std::string RoleOf(const TFinding& f) {
  if (f.Mode == TLineMode::Splash) return "a splash line";
  if (f.Action == TSectionAction::SetTarget) return "the target";
  if (f.Action == TSectionAction::AboutLine) return "a line of the about text";
  return "a file name";
}

std::string HeaderList() {
  std::string list;
  for (const TScriptHeader& header : ScriptHeaders)
    list += (list.empty() ? "" : &header == std::end(ScriptHeaders) - 1 ? " and " : ", ") + std::string(header.Text);
  return list;
}

std::string MissingFileMessage(const TFinding& f) {
  const std::string missing = Quoted(f.Text) + " is not in the data folder " + Quoted(f.Folder);
  switch (f.Hint) {
    case TMissingFileHint::None: break;
    case TMissingFileHint::Semicolon: return missing + ": a comment starts with '#', not ';'";
    case TMissingFileHint::DataPrefix: return missing + ": names are relative to it, so did you mean " + Quoted(f.Detail) + "?";
    case TMissingFileHint::Folder:
      return Quoted(f.Text) + " is a folder of the data folder " + Quoted(f.Folder) + ": name each of its files, such as " +
             Quoted(f.Detail);
    case TMissingFileHint::Subfolder: return missing + ": did you mean " + Quoted(f.Detail) + "?";
  }
  return missing;
}

bool CanDisable(std::string_view code) {
  const TDiagnosticCode* known = FindDiagnosticCode(code);
  // The warning that a misplaced directive gives, which nothing turns off.
  return known != nullptr && known->Severity != TSeverity::Error &&
         known->Kind != TDiagnosticKind(TCheckKind::DisableMisplaced);
}

std::string WhyNotDisabled(std::string_view code) {
  if (CanDisable(code)) return "";
  const TDiagnosticCode* known = FindDiagnosticCode(code);
  if (known == nullptr) return "no diagnostic has the code " + Quoted(code) + "; setup-ini.html lists every code";
  if (known->Severity == TSeverity::Error)
    return Quoted(code) + " is an error, which can't be turned off: the installer refuses the script";
  return Quoted(code) + " can't be turned off: the directive it names does nothing";
}

const TDiagnosticCode* FindDiagnosticCode(std::string_view name) {
  const auto found = std::find_if(DiagnosticCodes.begin(), DiagnosticCodes.end(),
                                  [&](const TDiagnosticCode& code) { return code.Name == name; });
  return found == DiagnosticCodes.end() ? nullptr : &*found;
}

const TDiagnosticCode& DiagnosticOf(TDiagnosticKind kind) {
  // The rows by kind, found once: a hostile script gives a diagnostic for every two bytes. Each
  // kind has a place of its own, its value interleaved with those of the other enumerations.
  const auto place = [](TDiagnosticKind of) {
    constexpr std::size_t kinds = std::variant_size_v<TDiagnosticKind>;
    return std::visit([](auto value) { return kinds * static_cast<std::size_t>(value); }, of) + of.index();
  };
  static const std::vector<const TDiagnosticCode*> rows = [&] {
    std::vector<const TDiagnosticCode*> made;
    for (const TDiagnosticCode& code : DiagnosticCodes) {
      made.resize(std::max(made.size(), place(code.Kind) + 1));
      made[place(code.Kind)] = &code;
    }
    return made;
  }();
  const std::size_t at = place(kind);
  if (at >= rows.size() || rows[at] == nullptr) std::abort();  // a kind without its row: every kind has a test case
  return *rows[at];
}

const char* SeverityName(TSeverity severity) {
  switch (severity) {
    case TSeverity::Error: return "error";
    case TSeverity::Warning: return "warning";
    case TSeverity::Note: return "note";
  }
  return "";
}

const TExplanation* FindExplanation(std::string_view code) {
  const TExplanation* end = Explanations + ExplanationCount;
  const TExplanation* found = std::find_if(Explanations, end, [&](const TExplanation& e) { return e.Code == code; });
  return found == end ? nullptr : found;
}
