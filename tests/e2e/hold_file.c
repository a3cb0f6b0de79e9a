/* Holds a file open, as another program may: hold_file FILE opens (or creates) FILE with no
   sharing, or with "hold_file FILE reading" for reading only and shared for everything, as a
   running game may read its archives; writes FILE.held, and keeps FILE open until FILE.release
   appears or a minute passes. */
#include <windows.h>
#include <stdio.h>
#include <wchar.h>

int wmain(int count, wchar_t** arguments) {
  if (count != 2 && !(count == 3 && wcscmp(arguments[2], L"reading") == 0)) return 2;
  const BOOL reading = count == 3;
  HANDLE file = CreateFileW(arguments[1], reading ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE,
                            reading ? FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE : 0, NULL, OPEN_ALWAYS,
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
