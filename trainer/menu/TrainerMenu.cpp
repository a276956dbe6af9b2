// Index
//   [SECTION] State
//   [SECTION] Open and closed
//   [SECTION] Set-up
//   [SECTION] Frames and the device
//   [SECTION] What the detours ask
//   [SECTION] The export
#include "trainer/menu/TrainerMenu.h"

#include <string>

#include "host/GameOperations.h"
#include "host/Log.h"
#include "imgui.h"
#include "render/Render.h"
#include "trainer/menu/MenuBackend.h"
#include "trainer/menu/TrainerAssets.h"
#include "trainer/menu/TrainerHooks.h"

namespace TrainerMenu {
namespace {

// [SECTION] State

// Touched only on the game's main thread.
struct State {
  bool imguiReady = false;
  bool setUpFailed = false;  // tried once and refused: no frame is ever run
  bool open = false;
  bool justClosed = false;
  bool clipSaved = false;
  Platform::ScreenRect savedClip{};
  Platform::WindowHandle gameWindow = nullptr;
};
State g;

constexpr const char* kCaptureUnavailable =
    "Ostrelle Trainer: input capture is unavailable - the details are in ostrelle-phone.log.";
constexpr uint32_t kCaptureUnavailableMs = 3000;

bool CaptureHooksReady() {
  const TrainerHookState& hooks = TrainerHookStatus();
  return hooks.mouse.valid && hooks.cursorWarp.valid && hooks.cursorConfinement.valid;
}

}  // namespace

// [SECTION] Open and closed

bool IsOpen() { return g.open; }

bool IsCapturing() { return g.open && g.gameWindow && Platform::ForegroundWindow() == g.gameWindow; }

bool Open() {
  if (IsDisabled()) return false;
  if (!g.open) OpenWithCapture();
  return g.open;
}

void OpenWithCapture() {
  if (!g.imguiReady || !CaptureHooksReady()) {
    Log::Print("Menu could not open: input capture hooks unavailable.");
    Host::ShowHudMessage(kCaptureUnavailable, kCaptureUnavailableMs);
    return;
  }
  g.clipSaved = Platform::CursorClip(g.savedClip);
  g.open = true;
  Platform::ClipCursorTo(nullptr);
  Platform::ReleaseMouseCapture();
}

void Close() {
  const bool wasOpen = g.open;
  g.open = false;
  g.justClosed = true;
  if (wasOpen) {
    if (g.gameWindow && Platform::MouseCaptureWindow() == g.gameWindow) Platform::ReleaseMouseCapture();
    if (g.clipSaved && g.gameWindow && Platform::ForegroundWindow() == g.gameWindow) {
      Platform::ClipCursorTo(&g.savedClip);
    }
  }
  g.clipSaved = false;
}

// [SECTION] Set-up

namespace {

// Once: the context (no settings file), the fonts and style, both back-ends and the
// window's messages. A refusal is said once and stands for the run.
void InitImGui(HostWord device) {
  render::Device wrapper{render::NativeFromHost(device)};
  g.gameWindow = render::FocusWindow(wrapper);
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;
  TrainerAssets::Load(TrainerAssets::GameFolder());
  if (!g.gameWindow || !MenuBackend::Init(device, g.gameWindow)) {
    Log::Print("Menu could not start on the game's device and window.");
    g.setUpFailed = true;
    return;
  }
  if (!Platform::SubclassWindow(g.gameWindow, TrainerWndProc)) {
    Log::Print("Menu could not take the game window's messages (%lu).", static_cast<unsigned long>(Platform::LastError()));
    g.setUpFailed = true;
    return;
  }
  g.imguiReady = true;
}

}  // namespace

bool IsReady() { return g.imguiReady; }

// [SECTION] Frames and the device

bool PrepareFrame(HostWord device) {
  // The game may end scenes of its own off screen; the menu and its input belong to the
  // one that reaches the screen.
  if (g.setUpFailed || !MenuBackend::TargetIsBackBuffer(device)) return false;
  if (!g.imguiReady) InitImGui(device);
  return g.imguiReady;
}

void OnDeviceRestored() {
  if (g.imguiReady) MenuBackend::CreateDeviceObjects();
}

// [SECTION] What the detours ask

Platform::WindowHandle GameWindow() { return g.gameWindow; }

bool TakeJustClosed() {
  const bool was = g.justClosed;
  g.justClosed = false;
  return was;
}

void ForgetSavedClip() { g.clipSaved = false; }

}  // namespace TrainerMenu

// [SECTION] The export

extern "C" int OstrelleTrainerOpen() { return TrainerMenu::Open() ? 1 : 0; }
