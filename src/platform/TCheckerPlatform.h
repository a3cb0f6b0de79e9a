// The services that the checker asks for beyond the installer's: text for people on a console,
// what an entry is, the files of a package, and output files replaced in one step. Kept apart so
// that Setup.exe links, and imports, none of them.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "TPlatform.h"

enum class TEntryKind { Missing, RegularFile, Other };

class TCheckerPlatform : public TPlatform {
 public:
  // Writes text, UTF-8 for people to read, to stream: to a console through its own Unicode
  // output, elsewhere as it is. Returns false when it could not all be written.
  virtual bool WriteText(std::FILE* stream, std::string_view text) = 0;
  // Returns true iff this process is the only one on its console and reads from it: a window
  // made for it alone, which closes as soon as it ends (as when it is started from Explorer), not
  // a terminal that Wine runs it in.
  virtual bool OwnsConsole() = 0;

  // Tells what name is: a regular file, something else (a folder, a device, a pipe, and, unless
  // followingLinks, a symbolic link or a junction), or nothing at all.
  virtual TEntryKind EntryKind(std::string_view name, bool followingLinks) = 0;
  // Returns true iff both names lead to one and the same existing file, whatever their paths say.
  virtual bool SameFile(std::string_view one, std::string_view other) = 0;
  // Returns true iff TPlatform::FindFile finds no file for name in folder because its path goes
  // round through links: through one that leads round in a circle, or through more than a system
  // follows in one name. Windows is asked per name and says no more than that the file is missing.
  virtual bool GoesRoundThroughLinks(std::string_view, std::string_view) { return false; }
  // Returns every file below folder, as paths relative to it with "/" between their parts, as the
  // file system names them, in UTF-8 (on a host, a name that is no UTF-8 is taken as ANSI bytes),
  // sorted by their bytes; empty when there are none or folder can't be read.
  virtual std::vector<std::string> ListFiles(std::string_view folder) = 0;
  // Returns each group of files below folder whose names Windows takes for one another (they
  // differ only in case), as ListFiles gives them (UTF-8), each group sorted and the groups in
  // the order of their first names; none where the file system tells no case apart. Folders that
  // are links are not entered.
  virtual std::vector<std::vector<std::string>> FindCaseClashes(std::string_view folder) = 0;

  // Creates the named file, which must not exist yet, as the folder's permissions have it; null
  // when it exists or can't be created.
  virtual std::unique_ptr<TOutputFile> CreateNewFile(std::string_view name) = 0;
  // Puts the file from at the name to in one step: in place of the file there when replacing,
  // else only when no entry has that name. Returns false when it could not.
  virtual bool Move(std::string_view from, std::string_view to, bool replacing) = 0;
};
