// setupcheck --init: a package script made from the files of a data folder, which inserts every
// one of them into one game file and rebuilds it, with a [SPLASH] and an [INFO] to fill in.
#pragma once

#include <string>
#include <vector>

#include "TPlatform.h"

struct TInitScript {
  std::vector<std::string> Errors;  // each file (or the game file) that a script can't name, and why, in UTF-8
  std::vector<std::string> Unmatched;  // the wildcards of compressed that match no file, as given
  // The script, CR LF line ends, unless there are errors: Head, each section of Names, then Tail.
  // A script of many names is never held whole: TInitScriptFile reads it from these.
  std::string Head, Tail;
  std::vector<std::string> Names;  // in the ANSI code page, "\\" between their parts, sorted
  std::vector<bool> Compressed;    // of each of Names, whether it goes to [INSERTCOM]
};

// gameFile: in the ANSI code page. listed: paths relative to the data folder as ListFiles gives
// them (UTF-8, "/" between their parts), which become the script's Names. Those whose own name
// matches one of the wildcards in compressed ("*" and "?", any case) go to [INSERTCOM]. Which
// names the script can hold is the installer's reading: the script is read back through it.
TInitScript MakeInitScript(TPlatform& platform, const std::string& gameFile, std::vector<std::string> listed,
                           const std::vector<std::string>& compressed);

// The bytes of a script made, read from its pieces, which must outlive it.
class TInitScriptFile : public TInputFile {
 public:
  explicit TInitScriptFile(const TInitScript& script) : Script(script) {}
  bool Read(char* buffer, std::size_t size, std::size_t& got) override;
  bool Rewind() override;

 private:
  // Makes Piece the next piece of the script; false at its end.
  bool Advance();

  const TInitScript& Script;
  int Stage = 0;          // the head, [INSERT], [INSERTCOM], the tail, the end
  std::size_t Item = 0;   // in a section: 0 for its header, then 1 + the name's place, past the names its blank line
  std::string Line;       // the line that Piece is of, in a section
  std::string_view Piece; // what is left of the piece being read
};
