// What the trainer's menu needs of the platform and the device, behind one face: the display
// size, the time step, the mouse and the cursor's shape, the window's messages turned into
// Dear ImGui's input, and the font texture and the draw data on the game's device.
//
// In the Windows builds these are Dear ImGui's own Win32 and Direct3D 9 back-ends
// (trainer/menu/MenuBackend_win32.cpp), handed the game's window and device. Natively the
// simulated game plays both (sim/SimMenuBackend.cpp): the display is the game's render
// size, the mouse is the simulated system cursor over the game's window, messages move
// ImGui's input as the Win32 back-end's handler does, the font texture lives on the
// recording device's default pool as the real one does, and a frame ends at ImGui's draw
// data.
//
// Threads: the game's main thread only (the device hooks and the window procedure).
#pragma once

#include <cstdint>

#include "host/HostMemory.h"
#include "host/Platform.h"

struct ImDrawData;

namespace MenuBackend {

// Both back-ends, once, after the ImGui context exists. False when either cannot start.
bool Init(HostWord device, Platform::WindowHandle window);
// The back-ends' parts of a new frame (the renderer's first, which makes the font texture
// when it is missing), before ImGui::NewFrame.
void NewFrame();
// Hands the frame's draw data to the renderer (natively: counts the frame).
void RenderDrawData(ImDrawData* data);
// Before the device's Reset: the renderer's default-pool objects go; after a successful
// one they are made again.
void InvalidateDeviceObjects();
void CreateDeviceObjects();
// The Win32 back-end's message handler; what it answers is of no use to the menu.
void HandleMessage(Platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Render target 0 of the device is its back buffer: the scene that ends now is the one the
// player sees, not one the game draws off screen (a reflection, a shadow).
bool TargetIsBackBuffer(HostWord device);

}  // namespace MenuBackend
