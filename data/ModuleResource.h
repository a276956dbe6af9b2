// The program's own module and the RT_RCDATA resources it carries (the asset pack, and the
// trainer's font, pictures and texts). Windows in the DLL (data/ModuleResource_win32.cpp);
// natively the simulated process holds the plug-in's resources (sim/SimPlatform.cpp).
#pragma once

#include <cstdint>

struct ModuleResource {
  const void* data = nullptr;  // stays valid for the whole run; never freed
  uint32_t size = 0;
};

// The module this code is part of (found from one of its own addresses, no reference added);
// null when it cannot be had.
void* OwnModuleHandle();

// The RT_RCDATA resource of that numeric id in the own module; null and 0 when the module,
// the resource or its data cannot be had.
ModuleResource LoadModuleResource(uint16_t id);
