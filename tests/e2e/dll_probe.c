/* What Setup.exe asks of Windows, without restricting where DLLs come from: it has the shell open
   a file and shows a box. The end-to-end tests run it to show that a planted canary DLL beside a
   program is loaded when nothing stops it. */
#include <windows.h>
#include <shellapi.h>

int main(void) {
  ShellExecuteA(NULL, "open", "probe.txt", NULL, NULL, SW_SHOWNORMAL);
  MessageBoxA(NULL, "probe", "probe", MB_OK | MB_ICONINFORMATION);
  return 0;
}
