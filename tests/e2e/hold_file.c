/* Holds a file open with no sharing, as another program may: hold_file FILE opens (or creates)
   FILE, writes FILE.held, and keeps FILE open until FILE.release appears or a minute passes. */
#include <windows.h>
#include <stdio.h>
#include <wchar.h>

int wmain(int count, wchar_t** arguments) {
  if (count != 2) return 2;
  HANDLE file = CreateFileW(arguments[1], GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) return 1;
  wchar_t held[MAX_PATH], release[MAX_PATH];
  swprintf(held, MAX_PATH, L"%ls.held", arguments[1]);
  swprintf(release, MAX_PATH, L"%ls.release", arguments[1]);
  CloseHandle(CreateFileW(held, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL));
  for (int tick = 0; tick < 600 && GetFileAttributesW(release) == INVALID_FILE_ATTRIBUTES; ++tick) Sleep(100);
  CloseHandle(file);
  return 0;
}
