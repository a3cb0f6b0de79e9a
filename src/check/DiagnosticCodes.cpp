/*
 * Turns findings and diagnostic codes into the words and table rows that the checker reports with.
 * The message helpers read only the finding they are given and return text to be built into a
 * longer sentence. The code helpers search DiagnosticCodes by name or by kind, and hand out
 * pointers or references into that table rather than copies. A name is looked up before anything
 * else is asked of it, since a code that a user typed may be unknown.
 */
#include "DiagnosticCodes.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "EditDistance.h"
#include "Explanations.h"

std::string InsideFolder(TNameKind names) {
  return names == TNameKind::Target ? "name a path inside the game folder, such as archives\\main.big"
                                    : "name a path inside the data folder, such as hud.dat";
}

// The mode is tested first, so a splash line is called one whatever its action is.
std::string RoleOf(const TFinding& f) {
  if (f.Mode == TLineMode::Splash) return "a splash line";
  if (f.Action == TSectionAction::SetTarget) return "the target";
  if (f.Action == TSectionAction::AboutLine) return "a line of the about text";
  return "a file name";
}

std::string HeaderList() {
  std::string list;
  // The loop must bind by reference: the last header is known by its address in ScriptHeaders,
  // which a copy would not have. Three headers A, B and C give "A, B and C", and a single one
  // stands alone.
  for (const TScriptHeader& header : ScriptHeaders)
    list += (list.empty() ? "" : &header == std::end(ScriptHeaders) - 1 ? " and " : ", ") + std::string(header.Text);
  return list;
}

// The hint picks the ending, and for most hints Detail holds the name to suggest. The Folder hint
// words the whole message anew, because the name does exist there, only not as a file.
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
    case TMissingFileHint::Header: return missing + MeantHeader(f);
    case TMissingFileHint::NoFolder:
      return missing + ": the package has no such folder, so the installer refuses it for every player; put the "
                       "files it inserts in " + Quoted(f.Folder);
    case TMissingFileHint::LinkLoop:
      return missing + ": its path goes round through links, which the system stops following: name the file by a "
                       "path without them";
  }
  return missing;
}

std::string TheHeader(const TFinding& f, std::string_view) { return f.Detail; }
std::string MeantHeader(const TFinding& f) { return f.Detail.empty() ? "" : "; did you mean " + f.Detail + "?"; }

bool CanDisable(std::string_view code) {
  const TDiagnosticCode* known = FindDiagnosticCode(code);
  // The warning that a misplaced directive gives, which nothing turns off.
  return known != nullptr && known->Severity != TSeverity::Error &&
         known->Kind != TDiagnosticKind(TCheckKind::DisableMisplaced);
}

// Gives "" exactly when CanDisable agrees. The null test has to come before the severity is read.
std::string WhyNotDisabled(std::string_view code) {
  if (CanDisable(code)) return "";
  const TDiagnosticCode* known = FindDiagnosticCode(code);
  if (known == nullptr) return UnknownCode(code);
  if (known->Severity == TSeverity::Error)
    return Quoted(code) + " is an error, which can't be turned off: the installer refuses the script";
  return Quoted(code) + " can't be turned off: the directive it names does nothing";
}

const TDiagnosticCode* FindDiagnosticCode(std::string_view name) {
  const auto found = std::find_if(DiagnosticCodes.begin(), DiagnosticCodes.end(),
                                  [&](const TDiagnosticCode& code) { return code.Name == name; });
  return found == DiagnosticCodes.end() ? nullptr : &*found;
}

std::string UnknownCode(std::string_view name) {
  // A slip of a letter or two, or of a third of a long code's.
  const std::size_t bound = std::max<std::size_t>(2, name.size() / 3);
  const TDiagnosticCode* nearest = nullptr;
  // Starting one above the bound lets a distance equal to the bound still count: a name of 12
  // letters allows 4 edits, one of 5 allows 2. On a tie the earlier row stays.
  std::size_t best = bound + 1;
  for (const TDiagnosticCode& code : DiagnosticCodes)
    if (const std::size_t edits = EditDistance(name, code.Name, bound); edits < best) {
      best = edits;
      nearest = &code;
    }
  const std::string unknown = "no diagnostic has the code " + Quoted(name);
  if (nearest == nullptr) return unknown + "; setup-ini.html lists every code";
  return unknown + ": did you mean " + std::string(nearest->Name) + "?";
}

const TDiagnosticCode& DiagnosticOf(TDiagnosticKind kind) {
  // The rows by kind, found once: a hostile script gives a diagnostic for every two bytes. Each
  // kind has a place of its own, its value interleaved with those of the other enumerations.
  const auto place = [](TDiagnosticKind of) {
    constexpr std::size_t kinds = std::variant_size_v<TDiagnosticKind>;
    // The index is always below kinds, so no two pairs share a place: with 3 enumerations, value 2
    // of the one at index 1 gets 3 * 2 + 1 = 7.
    return std::visit([](auto value) { return kinds * static_cast<std::size_t>(value); }, of) + of.index();
  };
  static const std::vector<const TDiagnosticCode*> rows = [&] {
    std::vector<const TDiagnosticCode*> made;
    for (const TDiagnosticCode& code : DiagnosticCodes) {
      // Grows the list when needed and never shrinks it; places that no row fills stay null, which
      // the check below relies on.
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
  // Reached only by a value that is none of the enumerators.
  return "";
}

// The match is exact, and null means that the code has no explanation.
const TExplanation* FindExplanation(std::string_view code) {
  const TExplanation* end = Explanations + ExplanationCount;
  const TExplanation* found = std::find_if(Explanations, end, [&](const TExplanation& e) { return e.Code == code; });
  return found == end ? nullptr : found;
}
