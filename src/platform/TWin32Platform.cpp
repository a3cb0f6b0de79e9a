// The platform on Windows. This is the only file that includes windows.h; no Win32 type leaves it.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <vector>

#include "TPlatform.h"
#include "TStdioFile.h"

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
    const std::string valueName(name);
    DWORD type = 0, size = 0;
    if (RegQueryValueExA(Key.Get(), valueName.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return {};
    if (type != REG_SZ && type != REG_EXPAND_SZ) return {TValueType::Other, ""};
    std::vector<char> data(size + 1, '\0');
    if (RegQueryValueExA(Key.Get(), valueName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) !=
        ERROR_SUCCESS)
      return {};
    // Stored strings need not end with a NUL; the vector's last byte always is one.
    return {type == REG_SZ ? TValueType::String : TValueType::ExpandString, std::string(data.data())};
  }

 private:
  TKeyHolder Key;
};

std::wstring ToWide(UINT codePage, std::string_view text) {
  if (text.empty()) return L"";
  const int size = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), size, wide.data(), length);
  return wide;
}

// usedDefault tells whether a character had no form in the code page and became "?".
std::string FromWide(UINT codePage, const std::wstring& wide, bool& usedDefault) {
  usedDefault = false;
  if (wide.empty()) return "";
  BOOL missing = FALSE;
  const int size = static_cast<int>(wide.size());
  const int length =
      WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide.data(), size, nullptr, 0, "?", &missing);
  std::string text(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide.data(), size, text.data(), length, "?", &missing);
  usedDefault = missing != FALSE;
  return text;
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

  void OpenWithShell(std::string_view file) override {
    ShellExecuteA(nullptr, "open", std::string(file).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  }

  void Print(std::string_view text) override { std::fwrite(text.data(), 1, text.size(), stdout); }

  void FlushOutput() override { std::fflush(stdout); }

  std::unique_ptr<TRegistry> CreateRegistry() override { return std::make_unique<TWin32Registry>(); }

  std::string ExpandEnvironment(std::string_view text) override {
    const std::string source(text);
    const DWORD size = ExpandEnvironmentStringsA(source.c_str(), nullptr, 0);
    if (size == 0) return source;
    std::vector<char> expanded(size + 1, '\0');
    if (ExpandEnvironmentStringsA(source.c_str(), expanded.data(), size + 1) == 0) return source;
    return expanded.data();
  }

  bool FileExists(std::string_view name) override {
    const DWORD attributes = GetFileAttributesA(std::string(name).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  }

  bool FolderExists(std::string_view name) override {
    const DWORD attributes = GetFileAttributesA(std::string(name).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  }

  std::unique_ptr<TInputFile> OpenForReading(std::string_view name) override {
    return OpenStdioForReading(std::string(name));
  }

  std::unique_ptr<TOutputFile> CreateForWriting(std::string_view name) override {
    return CreateStdioForWriting(std::string(name));
  }

  bool RemoveFile(std::string_view name) override {
    const std::string path(name);
    return DeleteFileA(path.c_str()) != FALSE || GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES;
  }

  std::string Utf8ToAnsi(std::string_view text) override {
    bool usedDefault = false;
    return FromWide(CP_ACP, ToWide(CP_UTF8, text), usedDefault);
  }

  bool AnsiToOem(std::string_view text, std::string& oem) override {
    bool usedDefault = false;
    oem = FromWide(CP_OEMCP, ToWide(CP_ACP, text), usedDefault);
    return !usedDefault;
  }
};

}  // namespace

std::unique_ptr<TPlatform> CreateSystemPlatform() { return std::make_unique<TWin32Platform>(); }
