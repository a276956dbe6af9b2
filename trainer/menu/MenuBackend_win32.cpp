// The menu's back-ends on Windows: Dear ImGui's own Win32 and Direct3D 9 back-ends, driven
// as they are meant to be. The renderer keeps one reference on the game's device while it
// lives (its own AddRef), which is for the run.
#include "trainer/menu/MenuBackend.h"

#include <d3d9.h>
#include <windows.h>

#include "imgui.h"
#include "imgui_impl_dx9.h"
#include "imgui_impl_win32.h"

// Declared by the back-end only in a comment, to keep windows.h out of its header.
extern IMGUI_IMPL_API LRESULT ImGui_ImplWin32_WndProcHandler(HWND window, UINT message, WPARAM wParam,
                                                             LPARAM lParam);

namespace MenuBackend {
namespace {

IDirect3DDevice9* AsDevice(HostWord device) { return reinterpret_cast<IDirect3DDevice9*>(device); }

}  // namespace

bool Init(HostWord device, Platform::WindowHandle window) {
  if (!ImGui_ImplWin32_Init(window)) return false;
  if (!ImGui_ImplDX9_Init(AsDevice(device))) {
    ImGui_ImplWin32_Shutdown();
    return false;
  }
  return true;
}

void NewFrame() {
  ImGui_ImplDX9_NewFrame();
  ImGui_ImplWin32_NewFrame();
}

void RenderDrawData(ImDrawData* data) {
  if (data) ImGui_ImplDX9_RenderDrawData(data);
}

void InvalidateDeviceObjects() { ImGui_ImplDX9_InvalidateDeviceObjects(); }

void CreateDeviceObjects() { ImGui_ImplDX9_CreateDeviceObjects(); }

void HandleMessage(Platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  ImGui_ImplWin32_WndProcHandler(static_cast<HWND>(window), message, wParam, lParam);
}

bool TargetIsBackBuffer(HostWord device) {
  IDirect3DDevice9* d3d = AsDevice(device);
  IDirect3DSurface9* target = nullptr;
  IDirect3DSurface9* backBuffer = nullptr;
  // The same surface is the same object: Direct3D hands out one interface per surface.
  const bool same = SUCCEEDED(d3d->GetRenderTarget(0, &target)) &&
                    SUCCEEDED(d3d->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer)) && target == backBuffer;
  if (target) target->Release();
  if (backBuffer) backBuffer->Release();
  return same;
}

}  // namespace MenuBackend
