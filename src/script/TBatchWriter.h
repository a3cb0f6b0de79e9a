// The batch file writer: setup.bat's fixed header, one impbig command line for each action of
// the script, and its fixed trailer, in the OEM code page with CR LF line ends.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "TPlatform.h"
#include "TScriptReader.h"

// The most bytes that cmd reads of a line of a batch, its line end not counted. It cuts a longer
// one and runs what is left, so no line of setup.bat may be longer.
constexpr std::size_t MaxBatchLineBytes = 8191;

class TBatchWriter : public TScriptSink {
 public:
  // installDir: the game's installation folder, as the registry gave it.
  TBatchWriter(TOutputFile& file, TTextConverter& converter, std::string installDir);
  // A writer with no file, for a check that writes nothing: it judges every command as the one
  // above does, and puts no line together.
  TBatchWriter(TTextConverter& converter, std::string installDir);

  // Starts the batch with its header.
  void Begin();
  // Writes the command of the action on its target; a SetTarget action writes nothing, and the
  // commands after it act on its target. ScriptError: its line would be longer than MaxBatchLineBytes, and is not
  // written. ActionFailed: a character has no OEM form, or the file lost a block; nothing is
  // written after that. The file gets the batch in blocks of at most 64 KiB, each written before
  // the next line would pass that size.
  TActionResult Act(const TScriptAction& action) override;
  // Writes the trailer and closes the file.
  bool Finish();

 private:
  TActionResult WriteInsert(const TScriptAction& action, bool compressed);
  TActionResult Rebuild(std::string_view target);
  bool AppendOem(std::string& out, std::string_view ansi, TCharacters characters);
  bool MakeGameFile(std::string_view target);
  template <typename... TPieces>
  TActionResult PutLine(TPieces... pieces);
  template <typename... TPieces>
  bool Put(TPieces... pieces);
  bool Flush();
  bool Fail();

  TOutputFile* File;  // null: the check that writes nothing
  TTextConverter& Converter;
  std::string InstallDir;
  std::string GameFile;  // the quoted path of the current target's game file, or "" until a command needs it
  std::vector<char> Block = std::vector<char>(1 << 16);  // the batch not yet written: its first Used bytes
  std::size_t Used = 0;
  std::string Name, Oem;                 // reused for each line
  bool Failed = false;
};

// What watches a script on its way to the batch: it hears of the lines as a sink does, may refuse
// an action before the writer gets it, and hears of each action that the writer carried out.
class TBatchObserver : public TScriptObserver {
 public:
  // Accepted lets the writer have the action; anything else refuses it, unwritten.
  virtual TActionResult Admit(const TScriptAction&) { return {}; }
  // Hears of an action that the writer carried out.
  virtual void Written(const TScriptAction&) {}
};

// Translates script into a whole batch through writer: the header, the command of each action,
// and the trailer, after which the file is closed. A write that fails makes the result
// ActionFailed. The installer and the checker both translate through here, each with its observer.
TScriptResult WriteBatch(TInputFile& script, TTextConverter& converter, TBatchWriter& writer, TBatchObserver& observer,
                         std::string aboutText);
// The same with no observer.
TScriptResult WriteBatch(TInputFile& script, TTextConverter& converter, TBatchWriter& writer, std::string aboutText);
