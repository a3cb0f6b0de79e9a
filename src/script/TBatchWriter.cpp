#include "TBatchWriter.h"

#include "Maker.h"

namespace {

using namespace std::string_view_literals;

const char Header[] =
    "@ECHO OFF\r\n"
    "title Corvath 2005 Patch Installer\r\n"
    "ECHO.\r\nECHO.\r\n"
    "ECHO Corvath 2005 Patch Installer.\r\n"
    "ECHO Working Please wait...\r\nECHO.\r\nECHO.\r\n";

std::string Trailer() {
  return std::string("\r\n"
                     "ECHO.\r\n"
                     "ECHO.\r\n"
                     "ECHO Installer created with:\r\n"
                     "ECHO Corvath 2005 Patch Installer.\r\n"
                     "ECHO Visit Corvath Portal and download it free.\r\n"
                     "ECHO ") + MakerWebAddress + "\r\n"
                     "PAUSE\r\n"
                     "DEL setup.bat\r\n";
}

// cmd expands %NAME% even inside quotes: every "%" of outside text is written as "%%".
void AppendEscaped(std::string& out, std::string_view text) {
  for (std::size_t percent; (percent = text.find('%')) != std::string_view::npos;) {
    out.append(text.substr(0, percent + 1));
    out += '%';
    text.remove_prefix(percent + 1);
  }
  out.append(text);
}

}  // namespace

TBatchWriter::TBatchWriter(TOutputFile& file, TPlatform& platform, std::string installDir)
    : File(file), Platform(platform), InstallDir(std::move(installDir)) {}

void TBatchWriter::Begin() { Pending.append(Header); }

bool TBatchWriter::Insert(std::string_view target, std::string_view name) {
  return WriteInsert(target, name, CharactersOf(name), false);
}

bool TBatchWriter::InsertCompressed(std::string_view target, std::string_view name) {
  return WriteInsert(target, name, CharactersOf(name), true);
}

bool TBatchWriter::Rebuild(std::string_view target) {
  return StartCommand("impbig /r "sv, target) && EndCommand("\r\n"sv);
}

bool TBatchWriter::Finish() {
  if (Failed) return false;
  Pending.append(Trailer());
  const bool written = Flush();
  return File.Close() && written;
}

bool TBatchWriter::Act(const TScriptAction& action) {
  switch (action.Kind) {
    case TActionKind::Insert: return WriteInsert(action.Target, action.Name, action.Characters, false);
    case TActionKind::InsertCompressed: return WriteInsert(action.Target, action.Name, action.Characters, true);
    case TActionKind::Rebuild: return Rebuild(action.Target);
    case TActionKind::SetTarget: return true;
  }
  return false;
}

// Appends ansi, which holds characters, escaped and in the OEM code page; false when a character
// of it has no OEM form.
bool TBatchWriter::AppendOem(std::string& out, std::string_view ansi, TCharacters characters) {
  if (Holds(characters, HoldsNonAscii)) {
    if (!Platform.AnsiToOem(ansi, Oem)) return false;
    ansi = Oem;
  }
  if (Holds(characters, HoldsPercent))
    AppendEscaped(out, ansi);
  else
    out.append(ansi);
  return true;
}

// Starts a command line with command and the quoted path of the game file: the installation folder
// and the target, one backslash between. Commands on the same target share the path made for the first.
bool TBatchWriter::StartCommand(std::string_view command, std::string_view target) {
  if (Failed) return false;
  if (GameFile.empty() || target != GameFileTarget) {
    GameFileTarget = target;
    GameFile = '"';
    if (!AppendOem(GameFile, InstallDir, CharactersOf(InstallDir))) return Fail();
    if (InstallDir.empty() || InstallDir.back() != '\\') GameFile += '\\';
    if (!AppendOem(GameFile, target, CharactersOf(target))) return Fail();
    GameFile += '"';
  }
  Pending.append(command).append(GameFile);
  return true;
}

// Writes an insert of name, which holds characters, into target:
// impbig /i "game file" name data\name, and /c when compressed.
bool TBatchWriter::WriteInsert(std::string_view target, std::string_view name, TCharacters characters,
                               bool compressed) {
  if (!StartCommand("impbig /i "sv, target)) return false;
  std::string_view written = name;
  if (Holds(characters, HoldsNonAscii | HoldsPercent)) {
    Name.clear();
    if (!AppendOem(Name, name, characters)) return Fail();
    written = Name;
  }
  // Quoted where cmd would split the name or take part of it as an operator.
  const bool quoted = Holds(characters, HoldsCmdSpecial);
  Pending.append(quoted ? " \""sv : " "sv).append(written);
  Pending.append(quoted ? "\" \"data\\"sv : " data\\"sv).append(written);
  if (quoted) Pending += '"';
  return EndCommand(compressed ? " /c\r\n"sv : "\r\n"sv);
}

bool TBatchWriter::EndCommand(std::string_view end) {
  Pending.append(end);
  return Pending.size() < (1u << 16) || Flush();
}

// Writes what is pending. After a failure nothing more is written.
bool TBatchWriter::Flush() {
  if (!File.Write(Pending)) return Fail();
  Pending.clear();
  return true;
}

bool TBatchWriter::Fail() {
  Failed = true;
  return false;
}

TScriptResult WriteBatch(TInputFile& script, TPlatform& platform, TBatchWriter& writer, TScriptSink& sink,
                         std::string aboutText) {
  writer.Begin();
  TScriptResult result = ReadScript(script, platform, sink, std::move(aboutText));
  if (result.Outcome == TScriptOutcome::Accepted && !writer.Finish()) result.Outcome = TScriptOutcome::ActionFailed;
  return result;
}
