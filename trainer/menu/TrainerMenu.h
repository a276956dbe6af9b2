// The trainer's menu: whether it is open, opening it with the input taken from the game and
// closing it with the input given back, its Dear ImGui set-up on the game's device and
// window, one ImGui frame at each end of the game's scene, and the disabled state that a
// fault leaves for the whole run.
//
// While the menu is open the game gets no mouse (its mouse update is skipped and its mouse
// state zeroed), cannot warp or confine the cursor, and gets no mouse messages nor the key
// messages ImGui wants; ImGui draws its own cursor. The disabled state and the guard live
// with the tick (TrainerTick.cpp); the detours that act on this state with the installer
// (TrainerHooks.cpp); the window and its pages with TrainerWindow.
//
// Threads: the game's main thread only (the device hooks, the window procedure, the tick
// and the exports other modules call from the render loop).
//
// Index
//   [SECTION] Open and closed
//   [SECTION] Set-up and frames
//   [SECTION] What the detours ask
//   [SECTION] Disabled
#pragma once

#include "host/HostMemory.h"
#include "host/Platform.h"

namespace TrainerMenu {

// [SECTION] Open and closed
bool IsOpen();
// Open, the game's window known, and that window in front.
bool IsCapturing();
// False once disabled; opens with capture when closed. Whether the menu is open now.
bool Open();
// The open step proper. Refused, with a log line and a HUD message, until ImGui is set up
// and all three capture hooks are in place: the menu stays closed.
void OpenWithCapture();
// Closes the menu and gives the cursor back: the game's capture released, the clip that
// was in force at the open restored (only while the game's window is in front). Every call
// marks the next mouse update to carry no movement, also when the menu was closed.
void Close();

// [SECTION] Set-up and frames
// The menu's window and pages, once per frame while open (TrainerWindow.cpp).
void Draw();
// Everything the trainer draws at an end of the game's scene: ImGui is set up on the first
// call, then one frame runs, the model preview's and, while open, the menu's. Nothing is
// drawn into a scene the game renders off screen. Runs under the fault guard; defined with
// it (TrainerTick.cpp), where the preview and the pages are known.
void EndSceneFrame(HostWord device);
// The menu's part of that: false when no frame is to run on this scene (the set-up was
// refused, or the game renders it off screen). ImGui is set up on the first call (context,
// fonts, style, back-ends, the window's subclass); a refusal is said once and stands.
bool PrepareFrame(HostWord device);
// ImGui, its back-ends and the window's subclass are in place.
bool IsReady();
// The device's Reset is coming, and it succeeded: the preview's and the renderer's
// default-pool objects go (TrainerTick.cpp), the renderer's come back.
void OnDeviceLost();
void OnDeviceRestored();

// [SECTION] What the detours ask
// The game's window, taken from the device at the set-up; null before.
Platform::WindowHandle GameWindow();
// True once after each close: the mouse update that asks carries no movement.
bool TakeJustClosed();
// Focus went to another application: the clip saved at the open is not put back.
void ForgetSavedClip();

// [SECTION] Disabled
// The menu's frame under the guard, as the stage "menu draw": a fault disables the
// trainer, with the internal-error message, and the frame is abandoned.
void DrawGuarded(HostWord device);
// True once a fault has disabled the trainer; never cleared.
bool IsDisabled();
// The disable path: the flag, the menu closed, autowalk off, one log line.
void Disable();

}  // namespace TrainerMenu

// The export other modules open the menu with: 1 when the menu is open afterwards, 0 when
// disabled or when the input cannot be captured.
extern "C" int OstrelleTrainerOpen();
