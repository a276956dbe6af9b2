// The trainer's hooks, installed from the game's tick until they are all in place: three
// inline hooks (the game's mouse update, user32's SetCursorPos and ClipCursor) and two
// steps at the game device's moments (its end of scene, where the menu and the preview
// draw, and before its Reset). Each inline hook's detour counts its pass and calls the
// function's own code through its trampoline; the menu's input capture joins them when
// the menu lands.
//
// The device's table is patched by the device hooks of the host layer and nowhere else:
// the trainer only adds its steps there, and they run for the game's device only (never
// for the radar's own device, which shares the table). Nothing is removed at process exit:
// by then the device is gone, and a detour may still be on another thread's stack.
//
// Index
//   [SECTION] Installing
//   [SECTION] The detours
//   [SECTION] The device steps
#pragma once

#include <cstdint>

#include "host/HostMemory.h"
#include "host/InlineHook.h"

// [SECTION] Installing
namespace Render {

// Adds OnGameProcess to the game-process event, after the trainer's tick.
void Init();
// The installer's handler: TrainerHooks, every tick.
void OnGameProcess();

}  // namespace Render

// Makes what is missing, every tick until everything is in place; then one flag test.
// Lines are logged when what they say changes, not on every pass.
void TrainerHooks();

// What the installer has made so far: for diagnostics and tests, read only.
struct TrainerHookState {
  bool installed;
  InlineHook::Hook mouse;
  InlineHook::Hook cursorWarp;         // SetCursorPos
  InlineHook::Hook cursorConfinement;  // ClipCursor
  int mouseSlot;                       // instrument block records, -1 until registered
  int endSceneSlot;
  int resetSlot;
};
const TrainerHookState& TrainerHookStatus();

// [SECTION] The detours
// Each with the signature of the function it stands in for.
void HOST_THISCALL TrainerMouseHook(HostAddr pad);
int32_t HOST_STDCALL TrainerSetCursorPosHook(int32_t x, int32_t y);
int32_t HOST_STDCALL TrainerClipCursorHook(HostWord rect);

// [SECTION] The device steps
// At each of the game device's ends of scene: the menu (while open) and the preview.
void TrainerEndScene(HostWord device);
// Before each Reset of the game's device: the preview lets its device objects go.
void TrainerReset(HostWord device);
