/* A canary DLL, built under the name of a DLL that a program loads on demand: when a process
   loads it, its DllMain appends the process's file name to canary.log beside the DLL. It stands
   for a DLL that someone planted in a Downloads folder. */
#include <windows.h>
#include <string.h>

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)reserved;
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  char log[MAX_PATH], program[MAX_PATH];
  const DWORD length = GetModuleFileNameA(instance, log, MAX_PATH);
  char* slash = strrchr(log, '\\');
  if (length == 0 || length >= MAX_PATH || slash == NULL || slash + 12 >= log + MAX_PATH) return TRUE;
  strcpy(slash + 1, "canary.log");
  GetModuleFileNameA(NULL, program, MAX_PATH);
  const HANDLE file = CreateFileA(log, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) return TRUE;
  DWORD written;
  WriteFile(file, program, (DWORD)strlen(program), &written, NULL);
  WriteFile(file, "\r\n", 2, &written, NULL);
  CloseHandle(file);
  return TRUE;
}
