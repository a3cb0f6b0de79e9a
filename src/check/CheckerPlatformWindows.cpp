// The checker's platform on Windows: the system's own, with its own code pages.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "CheckerPlatform.h"

std::unique_ptr<TPlatform> CreateCheckerPlatform(const TCheckOptions& options, std::string& error) {
  if (options.AnsiCodePage != 0 || options.OemCodePage != 0) {
    error = "--ansi-codepage and --oem-codepage are for other systems: Windows uses its own code pages";
    return nullptr;
  }
  // The batch and the about text go out byte for byte, with no CR added before each LF; the
  // diagnostics too, so that a CI log reads them as it reads the Linux checker's.
  _setmode(_fileno(stdin), _O_BINARY);  // a script piped in is read byte for byte too
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  return CreateSystemPlatform();
}

std::string ProgramName(int, char**) {
  // The file's own name, however it was started. A path that fills the buffer may have been cut.
  std::wstring name(MAX_PATH, L'\0');
  DWORD length = 0;
  while ((length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()))) == name.size())
    name.resize(name.size() * 2);
  name.resize(length);
  name = name.substr(name.find_last_of(L"\\/") + 1);
  name = name.substr(0, name.find_last_of(L'.'));
  const int size = WideCharToMultiByte(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), utf8.data(), size, nullptr, nullptr);
  return utf8.empty() ? "SetupCheck" : utf8;
}

bool SystemPath(TPlatform& platform, const std::string& path, std::string& name) {
  // The arguments come in UTF-8, and the files take ANSI names.
  name = platform.Utf8ToAnsi(path);
  return platform.AnsiToUtf8(name) == path;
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
