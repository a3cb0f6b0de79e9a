/* A stand-in for impbig.exe: it changes nothing and appends the arguments it was given, as
   Windows split them, to impbig.log in the working folder: one call a line, tab-separated, UTF-8.
   On its first call it also keeps a copy of the running setup.bat as setup.bat.seen, since the
   batch deletes itself at its end. */
#include <windows.h>
#include <shellapi.h>
#include <stdio.h>

int main(void) {
  CopyFileW(L"setup.bat", L"setup.bat.seen", TRUE);
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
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
