// Index
//   [SECTION] State
//   [SECTION] Installing
//   [SECTION] The detours
//   [SECTION] The device steps
#include "trainer/TrainerHooks.h"

#include "host/DeviceHooks.h"
#include "host/GameProcessEvent.h"
#include "host/InstrumentBlock.h"
#include "host/Log.h"
#include "host/Platform.h"
#include "trainer/ModelPreview.h"
#include "trainer/TrainerMenu.h"

namespace {

// [SECTION] State

// Touched only on the game's main thread.
TrainerHookState g{false, {}, {}, {}, -1, -1, -1};
int g_loggedCapture = -1;          // the input capture line last logged (three bits); -1: none yet
bool g_loggedDeviceFailure = false;

HostWord User32Export(const char* name) {
  return static_cast<HostWord>(reinterpret_cast<uintptr_t>(Platform::FindModuleExport("user32.dll", name)));
}

// A valid hook is left alone, so repeated passes do not hook one function twice. When the export
// is not found, the hook stays invalid and another pass can try again.
void HookUser32(InlineHook::Hook& hook, const char* name, HostWord detour) {
  if (hook.valid) return;
  if (const HostWord target = User32Export(name)) InlineHook::Create(hook, target, detour);
}

// The device's first word points to its method table. The result is the address of the slot, not
// of the method in it: with four-byte words, index 3 gives the table's address plus 12.
HostWord TableEntry(HostWord device, uint32_t index) {
  return HostMem::ReadWord(device) + static_cast<HostWord>(sizeof(HostWord)) * index;
}

}  // namespace

const TrainerHookState& TrainerHookStatus() { return g; }

// [SECTION] Installing

namespace Render {

void Init() { GameProcessEvent::Add(OnGameProcess); }

void OnGameProcess() { TrainerHooks(); }

}  // namespace Render

// Runs on each game process event until the device steps are in place. The input hooks come first
// because they need no device; each early return before the end leaves installed false, so the
// next event tries again.
void TrainerHooks() {
  if (g.installed) return;

  if (!g.mouse.valid) {
    const HostAddr detour = HostMem::CodeAddressThiscall(TrainerMouseHook);
    if (InlineHook::Create(g.mouse, HostAddress::PadUpdateMouse, detour).status == InlineHook::Status::Installed) {
      g.mouseSlot = InstrumentBlock::RegisterHook("trainer mouse capture", HostAddress::PadUpdateMouse, detour);
    }
  }
  HookUser32(g.cursorWarp, "SetCursorPos", HostMem::CodeAddressStdcall(TrainerSetCursorPosHook));
  HookUser32(g.cursorConfinement, "ClipCursor", HostMem::CodeAddressStdcall(TrainerClipCursorHook));
  // One bit per hook: mouse and confinement without the cursor warp give 1 + 4 = 5. The line is
  // logged only when this value changes; the start value -1 makes the first pass log even a 0.
  const int capture = (g.mouse.valid ? 1 : 0) | (g.cursorWarp.valid ? 2 : 0) | (g.cursorConfinement.valid ? 4 : 0);
  if (capture != g_loggedCapture) {
    Log::Print("Input capture: mouse %d, cursor warp %d, cursor confinement %d", g.mouse.valid ? 1 : 0,
               g.cursorWarp.valid ? 1 : 0, g.cursorConfinement.valid ? 1 : 0);
    g_loggedCapture = capture;
  }

  // No device yet: the game makes it after our start-up; the next tick looks again.
  const HostWord device = HostMem::Read32(HostAddress::D3DDevicePtr);
  if (!device) return;
  const DeviceHooks::Status status = DeviceHooks::InstallForGame();
  if (status == DeviceHooks::Status::NotYet) return;
  // The chain stops at its first failure, so the reset step is not added when the draw step was
  // refused.
  const bool steps = status == DeviceHooks::Status::Installed &&
                     DeviceHooks::Add(DeviceHooks::Moment::EndScene, TrainerEndScene) &&
                     DeviceHooks::Add(DeviceHooks::Moment::Lost, TrainerReset);
  if (!steps) {
    // Later passes try again, but the failure is logged once.
    if (!g_loggedDeviceFailure) Log::Print("D3D hooks could not be installed");
    g_loggedDeviceFailure = true;
    return;
  }
  g.endSceneSlot =
      InstrumentBlock::RegisterHook("trainer model and menu draw",
                                    static_cast<HostAddr>(TableEntry(device, HostAddress::DeviceVtableEndScene)),
                                    HostMem::CodeAddress(TrainerEndScene));
  g.resetSlot = InstrumentBlock::RegisterHook("trainer device reset",
                                              static_cast<HostAddr>(TableEntry(device, HostAddress::DeviceVtableReset)),
                                              HostMem::CodeAddress(TrainerReset));
  Log::Print("Trainer render/input hooks installed; live DFF/TXD preview enabled");
  g.installed = true;
}

// [SECTION] The detours

void HOST_THISCALL TrainerMouseHook(HostAddr pad) {
  InstrumentBlock::CountCall(g.mouseSlot);
  // The trampoline leads to the game's own function; calling the hooked address here would enter
  // this detour again.
  HostCall::Thiscall<void>(g.mouse.trampoline, pad);
}

int32_t HOST_STDCALL TrainerSetCursorPosHook(int32_t x, int32_t y) {
  return HostCall::Stdcall<int32_t>(g.cursorWarp.trampoline, x, y);
}

int32_t HOST_STDCALL TrainerClipCursorHook(HostWord rect) {
  return HostCall::Stdcall<int32_t>(g.cursorConfinement.trampoline, rect);
}

// [SECTION] The device steps

void TrainerEndScene(HostWord) {
  if (TrainerMenu::IsDisabled()) return;
  InstrumentBlock::CountCall(g.endSceneSlot);
  // Begin and end run with the menu closed too: that is how the preview learns that no page drew
  // it and gives its objects up.
  ModelPreview::BeginFrame();
  if (TrainerMenu::IsOpen()) {
    TrainerMenu::DrawGuarded();
    // A fault in the menu abandons this frame: nothing more of the trainer draws.
    if (TrainerMenu::IsDisabled()) return;
  }
  ModelPreview::EndFrame();
}

void TrainerReset(HostWord) {
  InstrumentBlock::CountCall(g.resetSlot);
  // Unlike the draw step, this does not ask whether the trainer is disabled: Direct3D 9 refuses a
  // reset while default-pool objects are still held.
  ModelPreview::ReleaseDeviceObjects();
}
