// The DLL's entry: as little as possible happens under the loader lock.
#include <windows.h>

#include "plugin/Startup.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    DisableThreadLibraryCalls(module);
    ProcessAttach();
  }
  return TRUE;
}
