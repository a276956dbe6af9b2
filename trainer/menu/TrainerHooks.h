// The trainer's hooks, installed from the game's tick until they are all in place: three
// inline hooks (the game's mouse update, user32's SetCursorPos and ClipCursor) and three
// steps at the game device's moments (its end of scene, where the menu and the preview
// draw, before its Reset and after a successful one). While the menu captures the input
// the detours keep it from the game: the mouse update is skipped and the game's mouse state
// zeroed, and the cursor can be neither warped nor confined. The menu's window procedure,
// which the menu's set-up subclasses the game window with, is here beside them.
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
#include "host/Platform.h"

// [SECTION] Installing
namespace TrainerHookInstaller {

// Adds OnGameProcess to the game-process event, after the trainer's tick.
void Init();
// The installer's handler: TrainerHooks, every tick.
void OnGameProcess();

}  // namespace TrainerHookInstaller

// Makes what is missing, every tick until everything is in place; then one flag test.
// Lines are logged when what they say changes, not on every pass.
void TrainerHooks();
// The installer's two halves, for the game's addresses or any others (the Windows tests
// hook functions of their own): the three capture hooks, true once all are valid; and the
// device's steps on the device's table, true once they are in place.
bool InstallCaptureHooks(HostWord mouseUpdate);
bool InstallDeviceSteps(HostWord device);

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
// While the menu is open: the game's three mouse states zeroed and its update skipped.
// After a close: the first update's movement zeroed.
void OSTRELLE_THISCALL TrainerMouseHook(HostAddr pad);
// While the menu captures: no warp (TRUE all the same), and the cursor freed in place of
// any confinement. Every caller in the process meets them, the game's own calls included.
int32_t OSTRELLE_STDCALL TrainerSetCursorPosHook(int32_t x, int32_t y);
int32_t OSTRELLE_STDCALL TrainerClipCursorHook(HostWord rect);
// The game window's procedure once the menu is set up: ALT+Z opens and closes the menu;
// focus loss closes it; ImGui is fed every message; while open the game gets no mouse
// message, no raw input and no key ImGui wants. Everything else goes on to the procedure
// the subclass replaced.
intptr_t TrainerWndProc(Platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// [SECTION] The device steps
// At each of the game device's ends of scene: the menu's frame, under the fault guard.
void TrainerEndScene(HostWord device);
// Before each Reset of the game's device: the preview and the menu's renderer let their
// default-pool objects go; after a successful one the renderer makes them again.
void TrainerReset(HostWord device);
void TrainerRestored(HostWord device);
