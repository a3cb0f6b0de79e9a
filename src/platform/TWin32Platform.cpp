// The installer's platform on Windows. It, with Win32Entries.h, and the checker's own
// (CheckerPlatformWindows.cpp) are the only files that include windows.h; no Win32 type leaves them.
#include <windows.h>
#include <objbase.h>
#include <sddl.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "ConversionFlags.h"
#include "TPlatform.h"
#include "TStdioFile.h"
#include "Utf8.h"
#include "Win32Entries.h"

namespace {

class TKeyHolder {
 public:
  ~TKeyHolder() { Reset(nullptr); }
  void Reset(HKEY key) {
    if (Key != nullptr) RegCloseKey(Key);
    Key = key;
  }
  HKEY Get() const { return Key; }

 private:
  HKEY Key = nullptr;
};

static_assert(NoBestFitCharacters == WC_NO_BEST_FIT_CHARS);

// The code page that CP_ACP or CP_OEMCP stands for: its flags are chosen by its number, and on a
// system set to UTF-8 both are 65001.
UINT RealCodePage(UINT codePage) {
  if (codePage == CP_ACP) return GetACP();
  if (codePage == CP_OEMCP) return GetOEMCP();
  return codePage;
}

// usedDefault tells whether a character had no form in the code page and became "?"; never so
// for UTF-8, where a lone surrogate becomes U+FFFD.
std::string FromWide(UINT codePage, const std::wstring& wide, bool& usedDefault) {
  usedDefault = false;
  if (wide.empty()) return "";
  const UINT real = RealCodePage(codePage);
  const TConversionFlags conversion = ConversionFlagsFor(real);
  BOOL missing = FALSE;
  BOOL* const reported = conversion.DefaultCharacter == nullptr ? nullptr : &missing;
  const int size = static_cast<int>(wide.size());
  const int length = WideCharToMultiByte(real, conversion.Flags, wide.data(), size, nullptr, 0,
                                         conversion.DefaultCharacter, reported);
  std::string text(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(real, conversion.Flags, wide.data(), size, text.data(), length, conversion.DefaultCharacter,
                      reported);
  usedDefault = missing != FALSE;
  return text;
}

// Wide text in the ANSI code page, with "?" for each character it lacks, never a look-alike.
std::string ToAnsi(const std::wstring& wide) {
  bool usedDefault = false;
  return FromWide(CP_ACP, wide, usedDefault);
}

std::wstring Expand(const std::wstring& text) {
  // The size with the NUL; a second call that needs more found the environment changed.
  const DWORD size = ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
  if (size == 0) return text;
  std::vector<wchar_t> expanded(size, L'\0');
  const DWORD written = ExpandEnvironmentStringsW(text.c_str(), expanded.data(), size);
  if (written == 0 || written > size) return text;
  return expanded.data();
}

class TWin32Registry : public TRegistry {
 public:
  bool OpenKey(std::string_view path) override {
    if (!path.empty() && path.front() == '\\') path.remove_prefix(1);
    HKEY key = nullptr;
    const LONG status = RegOpenKeyExA(HKEY_LOCAL_MACHINE, std::string(path).c_str(), 0,
                                      KEY_READ | KEY_WOW64_32KEY, &key);
    Key.Reset(status == ERROR_SUCCESS ? key : nullptr);
    return status == ERROR_SUCCESS;
  }

  TRegistryValue ReadValue(std::string_view name) override {
    if (Key.Get() == nullptr) return {};
    // Read as Unicode: the ANSI form of a value would come with best-fit letters (an Omega read
    // as an O), naming another folder.
    const std::wstring valueName = ToWide(CP_ACP, name);
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(Key.Get(), valueName.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return {};
    if (type != REG_SZ && type != REG_EXPAND_SZ) return {TValueType::Other, "", true};
    // Stored strings need not end with a NUL, nor be a whole number of characters.
    std::vector<wchar_t> data(size / sizeof(wchar_t) + 2, L'\0');
    if (RegQueryValueExW(Key.Get(), valueName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                         &size) != ERROR_SUCCESS)
      return {};
    std::wstring text(data.data());
    if (type == REG_EXPAND_SZ) text = Expand(text);
    bool usedDefault = false;
    std::string ansi = FromWide(CP_ACP, text, usedDefault);
    return {type == REG_SZ ? TValueType::String : TValueType::ExpandString, std::move(ansi), !usedDefault};
  }

 private:
  TKeyHolder Key;
};

// Full access for SYSTEM and the Administrators group, reading for Users, nothing inherited from
// the folder ("P"). The OWNER RIGHTS entry takes from the owner the rights over the list itself that
// it would otherwise keep, whoever the owner turns out to be.
const char ProtectedFileSecurity[] = "D:P(A;;FA;;;SY)(A;;FA;;;BA)(A;;FR;;;BU)(A;;FR;;;OW)";

// Sets the attributes that a program may set of an open file's; FILE_ATTRIBUTE_NORMAL when none
// is left, since 0 would leave them unchanged.
bool SetAttributes(HANDLE file, DWORD attributes) {
  const DWORD settable = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED |
                         FILE_ATTRIBUTE_OFFLINE | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM |
                         FILE_ATTRIBUTE_TEMPORARY;
  FILE_BASIC_INFO basic{};  // times of 0 are left as they are
  basic.FileAttributes = (attributes & settable) != 0 ? attributes & settable : FILE_ATTRIBUTE_NORMAL;
  return SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic) != FALSE;
}

class TLocalMemory {
 public:
  ~TLocalMemory() { LocalFree(Memory); }
  PSECURITY_DESCRIPTOR* Receive() { return &Memory; }
  PSECURITY_DESCRIPTOR Get() const { return Memory; }

 private:
  PSECURITY_DESCRIPTOR Memory = nullptr;
};

// True iff Windows' file systems take the names for one: without regard to case, by the system's
// own table of upper case, whatever the code page.
bool SameName(const std::wstring& one, const std::wstring& other) {
  return CompareStringOrdinal(one.data(), static_cast<int>(one.size()), other.data(), static_cast<int>(other.size()),
                              TRUE) == CSTR_EQUAL;
}

// The path of an open file or folder as the system finds it, links followed, without the "\\?\"
// or "\\?\UNC\" before it; empty when it can't be had.
std::wstring FinalPath(HANDLE handle) {
  const DWORD size = GetFinalPathNameByHandleW(handle, nullptr, 0, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (size == 0) return L"";
  std::vector<wchar_t> path(size, L'\0');
  const DWORD length = GetFinalPathNameByHandleW(handle, path.data(), size, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (length == 0 || length >= size) return L"";
  std::wstring text(path.data(), length);
  for (const std::wstring prefix : {L"\\\\?\\UNC\\", L"\\\\?\\"})
    if (text.compare(0, prefix.size(), prefix) == 0) return text.substr(prefix.size());
  return text;
}

// The full path of name as Windows makes it, without looking at the disk: "." and ".." resolved,
// and each part without the trailing dots and spaces that Windows takes off; empty when it can't
// be had.
std::wstring FullPath(const std::wstring& name) {
  const DWORD size = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
  if (size == 0) return L"";
  std::vector<wchar_t> path(size, L'\0');
  const DWORD length = GetFullPathNameW(name.c_str(), size, path.data(), nullptr);
  if (length == 0 || length >= size) return L"";
  return std::wstring(path.data(), length);
}

// Whether the entry open as entry, named name and opened without following links, is a link all
// the same: its final path is not its folder's followed by its name. Wine shows a Unix symbolic
// link as a plain file, with no reparse point, and its handle leads to the target. A path that
// can't be had counts as a link.
bool LeadsElsewhere(HANDLE entry, const std::wstring& name) {
  const std::wstring full = FullPath(name);
  const std::size_t slash = full.find_last_of(L'\\');
  if (slash == std::wstring::npos) return true;
  // A folder at the root of a drive keeps its backslash: "C:" alone is the drive's working folder.
  const std::wstring folderName = full.substr(0, slash == 0 || full[slash - 1] == L':' ? slash + 1 : slash);
  const THandle folder(CreateFileW(folderName.c_str(), FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (folder.Get() == INVALID_HANDLE_VALUE) return true;
  std::wstring expected = FinalPath(folder.Get());
  const std::wstring found = FinalPath(entry);
  if (expected.empty() || found.empty()) return true;
  if (expected.back() != L'\\') expected += L'\\';
  return !SameName(found, expected + full.substr(slash + 1));
}

// A staged file written straight through its handle: its writer makes blocks of its own.
class TWin32StagedFile : public TStagedFile {
 public:
  explicit TWin32StagedFile(HANDLE handle) : File(handle) {}
  ~TWin32StagedFile() override {
    if (File.Get() != INVALID_HANDLE_VALUE) Withdraw();
  }

  bool Write(std::string_view bytes) override {
    while (!Failed && !bytes.empty()) {
      const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 20));
      DWORD written = 0;
      if (!WriteFile(File.Get(), bytes.data(), piece, &written, nullptr) || written == 0) Failed = true;
      bytes.remove_prefix(written);
    }
    return !Failed;
  }

  bool Close() override { return !Failed; }

  bool PutInPlace(std::string_view name) override {
    const std::wstring wide = ToWide(CP_ACP, name);
    // Under Wine the rename replaces a link that leads nowhere, though told to replace nothing.
    if (Failed || wide.empty() || EntryIsThere(wide)) return false;
    // The name follows the structure; Wine reads it up to its NUL, Windows by its length.
    std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + (wide.size() + 1) * sizeof(wchar_t), 0);
    FILE_RENAME_INFO* const rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = FALSE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(wide.size() * sizeof(wchar_t));
    std::copy(wide.begin(), wide.end(), rename->FileName);
    if (!SetFileInformationByHandle(File.Get(), FileRenameInfo, rename, static_cast<DWORD>(buffer.size()))) return false;
    File.Reset();
    return true;
  }

  bool Withdraw() override {
    FILE_DISPOSITION_INFO disposition{TRUE};
    const bool deleted = SetFileInformationByHandle(File.Get(), FileDispositionInfo, &disposition, sizeof disposition);
    File.Reset();
    return deleted;
  }

 private:
  THandle File;
  bool Failed = false;
};

// A function of a DLL of the system folder, loaded for the rest of the process; null when it can't
// be had. shell32 is loaded so, once the DLL search is restricted, never imported: under Wine,
// what it imports in turn (shlwapi, and shcore by that) is looked for beside the program first as
// the process starts, and a shcore.dll planted there was loaded and run (measured). On Windows
// these are known DLLs, which come from the system folder either way.
template <typename TFunction>
TFunction SystemFunction(const wchar_t* dll, const char* name) {
  wchar_t folder[MAX_PATH];
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return nullptr;
  const HMODULE module = LoadLibraryW((std::wstring(folder, length) + L"\\" + dll).c_str());
  if (module == nullptr) return nullptr;
  return reinterpret_cast<TFunction>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

UINT BoxStyle(TBoxKind kind) {
  switch (kind) {
    case TBoxKind::Error: return MB_OK | MB_ICONERROR;
    case TBoxKind::Warning: return MB_OK | MB_ICONWARNING;
    case TBoxKind::Information: return MB_OK | MB_ICONINFORMATION;
  }
  return MB_OK;
}

class TWin32Platform : public TPlatform {
 public:
  void ShowBox(TBoxKind kind, std::string_view text, std::string_view caption) override {
    MessageBoxA(nullptr, std::string(text).c_str(), std::string(caption).c_str(), BoxStyle(kind));
  }

  bool OpenWithShell(std::string_view file) override {
    // The shell may hand the verb to an extension, which needs COM on this thread. It stays
    // initialized until the process ends, so that nothing the shell started is cut short.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    const auto execute = SystemFunction<decltype(&ShellExecuteA)>(L"shell32.dll", "ShellExecuteA");
    if (execute == nullptr) return false;
    // The result is an HINSTANCE only for old programs' sake: above 32 is success.
    const HINSTANCE result = execute(nullptr, "open", std::string(file).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(result) > 32;
  }

  void Print(std::string_view text) override { std::fwrite(text.data(), 1, text.size(), stdout); }

  void FlushOutput() override { std::fflush(stdout); }

  std::string EnvironmentValue(std::string_view name) override {
    const std::wstring wideName = ToWide(CP_ACP, name);
    // The size with the NUL, 0 when the variable is not set; the value may change in between.
    std::vector<wchar_t> value(GetEnvironmentVariableW(wideName.c_str(), nullptr, 0) + 1, L'\0');
    const DWORD length = GetEnvironmentVariableW(wideName.c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (length == 0 || length >= value.size()) return "";
    return ToAnsi(std::wstring(value.data(), length));
  }

  std::unique_ptr<TRegistry> CreateRegistry() override { return std::make_unique<TWin32Registry>(); }

  bool FileExists(std::string_view name) override {
    const DWORD attributes = GetFileAttributesA(std::string(name).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  }

  bool FolderExists(std::string_view name) override {
    const DWORD attributes = GetFileAttributesA(std::string(name).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  }

  std::string FindFile(std::string_view folder, std::string_view name) override {
    // FindFirstFileW would take them as wildcards; no file name holds them.
    if (name.find_first_of("*?") != std::string_view::npos) return "";
    WIN32_FIND_DATAW entry;
    const HANDLE search = FindFirstFileW(ToWide(CP_ACP, std::string(folder) + "\\" + std::string(name)).c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return "";
    FindClose(search);
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return "";
    // The folders as name gives them, the file as the folder names it.
    std::string path(name.substr(0, name.find_last_of("\\/") + 1));
    for (char& c : path) c = c == '\\' ? '/' : c;
    return path + ToAnsi(entry.cFileName);
  }

  std::unique_ptr<TInputFile> OpenForReading(std::string_view name) override {
    return OpenStdioForReading(std::string(name));
  }

  std::unique_ptr<TStagedFile> CreateStagedFile(std::string_view name) override {
    TLocalMemory descriptor;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(ProtectedFileSecurity, SDDL_REVISION_1,
                                                              descriptor.Receive(), nullptr))
      return nullptr;
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor.Get(), FALSE};
    // CREATE_NEW: a file or link of that name that appeared since it was removed is not written
    // through. DELETE: the rename and the deletion go through this handle, and no sharing keeps
    // every other program out until then.
    const HANDLE file = CreateFileW(ToWide(CP_ACP, name).c_str(), GENERIC_WRITE | DELETE, 0, &attributes, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    return std::make_unique<TWin32StagedFile>(file);
  }

  TChangeAccess ProbeChange(std::string_view path) override {
    const std::wstring wide = ToWide(CP_ACP, path);
    // Judged from the attribute before any open: Wine opens a read-only file for writing when it
    // runs as root.
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      const DWORD error = GetLastError();
      return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? TChangeAccess::Missing
                                                                              : TChangeAccess::Refused;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return TChangeAccess::Folder;
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) return TChangeAccess::ReadOnly;
    // No sharing: the open fails while any other program has the file open. Closed unwritten, so
    // the file keeps its bytes and its times.
    const HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
      return GetLastError() == ERROR_SHARING_VIOLATION ? TChangeAccess::InUse : TChangeAccess::Refused;
    CloseHandle(file);
    return TChangeAccess::Granted;
  }

  void Pause(int milliseconds) override { Sleep(static_cast<DWORD>(milliseconds)); }

  bool RemoveFile(std::string_view name) override {
    const std::string path(name);
    // The entry itself, never what a symbolic link or a junction leads to; a folder is refused below.
    THandle file(OpenEntry(path, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, false));
    if (file.Get() == INVALID_HANDLE_VALUE) return IsGone(path);
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(file.Get(), &information)) return false;
    const DWORD attributes = information.dwFileAttributes;
    const bool link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && !link) return false;
    const bool readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    // Every link of a file shares its attributes: clearing the mark here would clear it there.
    if (readOnly && (link || information.nNumberOfLinks > 1)) return false;
    if (readOnly && !SetAttributes(file.Get(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY})) return false;
    FILE_DISPOSITION_INFO disposition{TRUE};
    if (!SetFileInformationByHandle(file.Get(), FileDispositionInfo, &disposition, sizeof disposition)) {
      if (readOnly) SetAttributes(file.Get(), attributes);
      return false;
    }
    // The name goes when the last handle to it is closed.
    file.Reset();
    return IsGone(path);
  }

  int AnsiCodePage() override { return static_cast<int>(GetACP()); }

  std::string Utf8ToAnsi(std::string_view text) override {
    // The host's rule: one "?" for each character that the code page lacks, however many UTF-16
    // units it takes, and for each byte that starts no valid sequence.
    std::string ansi;
    while (!text.empty()) {
      const std::size_t length = Utf8SequenceLength(text);
      bool usedDefault = length == 0;
      const std::string character = length <= 1 ? std::string(text.substr(0, 1))
                                                : FromWide(CP_ACP, ToWide(CP_UTF8, text.substr(0, length)), usedDefault);
      ansi += usedDefault ? std::string("?") : character;
      text.remove_prefix(length == 0 ? 1 : length);
    }
    return ansi;
  }

  std::string AnsiToUtf8(std::string_view text) override { return ToUtf8(ToWide(CP_ACP, text)); }

  bool AnsiToOem(std::string_view text, std::string& oem) override {
    bool usedDefault = false;
    oem = FromWide(CP_OEMCP, ToWide(CP_ACP, text), usedDefault);
    return !usedDefault;
  }
};

}  // namespace

std::wstring ToWide(UINT codePage, std::string_view text) {
  if (text.empty()) return L"";
  const int size = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), size, wide.data(), length);
  return wide;
}

std::string ToUtf8(const std::wstring& wide) {
  bool usedDefault = false;
  return FromWide(CP_UTF8, wide, usedDefault);
}

HANDLE OpenEntry(const std::wstring& name, DWORD access, bool followingLinks) {
  const HANDLE entry = CreateFileW(name.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS | (followingLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT),
                                   nullptr);
  if (entry == INVALID_HANDLE_VALUE || followingLinks || !LeadsElsewhere(entry, name)) return entry;
  CloseHandle(entry);
  return INVALID_HANDLE_VALUE;
}

HANDLE OpenEntry(std::string_view name, DWORD access, bool followingLinks) {
  return OpenEntry(ToWide(CP_ACP, name), access, followingLinks);
}

bool IsGone(const std::string& path) {
  if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
  const DWORD error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// The file that the look makes is deleted as it is closed.
bool EntryIsThere(const std::wstring& name) {
  const HANDLE probe = CreateFileW(name.c_str(), DELETE, 0, nullptr, CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (probe == INVALID_HANDLE_VALUE) return true;
  CloseHandle(probe);
  return false;
}

// libstdc++'s own handler for an exception that nothing catches (here only a failed allocation
// can throw) names the exception's type, and for that links in the demangler and printf: a
// quarter of the program. This one ends the process at once, as that one does after printing.
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx

void RestrictLibrarySearch() {
  // Windows 7 without its 2011 loader update lacks SetDefaultDllDirectories; taking the working
  // folder out of the search is the most it allows.
  using TSetDefaultDllDirectories = BOOL(WINAPI*)(DWORD);
  const FARPROC found = GetProcAddress(GetModuleHandleA("kernel32.dll"), "SetDefaultDllDirectories");
  const auto setDefault = reinterpret_cast<TSetDefaultDllDirectories>(reinterpret_cast<void (*)()>(found));
  if (setDefault == nullptr || !setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32)) SetDllDirectoryA("");
}

std::vector<std::string> ProgramArguments(int, char**) {
  int count = 0;
  const auto split = SystemFunction<decltype(&CommandLineToArgvW)>(L"shell32.dll", "CommandLineToArgvW");
  LPWSTR* wide = split == nullptr ? nullptr : split(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 1; wide != nullptr && i < count; ++i) arguments.push_back(ToUtf8(wide[i]));
  LocalFree(wide);
  return arguments;
}

std::unique_ptr<TPlatform> CreateSystemPlatform() { return std::make_unique<TWin32Platform>(); }
