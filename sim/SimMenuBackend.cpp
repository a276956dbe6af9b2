// The menu's back-ends played by the simulated game. The platform half follows Dear ImGui's
// Win32 back-end of the same version: the display is the window's client area (the game's
// render size here, its window covering the screen from the corner), the mouse is the
// system cursor while the game's window is in front, and the window's messages move the
// buttons, the wheel, the keys and the typed characters. The renderer half makes the font
// texture in the default pool of the game's device, as the Direct3D 9 back-end does, so a
// Reset with it alive is refused as it would be; drawing ends at ImGui's draw data.
//
// Index
//   [SECTION] State
//   [SECTION] Start and frames
//   [SECTION] Device objects
//   [SECTION] Messages
#include "sim/SimMenuBackend.h"

#include <algorithm>
#include <cfloat>
#include <vector>

#include "host/HostMemory.h"
#include "host/WindowMessages.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "sim/SimGame.h"
#include "sim/SimRender.h"
#include "trainer/menu/MenuBackend.h"

namespace {

// [SECTION] State

struct State {
  HostAddr device = 0;
  Platform::WindowHandle window = nullptr;
  render::Device render;  // the game's recording device
  render::Com<render::Texture> fontTexture;
  std::vector<ImTextureID> textures;  // of the last frame's draw commands
  uint64_t lastTick = 0;
  int rendered = 0;
  int made = 0;
};
State g;

sim::SimGame& Game() { return *sim::SimGame::Current(); }

}  // namespace

namespace sim::SimMenuBackend {

int RenderedFrames() { return g.rendered; }
render::Texture* FontTexture() { return g.fontTexture.Get(); }

bool DrewTexture(const void* texture) {
  return std::find(g.textures.begin(), g.textures.end(), texture) != g.textures.end();
}
int DeviceObjectsMade() { return g.made; }

}  // namespace sim::SimMenuBackend

namespace MenuBackend {

// [SECTION] Start and frames

bool Init(HostWord device, Platform::WindowHandle window) {
  sim::SimGame* game = sim::SimGame::Current();
  if (!game || !device || device != game->Device().Address() || !window) return false;
  g.device = device;
  g.window = window;
  g.render.native = game->Device().Render().Native();
  g.lastTick = Platform::TickCount64();

  ImGuiIO& io = ImGui::GetIO();
  io.BackendPlatformName = "ostrelle_sim_win32";
  io.BackendRendererName = "ostrelle_sim_dx9";
  io.BackendFlags |= ImGuiBackendFlags_HasMouseCursors | ImGuiBackendFlags_RendererHasVtxOffset;
  // The Win32 back-end's key map: virtual-key codes index the key state.
  const int keys[][2] = {{ImGuiKey_Tab, 0x09},      {ImGuiKey_LeftArrow, 0x25}, {ImGuiKey_RightArrow, 0x27},
                         {ImGuiKey_UpArrow, 0x26},  {ImGuiKey_DownArrow, 0x28}, {ImGuiKey_PageUp, 0x21},
                         {ImGuiKey_PageDown, 0x22}, {ImGuiKey_Home, 0x24},      {ImGuiKey_End, 0x23},
                         {ImGuiKey_Insert, 0x2D},   {ImGuiKey_Delete, 0x2E},    {ImGuiKey_Backspace, 0x08},
                         {ImGuiKey_Space, 0x20},    {ImGuiKey_Enter, 0x0D},     {ImGuiKey_Escape, 0x1B},
                         {ImGuiKey_KeyPadEnter, 0x0D}, {ImGuiKey_A, 'A'},       {ImGuiKey_C, 'C'},
                         {ImGuiKey_V, 'V'},         {ImGuiKey_X, 'X'},          {ImGuiKey_Y, 'Y'},
                         {ImGuiKey_Z, 'Z'}};
  for (const auto& key : keys) io.KeyMap[key[0]] = key[1];
  // The tests find the menu's items through the library's test-engine hooks.
  ImGui::GetCurrentContext()->TestEngineHookItems = true;
  return true;
}

void NewFrame() {
  if (!g.fontTexture) CreateDeviceObjects();
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(static_cast<float>(HostMem::ReadInt32(HostAddress::ScreenWidth)),
                          static_cast<float>(HostMem::ReadInt32(HostAddress::ScreenHeight)));
  const uint64_t now = Platform::TickCount64();
  // Frames the test runs back to back share a tick: ImGui wants time to pass.
  io.DeltaTime = now > g.lastTick ? static_cast<float>(now - g.lastTick) / 1000.0f : 0.001f;
  g.lastTick = now;
  io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
  if (Platform::ForegroundWindow() == g.window) {
    io.MousePos = ImVec2(static_cast<float>(Game().User32().CursorX()), static_cast<float>(Game().User32().CursorY()));
  }
}

namespace {

// A draw command's texture on the game's device: the font's, a texture of the game's (an
// icon, named by the word its raster keeps) or one made on the device; null when it is none
// of those (a texture of another device, which this one could not draw).
const render::Texture* TextureOf(ImTextureID id) {
  if (!id) return nullptr;
  if (id == static_cast<ImTextureID>(g.fontTexture.Get())) return g.fontTexture.Get();
  sim::SimRender& device = Game().Device().Render();
  const auto word = reinterpret_cast<uintptr_t>(id);
  if (word <= UINT32_MAX) {
    if (const render::Texture* texture = device.GameTexture(static_cast<HostWord>(word))) return texture;
  }
  return device.LiveTexture(id);
}

// ImGui's colours are bytes R, G, B, A from the lowest; the pictures' are 0xAARRGGBB.
uint32_t ToArgb(ImU32 colour) { return (colour & 0xFF00FF00u) | (colour & 0xFFu) << 16 | (colour >> 16 & 0xFFu); }

// The frame's triangles into the game's picture of its screen, as the Direct3D 9 back-end
// would draw them into its back buffer: each command's triangles with its texture, cut to
// its clip rectangle.
void DrawIntoPicture(const ImDrawData& data) {
  static std::vector<sim::TriangleCorner> corners;
  for (int i = 0; i < data.CmdListsCount; ++i) {
    const ImDrawList& list = *data.CmdLists[i];
    for (const ImDrawCmd& command : list.CmdBuffer) {
      if (command.UserCallback || command.ElemCount < 3) continue;
      const render::Texture* texture = TextureOf(command.TextureId);
      if (!texture) continue;
      corners.clear();
      for (unsigned int e = 0; e < command.ElemCount; ++e) {
        const ImDrawIdx index = list.IdxBuffer[static_cast<int>(command.IdxOffset + e)];
        const ImDrawVert& vertex = list.VtxBuffer[static_cast<int>(command.VtxOffset + index)];
        corners.push_back({vertex.pos.x - data.DisplayPos.x, vertex.pos.y - data.DisplayPos.y, vertex.uv.x,
                           vertex.uv.y, ToArgb(vertex.col)});
      }
      const render::Rect clip{static_cast<int32_t>(command.ClipRect.x - data.DisplayPos.x),
                              static_cast<int32_t>(command.ClipRect.y - data.DisplayPos.y),
                              static_cast<int32_t>(command.ClipRect.z - data.DisplayPos.x),
                              static_cast<int32_t>(command.ClipRect.w - data.DisplayPos.y)};
      Game().Draw().DeviceTriangles(corners.data(), static_cast<uint32_t>(corners.size()), texture, clip);
    }
  }
}

}  // namespace

void RenderDrawData(ImDrawData* data) {
  if (!data) return;
  ++g.rendered;
  g.textures.clear();
  for (int i = 0; i < data->CmdListsCount; ++i) {
    for (const ImDrawCmd& command : data->CmdLists[i]->CmdBuffer) g.textures.push_back(command.TextureId);
  }
  DrawIntoPicture(*data);
}

bool TargetIsBackBuffer(HostWord device) {
  sim::SimGame* game = sim::SimGame::Current();
  if (!game || !device || device != game->Device().Address()) return false;
  sim::SimRender& recorder = game->Device().Render();
  return recorder.Target(0) == recorder.BackBuffer();
}

// [SECTION] Device objects

void CreateDeviceObjects() {
  if (g.fontTexture) return;
  ImGuiIO& io = ImGui::GetIO();
  unsigned char* rgba = nullptr;
  int width = 0, height = 0;
  io.Fonts->GetTexDataAsRGBA32(&rgba, &width, &height);
  render::Texture* texture = render::CreateTexture(g.render, static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                                   1, render::Usage::None, render::Format::A8R8G8B8,
                                                   render::Pool::Default);
  if (!texture) return;
  g.fontTexture.Reset(texture);
  std::vector<uint32_t> words(static_cast<size_t>(width) * height);
  for (size_t i = 0; i < words.size(); ++i) {
    const unsigned char* p = rgba + 4 * i;
    words[i] = static_cast<uint32_t>(p[3]) << 24 | p[0] << 16 | p[1] << 8 | p[2];
  }
  sim::SimRender::SetPixels(texture->levels[0].get(), words);
  io.Fonts->SetTexID(static_cast<ImTextureID>(texture));
  ++g.made;
}

void InvalidateDeviceObjects() {
  g.fontTexture.Reset();
  ImGui::GetIO().Fonts->SetTexID(nullptr);
}

// [SECTION] Messages

void HandleMessage(Platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t) {
  if (!ImGui::GetCurrentContext()) return;
  ImGuiIO& io = ImGui::GetIO();
  int button = -1;
  switch (message) {
    case WindowMessage::LButtonDown: case WindowMessage::LButtonDoubleClick: button = 0; break;
    case WindowMessage::RButtonDown: case WindowMessage::RButtonDoubleClick: button = 1; break;
    case WindowMessage::MButtonDown: case WindowMessage::MButtonDoubleClick: button = 2; break;
    default: break;
  }
  if (button >= 0) {
    // The mouse is captured while any button is held, so a drag that leaves the window
    // still ends here.
    if (!ImGui::IsAnyMouseDown() && !Platform::MouseCaptureWindow()) Game().User32().SetCapture(window);
    io.MouseDown[button] = true;
    return;
  }
  switch (message) {
    case WindowMessage::LButtonUp: case WindowMessage::RButtonUp: case WindowMessage::MButtonUp:
      io.MouseDown[message == WindowMessage::LButtonUp ? 0 : message == WindowMessage::RButtonUp ? 1 : 2] = false;
      if (!ImGui::IsAnyMouseDown() && Platform::MouseCaptureWindow() == window) Platform::ReleaseMouseCapture();
      return;
    case WindowMessage::MouseWheel:
      io.MouseWheel += static_cast<float>(static_cast<int16_t>(wParam >> 16)) / static_cast<float>(WindowMessage::WheelDelta);
      return;
    case WindowMessage::MouseHWheel:
      io.MouseWheelH += static_cast<float>(static_cast<int16_t>(wParam >> 16)) / static_cast<float>(WindowMessage::WheelDelta);
      return;
    case WindowMessage::KeyDown: case WindowMessage::KeyUp: case WindowMessage::SysKeyDown: case WindowMessage::SysKeyUp: {
      const bool down = message == WindowMessage::KeyDown || message == WindowMessage::SysKeyDown;
      if (wParam < 256) io.KeysDown[wParam] = down;
      if (wParam == VirtualKey::Control) io.KeyCtrl = down;
      if (wParam == VirtualKey::Shift) io.KeyShift = down;
      if (wParam == VirtualKey::Menu) io.KeyAlt = down;
      return;
    }
    case WindowMessage::SetFocus: case WindowMessage::KillFocus:
      io.AddFocusEvent(message == WindowMessage::SetFocus);
      return;
    case WindowMessage::Char:
      if (wParam > 0 && wParam < 0x10000) io.AddInputCharacterUTF16(static_cast<ImWchar16>(wParam));
      return;
    default:
      return;
  }
}

}  // namespace MenuBackend
