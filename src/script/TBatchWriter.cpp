#include "TBatchWriter.h"

#include <algorithm>

#include "Maker.h"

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
std::string EscapePercent(std::string_view text) {
  std::string escaped;
  for (const char c : text) {
    if (c == '%') escaped += '%';
    escaped += c;
  }
  return escaped;
}

// A file name argument: escaped, and quoted when cmd would split it or take part of it as an operator.
std::string NameArgument(std::string_view name) {
  const std::string escaped = EscapePercent(name);
  if (name.find_first_of(" &^") == std::string_view::npos) return escaped;
  return "\"" + escaped + "\"";
}

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

TBatchWriter::TBatchWriter(TOutputFile& file, TPlatform& platform, std::string installDir)
    : File(file), Platform(platform), InstallDir(std::move(installDir)) {}

bool TBatchWriter::Begin() { return Write(Header); }

bool TBatchWriter::Insert(std::string_view target, std::string_view name) {
  return Write(InsertCommand(target, name) + "\n");
}

bool TBatchWriter::InsertCompressed(std::string_view target, std::string_view name) {
  return Write(InsertCommand(target, name) + " /c\n");
}

bool TBatchWriter::Rebuild(std::string_view target) { return Write("impbig /r " + GameFile(target) + "\n"); }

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
std::string TBatchWriter::GameFile(std::string_view target) const {
  const bool separated = !InstallDir.empty() && InstallDir.back() == '\\';
  return "\"" + EscapePercent(InstallDir) + (separated ? "" : "\\") + EscapePercent(target) + "\"";
}

std::string TBatchWriter::InsertCommand(std::string_view target, std::string_view name) const {
  return "impbig /i " + GameFile(target) + " " + NameArgument(name) + " " + NameArgument("data\\" + std::string(name));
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
  for (const char c : text) {
    if (c == '\n') Bytes += '\r';
    Bytes += c;
  }
  Failed = !File.Write(Bytes);
  return !Failed;
}
