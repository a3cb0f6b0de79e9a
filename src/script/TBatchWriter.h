// The batch file writer: setup.bat's fixed header, one impbig command line for each action of
// the script, and its fixed trailer, converted to the OEM code page with CR LF line ends.
#pragma once

#include <string>
#include <string_view>

#include "TPlatform.h"
#include "TScriptReader.h"

class TBatchWriter : public TScriptSink {
 public:
  // installDir: the game's installation folder, as the registry gave it.
  TBatchWriter(TOutputFile& file, TPlatform& platform, std::string installDir);

  bool Begin();
  bool Insert(std::string_view target, std::string_view name);
  bool InsertCompressed(std::string_view target, std::string_view name);
  bool Rebuild(std::string_view target);
  // Writes the trailer and closes the file.
  bool Finish();

  bool Act(const TScriptAction& action) override;

 private:
  bool Write(std::string_view text);
  void AppendGameFile(std::string_view target);
  void StartInsert(std::string_view target, std::string_view name);

  TOutputFile& File;
  TPlatform& Platform;
  std::string InstallDir;
  std::string Command, Oem, Bytes;  // reused for each line
  bool Failed = false;
};

// Translates script into a whole batch: the header, the command of each action that sink passes
// on to writer, and the trailer, after which the file is closed. A write that fails makes the
// result ActionFailed. The installer and the checker both translate through here.
TScriptResult WriteBatch(TInputFile& script, TPlatform& platform, TBatchWriter& writer, TScriptSink& sink,
                         std::string aboutText);
