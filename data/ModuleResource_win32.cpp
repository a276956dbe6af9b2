// The own module's resources through the Win32 resource calls.
#include "data/ModuleResource.h"

#include <windows.h>

void* OwnModuleHandle() {
  HMODULE module = nullptr;
  // From one of our own addresses, so this is the DLL (or the test program), never the game.
  if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCSTR>(&OwnModuleHandle), &module)) {
    return nullptr;
  }
  return module;
}

ModuleResource LoadModuleResource(uint16_t id) {
  HMODULE module = static_cast<HMODULE>(OwnModuleHandle());
  if (!module) return {};
  HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), RT_RCDATA);
  if (!found) return {};
  HGLOBAL loaded = LoadResource(module, found);
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) return {};
  return {data, static_cast<uint32_t>(SizeofResource(module, found))};
}
