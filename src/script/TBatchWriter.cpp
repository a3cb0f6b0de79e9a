#include "TBatchWriter.h"

#include <algorithm>

#include "SystemTexts.h"
#include "TGameFiles.h"

namespace {

using namespace std::string_view_literals;

// A command that could not be written: nothing more is.
const TActionResult WriteFailed{TScriptOutcome::ActionFailed};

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

TBatchWriter::TBatchWriter(TOutputFile& file, TTextConverter& converter, std::string installDir)
    : File(&file), Converter(converter), InstallDir(std::move(installDir)) {}

TBatchWriter::TBatchWriter(TTextConverter& converter, std::string installDir)
    : File(nullptr), Converter(converter), InstallDir(std::move(installDir)) {}

// Adds pieces, string views that together fit in a block, to Block; a full block is written
// first. After a failure nothing more is written.
template <typename... TPieces>
bool TBatchWriter::Put(TPieces... pieces) {
  if (Failed) return false;
  if (File == nullptr) return true;
  const std::size_t size = (pieces.size() + ...);
  if (Used + size > Block.size() && !Flush()) return false;
  char* out = Block.data() + Used;
  ((out = std::copy(pieces.begin(), pieces.end(), out)), ...);
  Used += size;
  return true;
}

// Adds one command line, pieces that end with its CR LF, unless it is too long for cmd.
template <typename... TPieces>
TActionResult TBatchWriter::PutLine(TPieces... pieces) {
  const std::size_t length = (pieces.size() + ...) - 2;
  if (length > MaxBatchLineBytes) return {TScriptOutcome::ScriptError, TRefusalKind::CommandTooLong, length};
  if (!Put(pieces...)) return WriteFailed;
  return {};
}

void TBatchWriter::Begin() { Put(std::string_view(Texts::BatchHeader)); }

TActionResult TBatchWriter::Rebuild(std::string_view target) {
  if (!MakeGameFile(target)) return WriteFailed;
  return PutLine("impbig /r "sv, std::string_view(GameFile), "\r\n"sv);
}

bool TBatchWriter::Finish() {
  const bool written = Put(std::string_view(Texts::BatchTrailer)) && Flush();
  return (File == nullptr || File->Close()) && written;
}

TActionResult TBatchWriter::Act(const TScriptAction& action) {
  switch (action.Kind) {
    case TActionKind::SetTarget: GameFile.clear(); return {};
    case TActionKind::Insert: return WriteInsert(action, false);
    case TActionKind::InsertCompressed: return WriteInsert(action, true);
    case TActionKind::Rebuild: return Rebuild(action.Target);
  }
  return WriteFailed;
}

// Appends ansi, which holds characters, escaped and in the OEM code page; false when a character
// of it has no OEM form.
bool TBatchWriter::AppendOem(std::string& out, std::string_view ansi, TCharacters characters) {
  if (Holds(characters, HoldsNonAscii)) {
    if (!Converter.AnsiToOem(ansi, Oem)) return false;
    ansi = Oem;
  }
  if (Holds(characters, HoldsPercent))
    AppendEscaped(out, ansi);
  else
    out.append(ansi);
  return true;
}

// Makes GameFile the quoted path of target's game file. The commands on a target share the path
// that its first made, until the next target is set, so a target that can't be written fails its
// first command, not the line that set it.
bool TBatchWriter::MakeGameFile(std::string_view target) {
  if (Failed) return false;
  if (!GameFile.empty()) return true;
  const std::string path = GameFilePath(InstallDir, target);
  GameFile = '"';
  if (!AppendOem(GameFile, path, CharactersOf(path))) return Fail();
  GameFile += '"';
  return true;
}

// Writes an insert of the action's name into its target:
// impbig /i "game file" name data\name, and /c when compressed.
TActionResult TBatchWriter::WriteInsert(const TScriptAction& action, bool compressed) {
  if (!MakeGameFile(action.Target)) return WriteFailed;
  const std::string_view name = action.Name;
  const TCharacters characters = action.Characters;
  std::string_view written = name;
  if (Holds(characters, HoldsNonAscii | HoldsPercent)) {
    Name.clear();
    if (!AppendOem(Name, name, characters)) {
      Fail();
      return WriteFailed;
    }
    written = Name;
  }
  const std::string_view end = compressed ? " /c\r\n"sv : "\r\n"sv;
  // Quoted where cmd would split the name or take part of it as an operator.
  if (Holds(characters, HoldsCmdSpecial))
    return PutLine("impbig /i "sv, std::string_view(GameFile), " \""sv, written, "\" \"data\\"sv, written, "\""sv, end);
  return PutLine("impbig /i "sv, std::string_view(GameFile), " "sv, written, " data\\"sv, written, end);
}

// Writes what is pending.
bool TBatchWriter::Flush() {
  if (File != nullptr && !File->Write(std::string_view(Block.data(), Used))) return Fail();
  Used = 0;
  return true;
}

bool TBatchWriter::Fail() {
  Failed = true;
  return false;
}

namespace {

// The writer with its observer before and after it, as the reader's one sink.
class TObservedWriter : public TScriptSink {
 public:
  TObservedWriter(TBatchWriter& writer, TBatchObserver& observer) : Writer(writer), Observer(observer) {}
  TActionResult Act(const TScriptAction& action) override {
    TActionResult acted = Observer.Admit(action);
    if (acted.Outcome != TScriptOutcome::Accepted) return acted;
    acted = Writer.Act(action);
    if (acted.Outcome == TScriptOutcome::Accepted) Observer.Written(action);
    return acted;
  }
  void See(const TScriptLine& line) override { Observer.See(line); }
  bool GoOn(const TScriptRefusal& refusal) override { return Observer.GoOn(refusal); }

 private:
  TBatchWriter& Writer;
  TBatchObserver& Observer;
};

}  // namespace

TScriptResult WriteBatch(TInputFile& script, TTextConverter& converter, TBatchWriter& writer, TBatchObserver& observer,
                         std::string aboutText) {
  TObservedWriter sink(writer, observer);
  writer.Begin();
  TScriptResult result = ReadScript(script, converter, sink, std::move(aboutText));
  if (result.Outcome == TScriptOutcome::Accepted && !writer.Finish()) result.Outcome = TScriptOutcome::ActionFailed;
  return result;
}

TScriptResult WriteBatch(TInputFile& script, TTextConverter& converter, TBatchWriter& writer, std::string aboutText) {
  TBatchObserver none;
  return WriteBatch(script, converter, writer, none, std::move(aboutText));
}
