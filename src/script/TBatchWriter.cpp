#include "TBatchWriter.h"

#include <algorithm>

#include "Maker.h"
#include "Utf8.h"

namespace {

const char Header[] =
    "@ECHO OFF\n"
    "title Corvath 2005 Patch Installer\n"
    "ECHO.\nECHO.\n"
    "ECHO Corvath 2005 Patch Installer.\n"
    "ECHO Working Please wait...\nECHO.\nECHO.\n";

std::string Trailer() {
  return std::string("\n"
                     "ECHO.\n"
                     "ECHO.\n"
                     "ECHO Installer created with:\n"
                     "ECHO Corvath 2005 Patch Installer.\n"
                     "ECHO Visit Corvath Portal and download it free.\n"
                     "ECHO ") + MakerWebAddress + "\n"
                     "PAUSE\n"
                     "DEL setup.bat\n";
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

// A file name argument: escaped, and quoted when cmd would split it or take part of it as an operator.
void AppendName(std::string& out, std::string_view prefix, std::string_view name) {
  const bool quoted = std::any_of(name.begin(), name.end(), [](char c) { return c == ' ' || c == '&' || c == '^'; });
  if (quoted) out += '"';
  out.append(prefix);
  AppendEscaped(out, name);
  if (quoted) out += '"';
}

}  // namespace

TBatchWriter::TBatchWriter(TOutputFile& file, TPlatform& platform, std::string installDir)
    : File(file), Platform(platform), InstallDir(std::move(installDir)) {}

bool TBatchWriter::Begin() { return Write(Header); }

bool TBatchWriter::Insert(std::string_view target, std::string_view name) {
  StartInsert(target, name);
  return Write(Command.append("\n"));
}

bool TBatchWriter::InsertCompressed(std::string_view target, std::string_view name) {
  StartInsert(target, name);
  return Write(Command.append(" /c\n"));
}

bool TBatchWriter::Rebuild(std::string_view target) {
  Command = "impbig /r ";
  AppendGameFile(target);
  return Write(Command.append("\n"));
}

bool TBatchWriter::Finish() {
  const bool written = Write(Trailer());
  return File.Close() && written;
}

bool TBatchWriter::Act(const TScriptAction& action) {
  switch (action.Kind) {
    case TActionKind::Insert: return Insert(action.Target, action.Name);
    case TActionKind::InsertCompressed: return InsertCompressed(action.Target, action.Name);
    case TActionKind::Rebuild: return Rebuild(action.Target);
    case TActionKind::SetTarget: return true;
  }
  return false;
}

// The quoted path of the game file: the installation folder and the target, one backslash between.
void TBatchWriter::AppendGameFile(std::string_view target) {
  Command += '"';
  AppendEscaped(Command, InstallDir);
  if (InstallDir.empty() || InstallDir.back() != '\\') Command += '\\';
  AppendEscaped(Command, target);
  Command += '"';
}

void TBatchWriter::StartInsert(std::string_view target, std::string_view name) {
  Command = "impbig /i ";
  AppendGameFile(target);
  Command += ' ';
  AppendName(Command, "", name);
  Command += ' ';
  AppendName(Command, "data\\", name);
}

// Writes text in the OEM code page, each line feed as CR LF. After a failure nothing more is written.
bool TBatchWriter::Write(std::string_view text) {
  if (Failed) return false;
  if (!IsAscii(text)) {
    if (!Platform.AnsiToOem(text, Oem)) {
      Failed = true;
      return false;
    }
    text = Oem;
  }
  Bytes.clear();
  for (std::size_t feed; (feed = text.find('\n')) != std::string_view::npos;) {
    Bytes.append(text.substr(0, feed)).append("\r\n");
    text.remove_prefix(feed + 1);
  }
  Bytes.append(text);
  Failed = !File.Write(Bytes);
  return !Failed;
}

TScriptResult WriteBatch(TInputFile& script, TPlatform& platform, TBatchWriter& writer, TScriptSink& sink,
                         std::string aboutText) {
  TScriptResult result;
  if (!writer.Begin()) {
    result.Outcome = TScriptOutcome::ActionFailed;
    return result;
  }
  result = ReadScript(script, platform, sink, std::move(aboutText));
  if (result.Outcome == TScriptOutcome::Accepted && !writer.Finish()) result.Outcome = TScriptOutcome::ActionFailed;
  return result;
}
