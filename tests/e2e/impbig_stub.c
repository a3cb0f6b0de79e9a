/* A stand-in for impbig.exe: it changes nothing and appends the arguments it was given, as
   Windows split them, to impbig.log in the working folder: one call a line, tab-separated, UTF-8.
   On its first call it also keeps a copy of the running setup.bat as setup.bat.seen, since the
   batch deletes itself at its end. It imports no shell32: the tests plant DLLs in its folder, and
   under Wine what shell32 imports in turn is looked for there first as a process starts. */
#include <windows.h>
#include <stdio.h>

int main(void) {
  CopyFileW(L"setup.bat", L"setup.bat.seen", TRUE);
  SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
  typedef LPWSTR* (WINAPI * TSplit)(LPCWSTR, int*);
  const TSplit split = (TSplit)(void (*)(void))GetProcAddress(LoadLibraryW(L"shell32.dll"), "CommandLineToArgvW");
  int count = 0;
  LPWSTR* arguments = split == NULL ? NULL : split(GetCommandLineW(), &count);
  FILE* log = fopen("impbig.log", "ab");
  if (arguments == NULL || log == NULL) return 2;
  for (int i = 1; i < count; ++i) {
    char text[4096];
    const int length = WideCharToMultiByte(CP_UTF8, 0, arguments[i], -1, text, sizeof text, NULL, NULL);
    if (length > 0) fputs(text, log);
    if (i + 1 < count) fputc('\t', log);
  }
  fputc('\n', log);
  fclose(log);
  return 0;
}
