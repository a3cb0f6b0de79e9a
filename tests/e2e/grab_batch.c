/* Stands for a program that opens whatever appears in a folder, as a virus scanner or an indexer
   does: grab_batch MODE tries every millisecond to open setup.bat.partial and setup.bat in the
   working folder, for reading, shared for reading and writing but not for deletion (MODE "read"),
   or for their attributes alone, shared for everything (MODE "attributes"), and holds what it
   opened until grab_batch.release appears or a minute passes. It writes grab_batch.ready once it
   runs, and a line "opened NAME" to grab_batch.log the first time it opens each. */
#include <windows.h>
#include <stdio.h>
#include <wchar.h>

int wmain(int count, wchar_t** arguments) {
  if (count != 2 || (wcscmp(arguments[1], L"read") != 0 && wcscmp(arguments[1], L"attributes") != 0)) return 2;
  const BOOL reading = wcscmp(arguments[1], L"read") == 0;
  const wchar_t* names[] = {L"setup.bat.partial", L"setup.bat"};
  HANDLE held[] = {INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE};
  FILE* log = _wfopen(L"grab_batch.log", L"w");
  if (log == NULL) return 1;
  CloseHandle(CreateFileW(L"grab_batch.ready", GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL));
  const ULONGLONG end = GetTickCount64() + 60000;
  while (GetTickCount64() < end && GetFileAttributesW(L"grab_batch.release") == INVALID_FILE_ATTRIBUTES) {
    for (int i = 0; i < 2; ++i) {
      if (held[i] != INVALID_HANDLE_VALUE) continue;
      held[i] = CreateFileW(names[i], reading ? GENERIC_READ : FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | (reading ? 0 : FILE_SHARE_DELETE), NULL,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
      if (held[i] != INVALID_HANDLE_VALUE) {
        fwprintf(log, L"opened %ls\n", names[i]);
        fflush(log);
      }
    }
    Sleep(1);
  }
  for (int i = 0; i < 2; ++i)
    if (held[i] != INVALID_HANDLE_VALUE) CloseHandle(held[i]);
  fclose(log);
  return 0;
}
