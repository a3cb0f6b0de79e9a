/*
 * Finds the settings file that governs a script's folder and merges it into the command line's
 * options. FindSettingsFile only locates the file and the name to show for it; ApplySettingsFile
 * reads it, parses its lines into a separate set of options and merges that at the end, so a wrong
 * line leaves the caller's options unchanged. Errors travel up as strings, "" meaning success, and
 * the caller puts the file and line before them.
 */
#include "SettingsFile.h"

#include <algorithm>
#include <memory>

#include "CheckerPlatform.h"
#include "ScriptNames.h"

namespace {

// How many folders above a script the search looks at: more than any path holds.
constexpr int MaxFoldersUp = 256;

// Git makes .git a file in a linked worktree or a submodule, so either kind marks the top.
bool Holds(TCheckerPlatform& platform, const std::string& folder, const char* name) {
  const std::string path = folder + "/" + name;
  return platform.FileExists(path) || platform.FolderExists(path);
}

// name in folder, as the messages name it: without "./" before it.
std::string Shown(const std::string& folder, const char* name) { return folder == "." ? name : folder + "/" + name; }

std::string_view Trimmed(std::string_view text) {
  const std::size_t start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos) return {};
  return text.substr(start, text.find_last_not_of(" \t") - start + 1);
}

// Reads the whole file, at most MaxSettingsBytes. "" or why it can't be read.
std::string ReadWhole(TCheckerPlatform& platform, const std::string& path, std::string& bytes) {
  // The kind is asked before the open, as opening a pipe could block.
  const TEntryKind kind = platform.EntryKind(path, true);
  if (kind == TEntryKind::Missing) return "no such file";
  if (kind == TEntryKind::Other) return "is not a regular file";
  const std::unique_ptr<TInputFile> file = platform.OpenForReading(path);
  if (file == nullptr) return "can't be read";
  char buffer[4096];
  for (std::size_t got = 0;;) {
    if (!file->Read(buffer, sizeof buffer, got)) return "read error";
    if (got == 0) return "";
    // Tested before the append, so bytes never outgrows the limit: a file of exactly 65536 bytes
    // passes, one byte more is refused.
    if (bytes.size() + got > MaxSettingsBytes)
      return "is larger than " + std::to_string(MaxSettingsBytes / 1024) + " KiB: no settings file is";
    bytes.append(buffer, got);
  }
}

// The option of the command line that key names, or null.
const TCheckOption* OptionOfKey(std::string_view key) {
  // Only these three options may be set by a file; the name of another one is refused as an
  // unknown key.
  for (const TCheckOption& option : CheckOptionTable())
    if (option.Key == TCheckOption::TKey::Disable || option.Key == TCheckOption::TKey::AnsiCodePage ||
        option.Key == TCheckOption::TKey::OemCodePage)
      if (option.Name == "--" + std::string(key)) return &option;
  return nullptr;
}

// Takes one line into options. "" or why the line is wrong.
std::string TakeLine(std::string_view line, TCheckOptions& options, bool& strictSet) {
  // The first '=' splits the line, so a value may itself hold one.
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos)
    return Quoted(line) + " is no setting: write KEY=VALUE, or # before a comment";
  const std::string_view key = Trimmed(line.substr(0, equals));
  const std::string value(Trimmed(line.substr(equals + 1)));
  if (key == "strict") {
    if (value != "true" && value != "false") return "strict takes true or false, not " + Quoted(value);
    options.Strict = value == "true";
    // Lets the caller tell strict=false from a file that doesn't mention strict. When the key is
    // repeated, the last line wins.
    strictSet = true;
    return "";
  }
  const TCheckOption* option = OptionOfKey(key);
  if (option == nullptr)
    return "no setting has the key " + Quoted(key) + ": the keys are disable, strict, ansi-codepage and oem-codepage";
  if (option->Key == TCheckOption::TKey::Disable) {
    // Several codes, with commas between them, as the script's directive takes them.
    for (std::size_t start = 0; start <= value.size();) {
      // For "a,b" the codes are at 0 to 1 and 2 to 3, then start is 4 and the loop ends. An empty
      // value or a trailing comma still hands one empty code to Set, which judges it.
      const std::size_t end = std::min(value.find(',', start), value.size());
      if (const std::string refused = option->Set(options, std::string(Trimmed(std::string_view(value).substr(start, end - start))));
          !refused.empty())
        return "disable: " + refused;
      start = end + 1;
    }
    return "";
  }
  if (value.empty() || !option->Takes(value)) return std::string(key) + " needs " + option->Needs + ", not " + Quoted(value);
  return option->Set(options, value);
}

}  // namespace

// Keeps two candidates: own, the file in the folder itself, and nearest, the first one met going
// up. Which of them counts is known only once the climb meets .git or the top.
TSettingsFile FindSettingsFile(TCheckerPlatform& platform, const std::string& folder, const std::string& shownFolder) {
  TSettingsFile own;
  if (platform.EntryKind(folder + "/" + SettingsFileName, true) != TEntryKind::Missing)
    own = {folder + "/" + SettingsFileName, Shown(shownFolder, SettingsFileName)};
  std::string at = folder, shown = shownFolder;
  TSettingsFile nearest = own;
  for (int up = 0; up < MaxFoldersUp; ++up) {
    // Tested before climbing, so a settings file beside .git still counts: the previous round has
    // already looked for it there.
    if (Holds(platform, at, ".git")) return nearest;
    // The top of the file system is its own parent.
    if (platform.SameFile(at, at + "/..")) return own;
    // Adding ".." instead of cutting off the last name also works for a relative folder such as
    // ".". The shown name grows alike: "pkg" becomes "pkg/..", and "." becomes "..".
    at += "/..";
    shown = shown == "." ? ".." : shown + "/..";
    if (nearest.Path.empty() && platform.EntryKind(at + "/" + SettingsFileName, true) != TEntryKind::Missing)
      nearest = {at + "/" + SettingsFileName, Shown(shown, SettingsFileName)};
  }
  // No .git within the limit is treated as outside a repository, so a file found higher up is
  // dropped.
  return own;
}

std::string ApplySettingsFile(TCheckerPlatform& platform, const TSettingsFile& file, TCheckOptions& options) {
  std::string bytes;
  if (const std::string error = ReadWhole(platform, file.Path, bytes); !error.empty()) return file.Shown + ": " + error;
  TCheckOptions set;
  bool strictSet = false;
  int number = 0;
  // Blank and comment lines are counted too, so that the number in a message matches an editor's.
  // A last line without a line feed is still read, as feed is then the size.
  for (std::size_t start = 0; start < bytes.size(); ++number) {
    const std::size_t feed = std::min(bytes.find('\n', start), bytes.size());
    std::string_view line = std::string_view(bytes).substr(start, feed - start);
    start = feed + 1;
    // Trimmed strips only spaces and tabs, so a CR left here would end up in the value.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (number == 0 && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);  // Notepad's UTF-8 mark
    const std::string_view text = Trimmed(line);
    if (text.empty() || text.front() == '#') continue;
    if (const std::string error = TakeLine(text, set, strictSet); !error.empty())
      return file.Shown + ":" + std::to_string(number + 1) + ": " + error;
  }
  // The file's strict counts only when the command line gave none.
  if (strictSet && !options.StrictGiven) options.Strict = set.Strict;
  // Windows' checker takes the system's own code pages, so that one file serves both systems.
  if (TakesCodePages()) {
    // 0 stands for a code page not given, so the file fills only what the command line left open.
    if (options.AnsiCodePage == 0) options.AnsiCodePage = set.AnsiCodePage;
    if (options.OemCodePage == 0) options.OemCodePage = set.OemCodePage;
  }
  // The two sets are joined: neither side can turn back on a code that the other turns off.
  options.Disabled.Add(set.Disabled);
  return "";
}
