// The pieces of the Windows platform that the checker's Windows platform builds on: wide names,
// handles, and entries opened as TWin32Platform.cpp opens them, links that Wine hides included.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

class THandle {
 public:
  explicit THandle(HANDLE handle) : Handle(handle) {}
  ~THandle() { Reset(); }
  THandle(const THandle&) = delete;
  THandle& operator=(const THandle&) = delete;
  HANDLE Get() const { return Handle; }
  void Reset() {
    if (Handle != INVALID_HANDLE_VALUE) CloseHandle(Handle);
    Handle = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE Handle;
};

// Text of codePage as UTF-16.
std::wstring ToWide(UINT codePage, std::string_view text);
// UTF-16 text as UTF-8; a lone surrogate becomes U+FFFD.
std::string ToUtf8(const std::wstring& wide);

// Opens an existing entry, shared with everyone, for access, and not its data; a folder too
// (which needs FILE_FLAG_BACKUP_SEMANTICS), and a link itself unless followingLinks. Not
// following links, it fails for a link that only leads elsewhere, as a Unix link under Wine.
// INVALID_HANDLE_VALUE when it can't be opened.
HANDLE OpenEntry(const std::wstring& name, DWORD access, bool followingLinks);
// OpenEntry for an ANSI name.
HANDLE OpenEntry(std::string_view name, DWORD access, bool followingLinks);
// Whether nothing has the ANSI path name, as the system's lookup finds it.
bool IsGone(const std::string& path);
// Whether an entry of name is there, a Unix link that leads nowhere included, which Wine hides from
// every lookup but the creation of a file of that name.
bool EntryIsThere(const std::wstring& name);
