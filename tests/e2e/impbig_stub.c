/* A stand-in for impbig.exe: it changes nothing and records the arguments it was given, as
   Windows split them, in impbig.log in the working folder: one call a line, tab-separated, UTF-8.
   On its first call it also keeps a copy of the running setup.bat as setup.bat.seen, since the
   batch deletes itself at its end. It imports no shell32: the tests plant DLLs in its folder, and
   under Wine what shell32 imports in turn is looked for there first as a process starts.

   It writes into no file that it did not make, even through a link, which under Wine looks like a
   plain file: setup.bat.seen and impbig.log.new are created new (CREATE_NEW fails on any name that
   is there, a link or a dangling link too), and each call writes the record so far and its own
   line to impbig.log.new and renames that over impbig.log, which replaces the name, never what a
   link there leads to. */
#include <windows.h>
#include <stdlib.h>

static BOOL WriteAll(HANDLE file, const char* data, DWORD size) {
  DWORD written = 0;
  return WriteFile(file, data, size, &written, NULL) && written == size;
}

/* Copies the record so far, if there is one, to record. */
static BOOL CopyRecord(HANDLE record) {
  HANDLE old = CreateFileW(L"impbig.log", GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  if (old == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  char buffer[65536];
  DWORD got = 0;
  BOOL ok;
  while ((ok = ReadFile(old, buffer, sizeof buffer, &got, NULL)) && got > 0 && (ok = WriteAll(record, buffer, got))) {
  }
  CloseHandle(old);
  return ok;
}

static BOOL WriteArgument(HANDLE record, LPCWSTR argument) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, argument, -1, NULL, 0, NULL, NULL);
  char* text = size > 0 ? malloc((size_t)size) : NULL;
  const BOOL ok = text != NULL && WideCharToMultiByte(CP_UTF8, 0, argument, -1, text, size, NULL, NULL) == size &&
                  WriteAll(record, text, (DWORD)size - 1);
  free(text);
  return ok;
}

int main(void) {
  CopyFileW(L"setup.bat", L"setup.bat.seen", TRUE);
  SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
  typedef LPWSTR* (WINAPI * TSplit)(LPCWSTR, int*);
  const TSplit split = (TSplit)(void (*)(void))GetProcAddress(LoadLibraryW(L"shell32.dll"), "CommandLineToArgvW");
  int count = 0;
  LPWSTR* arguments = split == NULL ? NULL : split(GetCommandLineW(), &count);
  if (arguments == NULL) return 2;
  HANDLE record = CreateFileW(L"impbig.log.new", GENERIC_WRITE, 0, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
  if (record == INVALID_HANDLE_VALUE) return 2;
  BOOL ok = CopyRecord(record);
  for (int i = 1; ok && i < count; ++i) {
    ok = WriteArgument(record, arguments[i]) && WriteAll(record, i + 1 < count ? "\t" : "\n", 1);
  }
  if (ok && count == 1) ok = WriteAll(record, "\n", 1);
  CloseHandle(record);
  if (!ok || !MoveFileExW(L"impbig.log.new", L"impbig.log", MOVEFILE_REPLACE_EXISTING)) {
    DeleteFileW(L"impbig.log.new");
    return 2;
  }
  return 0;
}
