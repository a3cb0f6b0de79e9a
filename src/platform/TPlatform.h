// The operating-system services that the installer asks for, one operation each.
// The logic reaches Windows only through this interface; the tests and the
// checker run it on a host implementation.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "TTextConverter.h"

enum class TBoxKind { Error, Warning, Information };

enum class TValueType { Missing, String, ExpandString, Other };

enum class TEntryKind { Missing, RegularFile, Other };

// Whether a file could be changed now, as TPlatform::ProbeChange finds it.
enum class TChangeAccess { Missing, Folder, ReadOnly, InUse, Refused, Granted };

struct TRegistryValue {
  TValueType Type = TValueType::Missing;
  // String and ExpandString only: the data up to its first NUL, expanded for ExpandString, in the
  // ANSI code page.
  std::string Text;
  bool Exact = true;  // false when a character of the value has no form in the ANSI code page
};

// A key of HKEY_LOCAL_MACHINE, opened for reading only in the 32-bit view.
// Destroying the accessor closes the key.
class TRegistry {
 public:
  virtual ~TRegistry() = default;
  // Opens the key at path, never creating it; a leading backslash is ignored.
  // Returns false, with no key open, when the key can't be opened for reading.
  virtual bool OpenKey(std::string_view path) = 0;
  // Reads the named value of the open key as the system stores it, in Unicode, with each %NAME% of
  // an expandable string replaced from the environment; Missing when there is no such value or no open key.
  virtual TRegistryValue ReadValue(std::string_view name) = 0;
};

// A file opened for reading bytes; destroying it closes the file.
class TInputFile {
 public:
  virtual ~TInputFile() = default;
  // Reads up to size bytes into buffer and sets got (0 at the end). Returns false on a read error.
  virtual bool Read(char* buffer, std::size_t size, std::size_t& got) = 0;
  // Goes back to the first byte. Returns false when that fails.
  virtual bool Rewind() = 0;
};

// A file opened for writing bytes; destroying it closes the file without reporting.
class TOutputFile {
 public:
  virtual ~TOutputFile() = default;
  // Appends bytes, unchanged. Returns false when they could not all be stored.
  virtual bool Write(std::string_view bytes) = 0;
  // Stores what is buffered and closes the file. Returns false when anything was lost.
  virtual bool Close() = 0;
};

// A file made whole before anything may run it: written under a name of its own, held open from its
// creation with no sharing, so that no other program can open it to read, change or keep it, and then
// put in place under its final name or deleted, through that same handle. Destroying it unfinished
// deletes it.
class TStagedFile : public TOutputFile {
 public:
  // Close stores what was written; the file stays held until PutInPlace or Withdraw.
  // Renames the file to name in its folder, unless an entry of that name exists (a file, a
  // folder, a link, one that leads nowhere), and closes it. Returns false, the file still held
  // under its own name, when it could not.
  virtual bool PutInPlace(std::string_view name) = 0;
  // Deletes the file and closes it; the name goes once no other program has it open, which only
  // an open for its attributes alone can. Returns false when it could not be deleted.
  virtual bool Withdraw() = 0;
};

class TPlatform : public TTextConverter {
 public:
  // Shows a modal box with one OK button, no owner window, and the icon of kind; returns once it is closed.
  virtual void ShowBox(TBoxKind kind, std::string_view text, std::string_view caption) = 0;
  // Has the shell run the file's "open" action in a normal window, without waiting for it.
  // Returns false when the shell could not start it.
  virtual bool OpenWithShell(std::string_view file) = 0;
  // Writes text to standard output.
  virtual void Print(std::string_view text) = 0;
  // Writes text, UTF-8 for people to read, to stream: to a console through its own Unicode
  // output, elsewhere as it is. Returns false when it could not all be written.
  virtual bool WriteText(std::FILE* stream, std::string_view text) = 0;
  // Returns true iff this process is the only one on its console and reads from it: a window
  // made for it alone, which closes as soon as it ends (as when it is started from Explorer), not
  // a terminal that Wine runs it in.
  virtual bool OwnsConsole() = 0;
  // Hands whatever standard output has buffered to its destination.
  virtual void FlushOutput() = 0;

  // Returns the named variable of this process's environment, which the programs it starts
  // inherit, in the ANSI code page; "" when it is not set.
  virtual std::string EnvironmentValue(std::string_view name) = 0;

  // Returns a new registry accessor with no key open.
  virtual std::unique_ptr<TRegistry> CreateRegistry() = 0;

  // Returns true iff name is a directory entry that is not a folder, whatever its times.
  virtual bool FileExists(std::string_view name) = 0;
  // Returns true iff name is a folder.
  virtual bool FolderExists(std::string_view name) = 0;
  // Returns the file below folder that Windows takes for name, an ANSI path with "\" or "/"
  // between its folders, as Windows finds it: without regard to case. The path is relative to
  // folder, in the ANSI code page, with "/" between its parts; "" when there is none. Where a file
  // system tells case apart and holds several, the first of them.
  virtual std::string FindFile(std::string_view folder, std::string_view name) = 0;
  // Returns true iff FindFile finds no file for name because the path goes round through links:
  // through one that leads round in a circle, or through more than a system follows in one name.
  virtual bool GoesRoundThroughLinks(std::string_view, std::string_view) { return false; }
  // Tells what name is: a regular file, something else (a folder, a device, a pipe, and, unless
  // followingLinks, a symbolic link or a junction), or nothing at all.
  virtual TEntryKind EntryKind(std::string_view name, bool followingLinks) = 0;
  // Returns true iff both names lead to one and the same existing file, whatever their paths say.
  virtual bool SameFile(std::string_view one, std::string_view other) = 0;
  // Returns each group of files below folder whose names Windows takes for one another (they
  // differ only in case), as ListFiles gives them (UTF-8), each group sorted and the groups in
  // the order of their first names; none where the file system tells no case apart. Folders that
  // are links are not entered.
  virtual std::vector<std::vector<std::string>> FindCaseClashes(std::string_view folder) = 0;
  // Opens the named file for reading; null when it can't be opened.
  virtual std::unique_ptr<TInputFile> OpenForReading(std::string_view name) = 0;
  // Creates the named file, which must not exist yet, so that only the system and administrators
  // can change or remove it and users can read it, and holds it as TStagedFile says; null when it
  // exists or can't be created.
  virtual std::unique_ptr<TStagedFile> CreateStagedFile(std::string_view name) = 0;
  // Creates the named file, which must not exist yet, as the folder's permissions have it; null
  // when it exists or can't be created.
  virtual std::unique_ptr<TOutputFile> CreateNewFile(std::string_view name) = 0;
  // Puts the file from in place of the file to, replacing it in one step. Returns false when it could not.
  virtual bool MoveOver(std::string_view from, std::string_view to) = 0;
  // Returns every file below folder, as paths relative to it with "/" between their parts, as the
  // file system names them, in UTF-8 (on a host, a name that is no UTF-8 is taken as ANSI bytes),
  // sorted by their bytes; empty when there are none or folder can't be read.
  virtual std::vector<std::string> ListFiles(std::string_view folder) = 0;
  // Tells whether the file at path could be changed now: Missing when no entry has that path, Folder,
  // ReadOnly for a file with the read-only attribute; else it opens the file for reading and writing
  // with no sharing, writes nothing and closes it at once (Granted), or tells why it can't (InUse
  // when another open of it does not share it, Refused for any other failure).
  virtual TChangeAccess ProbeChange(std::string_view path) = 0;
  // Returns once milliseconds have passed.
  virtual void Pause(int milliseconds) = 0;
  // Removes the named file as a name: a link itself, never what it leads to. A read-only file is
  // removed too, unless it is a link or has other links, whose read-only mark is the same one.
  // Returns false when it is still there.
  virtual bool RemoveFile(std::string_view name) = 0;
};

// Has the process load DLLs from the system folder only, never from the program's folder or the
// working folder, where anyone may have put one. The entry functions call it before anything else.
void RestrictLibrarySearch();

// The arguments after the program's name, as UTF-8 where the system has them in Unicode: on
// Windows they are read from the wide command line, so that no letter stands in for another;
// elsewhere they are the bytes the system passed.
std::vector<std::string> ProgramArguments(int count, char** arguments);

// The platform of the machine the program runs on; only the entry functions call it.
std::unique_ptr<TPlatform> CreateSystemPlatform();
