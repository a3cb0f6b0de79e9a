// The checker's platform on Windows: the system's own, with its own code pages, and the checker's
// operations, which Setup.exe has no need of.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "CheckerPlatform.h"
#include "Escaped.h"
#include "TStdioFile.h"
#include "Win32Entries.h"

namespace {

// Names come from the wide entry points: the ANSI ones would give a look-alike for a letter that
// the code page lacks (an O for an Omega), naming another file.
void List(const std::wstring& path, const std::string& prefix, std::vector<std::string>& files) {
  WIN32_FIND_DATAW entry;
  const HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring name = entry.cFileName;
    if (name == L"." || name == L"..") continue;
    const std::string utf8 = ToUtf8(name);
    // A folder that is a link or a junction is not entered: it could lead round in a circle.
    const std::wstring inner = path + L"\\" + name;
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
      files.push_back(prefix + utf8);
    else if ((entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 &&
             THandle(OpenEntry(inner, FILE_READ_ATTRIBUTES, false)).Get() != INVALID_HANDLE_VALUE)
      List(inner, prefix + utf8 + "/", files);
  } while (FindNextFileW(search, &entry));
  FindClose(search);
}

// The system's platform, each of its operations handed on as it is, with the checker's own.
class TWin32CheckerPlatform : public TCheckerPlatform {
 public:
  explicit TWin32CheckerPlatform(std::unique_ptr<TPlatform> system) : System(std::move(system)) {}

  void ShowBox(TBoxKind kind, std::string_view text, std::string_view caption) override {
    System->ShowBox(kind, text, caption);
  }
  bool OpenWithShell(std::string_view file) override { return System->OpenWithShell(file); }
  void Print(std::string_view text) override { System->Print(text); }
  void FlushOutput() override { System->FlushOutput(); }
  std::string EnvironmentValue(std::string_view name) override { return System->EnvironmentValue(name); }
  std::unique_ptr<TRegistry> CreateRegistry() override { return System->CreateRegistry(); }
  bool FileExists(std::string_view name) override { return System->FileExists(name); }
  bool FolderExists(std::string_view name) override { return System->FolderExists(name); }
  std::string FindFile(std::string_view folder, std::string_view name) override {
    return System->FindFile(folder, name);
  }
  std::unique_ptr<TInputFile> OpenForReading(std::string_view name) override { return System->OpenForReading(name); }
  std::unique_ptr<TStagedFile> CreateStagedFile(std::string_view name) override {
    return System->CreateStagedFile(name);
  }
  TChangeAccess ProbeChange(std::string_view path) override { return System->ProbeChange(path); }
  void Pause(int milliseconds) override { System->Pause(milliseconds); }
  bool RemoveFile(std::string_view name) override { return System->RemoveFile(name); }
  int AnsiCodePage() override { return System->AnsiCodePage(); }
  std::string Utf8ToAnsi(std::string_view text) override { return System->Utf8ToAnsi(text); }
  std::string AnsiToUtf8(std::string_view text) override { return System->AnsiToUtf8(text); }
  bool AnsiToOem(std::string_view text, std::string& oem) override { return System->AnsiToOem(text, oem); }

  bool WriteText(std::FILE* stream, std::string_view text) override {
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode))
      return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    // A console shows bytes in its own code page: it gets the characters themselves.
    std::fflush(stream);
    const std::wstring wide = ToWide(CP_UTF8, text);
    for (std::size_t done = 0; done < wide.size();) {
      // Small pieces: a console may refuse a large write.
      const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(wide.size() - done, 8192));
      DWORD written = 0;
      if (!WriteConsoleW(handle, wide.data() + done, piece, &written, nullptr) || written == 0) return false;
      done += written;
    }
    return true;
  }

  bool OwnsConsole() override {
    DWORD processes[2];
    DWORD mode = 0;
    if (GetConsoleProcessList(processes, 2) != 1 || !GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode)) return false;
    // Wine makes the Unix terminal that it was started from a console of the process's own, with a
    // window that it never shows; Windows shows the window it makes (even Windows Terminal's is
    // not always shown, so only Wine's is judged by it).
    const bool underWine = GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
    return !underWine || IsWindowVisible(GetConsoleWindow());
  }

  TEntryKind EntryKind(std::string_view name, bool followingLinks) override {
    const THandle file(OpenEntry(name, FILE_READ_ATTRIBUTES, followingLinks));
    if (file.Get() == INVALID_HANDLE_VALUE) {
      // Not following links, a name that seems gone may be a link that leads nowhere.
      const bool gone = IsGone(std::string(name)) && (followingLinks || !EntryIsThere(ToWide(CP_ACP, name)));
      return gone ? TEntryKind::Missing : TEntryKind::Other;
    }
    // A device such as CON or NUL opens too, but is no file on a disk.
    BY_HANDLE_FILE_INFORMATION information;
    const bool regular = GetFileType(file.Get()) == FILE_TYPE_DISK && GetFileInformationByHandle(file.Get(), &information) &&
                         (information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
    return regular ? TEntryKind::RegularFile : TEntryKind::Other;
  }

  bool SameFile(std::string_view one, std::string_view other) override {
    const THandle first(OpenEntry(one, FILE_READ_ATTRIBUTES, true)), second(OpenEntry(other, FILE_READ_ATTRIBUTES, true));
    BY_HANDLE_FILE_INFORMATION a, b;
    return first.Get() != INVALID_HANDLE_VALUE && second.Get() != INVALID_HANDLE_VALUE &&
           GetFileInformationByHandle(first.Get(), &a) && GetFileInformationByHandle(second.Get(), &b) &&
           a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow;
  }

  std::vector<std::string> ListFiles(std::string_view folder) override {
    std::vector<std::string> files;
    List(ToWide(CP_ACP, folder), "", files);
    std::sort(files.begin(), files.end());
    return files;
  }

  // A Windows folder holds no two names that differ only in case.
  std::vector<std::vector<std::string>> FindCaseClashes(std::string_view) override { return {}; }

  std::unique_ptr<TOutputFile> CreateNewFile(std::string_view name) override {
    const HANDLE file = CreateFileA(std::string(name).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    const int descriptor = _open_osfhandle(reinterpret_cast<std::intptr_t>(file), _O_WRONLY | _O_BINARY);
    if (descriptor == -1) {
      CloseHandle(file);
      return nullptr;
    }
    std::FILE* stream = _fdopen(descriptor, "wb");
    if (stream == nullptr) {
      _close(descriptor);
      return nullptr;
    }
    return std::make_unique<TStdioOutputFile>(stream);
  }

  bool Move(std::string_view from, std::string_view to, bool replacing) override {
    return MoveFileExA(std::string(from).c_str(), std::string(to).c_str(),
                       (replacing ? MOVEFILE_REPLACE_EXISTING : 0) | MOVEFILE_WRITE_THROUGH) != FALSE;
  }

 private:
  std::unique_ptr<TPlatform> System;
};

}  // namespace

TResult<std::unique_ptr<TCheckerPlatform>> CreateCheckerPlatform(const TCheckOptions& options) {
  if (options.AnsiCodePage != 0 || options.OemCodePage != 0)
    return TFailure{"--ansi-codepage and --oem-codepage are for other systems: Windows uses its own code pages"};
  // The batch and the about text go out byte for byte, with no CR added before each LF; the
  // diagnostics too, so that a CI log reads them as it reads the Linux checker's.
  _setmode(_fileno(stdin), _O_BINARY);  // a script piped in is read byte for byte too
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  return std::make_unique<TWin32CheckerPlatform>(CreateSystemPlatform());
}

bool TakesCodePages() { return false; }

std::string ProgramName(int, char**) {
  // The file's own name, however it was started. A path that fills the buffer may have been cut.
  std::wstring name(MAX_PATH, L'\0');
  DWORD length = 0;
  while ((length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()))) == name.size())
    name.resize(name.size() * 2);
  name.resize(length);
  name = name.substr(name.find_last_of(L"\\/") + 1);
  name = name.substr(0, name.find_last_of(L'.'));
  const std::string utf8 = ToUtf8(name);
  return utf8.empty() ? "SetupCheck" : utf8;
}

TResult<std::string> SystemPath(TPlatform& platform, const std::string& path) {
  // The arguments come in UTF-8, and the files take ANSI names.
  std::string name = platform.Utf8ToAnsi(path);
  if (platform.AnsiToUtf8(name) == path) return name;
  return TFailure{Quoted(path) + ": holds a character that the ANSI code page lacks, and SetupCheck.exe can't open "
                                 "such a path without taking it for one of similar letters: rename it"};
}

bool TerminalShowsColour(std::FILE* stream) {
  // Windows 10 and later take escapes on a console once asked to; an older console, a file or a
  // pipe takes none.
  constexpr DWORD VirtualTerminalProcessing = 0x0004;  // ENABLE_VIRTUAL_TERMINAL_PROCESSING
  const HANDLE console = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode = 0;
  if (console == INVALID_HANDLE_VALUE || !GetConsoleMode(console, &mode)) return false;
  return (mode & VirtualTerminalProcessing) != 0 || SetConsoleMode(console, mode | VirtualTerminalProcessing) != 0;
}

// The C library's tmpfile makes its file at the root of the drive, which only administrators may
// write to: the file is made in the user's folder for them, opened to be deleted when closed
// ("D"), which Windows does for a program that ends without closing it too.
std::FILE* CreateScratchFile() {
  wchar_t folder[MAX_PATH + 1];
  wchar_t name[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  if (length == 0 || length > MAX_PATH || GetTempFileNameW(folder, L"stc", 0, name) == 0) return nullptr;
  std::FILE* file = _wfopen(name, L"w+bD");
  if (file == nullptr) DeleteFileW(name);
  return file;
}
