// Index
//   [SECTION] State
//   [SECTION] Installing
//   [SECTION] The detours
//   [SECTION] The device steps
#include "trainer/menu/TrainerHooks.h"

#include "host/DeviceHooks.h"
#include "host/GameProcessEvent.h"
#include "host/InstrumentBlock.h"
#include "host/Log.h"
#include "host/Platform.h"
#include "host/WindowMessages.h"
#include "imgui.h"
#include "trainer/menu/MenuBackend.h"
#include "trainer/menu/TrainerMenu.h"

namespace {

// [SECTION] State

constexpr uintptr_t kVkZ = 'Z';

// The game's three mouse states, cleared as one block while the menu is open.
static_assert(HostAddress::MouseCurrent == HostAddress::MouseTemporary + HostOffset::MouseStateSize &&
                  HostAddress::MousePrevious == HostAddress::MouseCurrent + HostOffset::MouseStateSize,
              "the three mouse states lie one after the other");
// Its length spans all three states, so one write from the first address clears them together; the
// assertion on their order is what makes that write valid.
constexpr uint8_t kNoMouse[3 * HostOffset::MouseStateSize] = {};

// Touched only on the game's main thread.
TrainerHookState g_hooks{false, {}, {}, {}, -1, -1, -1};
int g_loggedCapture = -1;          // the input capture line last logged (three bits); -1: none yet
bool g_loggedDeviceFailure = false;

HostWord User32Export(const char* name) {
  return static_cast<HostWord>(reinterpret_cast<uintptr_t>(Platform::FindModuleExport("user32.dll", name)));
}

// Can be called on every pass: a valid hook is left alone, so the same function is not patched
// twice. When the export's address is 0 the hook stays invalid and the next call looks again.
void HookUser32(InlineHook::Hook& hook, const char* name, HostWord detour) {
  if (hook.valid) return;
  if (const HostWord target = User32Export(name)) InlineHook::Create(hook, target, detour);
}

// The address of the entry in the device's function table, not the function it holds: the object's
// first word points to the table. With 4-byte words, index 3 gives the table's address plus 12.
HostWord TableEntry(HostWord device, uint32_t index) {
  return HostMem::ReadWord(device) + static_cast<HostWord>(sizeof(HostWord)) * index;
}

}  // namespace

const TrainerHookState& TrainerHookStatus() { return g_hooks; }

// [SECTION] Installing

namespace TrainerHookInstaller {

void Init() { GameProcessEvent::Add(OnGameProcess); }

void OnGameProcess() { TrainerHooks(); }

}  // namespace TrainerHookInstaller

void TrainerHooks() {
  if (g_hooks.installed) return;
  InstallCaptureHooks(HostAddress::PadUpdateMouse);
  // No device yet: the game makes it after our start-up; the next tick looks again.
  if (const HostWord device = HostMem::Read32(HostAddress::D3DDevicePtr)) InstallDeviceSteps(device);
}

// Each hook is tried on its own, so one that fails does not hold back the others, and a later call
// retries just those that are still invalid.
bool InstallCaptureHooks(HostWord mouseUpdate) {
  if (!g_hooks.mouse.valid) {
    const HostAddr detour = HostMem::CodeAddressThiscall(TrainerMouseHook);
    // The record is registered only on a fresh install, so mouseSlot stays -1 until the detour is
    // really in place.
    if (InlineHook::Create(g_hooks.mouse, mouseUpdate, detour).status == InlineHook::Status::Installed) {
      g_hooks.mouseSlot =
          InstrumentBlock::RegisterHook("trainer mouse capture", static_cast<HostAddr>(mouseUpdate), detour);
    }
  }
  HookUser32(g_hooks.cursorWarp, "SetCursorPos", HostMem::CodeAddressStdcall(TrainerSetCursorPosHook));
  HookUser32(g_hooks.cursorConfinement, "ClipCursor", HostMem::CodeAddressStdcall(TrainerClipCursorHook));
  // One bit for each hook: mouse 1, warp 2, confinement 4. Mouse and confinement without the warp
  // give 5, which is logged once and returns false; only 7 returns true. The logged value starts
  // at -1, so the first pass logs even when the result is 0.
  const int capture =
      (g_hooks.mouse.valid ? 1 : 0) | (g_hooks.cursorWarp.valid ? 2 : 0) | (g_hooks.cursorConfinement.valid ? 4 : 0);
  if (capture != g_loggedCapture) {
    Log::Print("Input capture: mouse %d, cursor warp %d, cursor confinement %d", g_hooks.mouse.valid ? 1 : 0,
               g_hooks.cursorWarp.valid ? 1 : 0, g_hooks.cursorConfinement.valid ? 1 : 0);
    g_loggedCapture = capture;
  }
  return capture == 7;
}

bool InstallDeviceSteps(HostWord device) {
  if (g_hooks.installed) return true;
  const DeviceHooks::Status status = DeviceHooks::Install(device);
  // Not yet is no failure: nothing is logged and the flag stays clear, so a later tick asks again.
  if (status == DeviceHooks::Status::NotYet) return false;
  // The chain stops at the first refusal, so a step is added only when the install and the steps
  // before it succeeded.
  const bool steps = status == DeviceHooks::Status::Installed &&
                     DeviceHooks::Add(DeviceHooks::Moment::EndScene, TrainerEndScene) &&
                     DeviceHooks::Add(DeviceHooks::Moment::Lost, TrainerReset) &&
                     DeviceHooks::Add(DeviceHooks::Moment::Restored, TrainerRestored);
  if (!steps) {
    if (!g_loggedDeviceFailure) Log::Print("D3D hooks could not be installed");
    g_loggedDeviceFailure = true;
    return false;
  }
  // The record names the table entry's address as the hooked place, since these steps are reached
  // through the device's table and not through a patched function body.
  g_hooks.endSceneSlot = InstrumentBlock::RegisterHook(
      "trainer model and menu draw", static_cast<HostAddr>(TableEntry(device, HostAddress::DeviceVtableEndScene)),
      HostMem::CodeAddress(TrainerEndScene));
  g_hooks.resetSlot = InstrumentBlock::RegisterHook(
      "trainer device reset", static_cast<HostAddr>(TableEntry(device, HostAddress::DeviceVtableReset)),
      HostMem::CodeAddress(TrainerReset));
  Log::Print("Trainer render/input hooks installed; live DFF/TXD preview enabled");
  // Set last, after the steps and their records exist: from here on TrainerHooks returns at its
  // first test.
  g_hooks.installed = true;
  return true;
}

// [SECTION] The detours

void OSTRELLE_THISCALL TrainerMouseHook(HostAddr pad) {
  // Counted before the open test, so updates swallowed by the menu are counted too.
  InstrumentBlock::CountCall(g_hooks.mouseSlot);
  if (TrainerMenu::IsOpen()) {
    HostMem::WriteBytes(HostAddress::MouseTemporary, kNoMouse, sizeof kNoMouse);
    return;
  }
  HostCall::Thiscall<void>(g_hooks.mouse.trampoline, pad);
  // Asked after the original update has run, because that update would write the movement again
  // over an earlier zero. Asking also clears the mark, so just one update loses its movement; its
  // buttons and wheel are left as read.
  if (TrainerMenu::TakeJustClosed()) {
    HostMem::WriteFloat(HostAddress::MouseCurrent + HostOffset::MouseDeltaX, 0.0f);
    HostMem::WriteFloat(HostAddress::MouseCurrent + HostOffset::MouseDeltaY, 0.0f);
  }
}

int32_t OSTRELLE_STDCALL TrainerSetCursorPosHook(int32_t x, int32_t y) {
  if (TrainerMenu::IsCapturing()) return 1;
  return HostCall::Stdcall<int32_t>(g_hooks.cursorWarp.trampoline, x, y);
}

// A null rectangle is how ClipCursor frees the cursor, so the call still goes through, only with
// its argument replaced. TrainerMenu::Close clears the open flag before it restores the saved
// clip, so that rectangle passes unchanged.
int32_t OSTRELLE_STDCALL TrainerClipCursorHook(HostWord rect) {
  return HostCall::Stdcall<int32_t>(g_hooks.cursorConfinement.trampoline,
                                    TrainerMenu::IsCapturing() ? HostWord{0} : rect);
}

intptr_t TrainerWndProc(Platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  // The saved clip is dropped before Close runs, since Close would otherwise put it back if the
  // game's window still counted as the one in front.
  if ((message == WindowMessage::ActivateApp && wParam == 0) || message == WindowMessage::KillFocus) {
    TrainerMenu::ForgetSavedClip();
    TrainerMenu::Close();
  }
  const bool disabled = TrainerMenu::IsDisabled();
  // With ALT held, Windows sends the key as a system key-down, so both messages have to be looked
  // at for ALT+Z to be seen.
  const bool keyDown = message == WindowMessage::KeyDown || message == WindowMessage::SysKeyDown;
  // The bit is set when the key was already down before this message. Without the test, holding
  // ALT+Z would open and close the menu at the keyboard's repeat rate.
  const bool repeat = (lParam & WindowMessage::KeyRepeatBit) != 0;
  if (!disabled && keyDown && wParam == kVkZ && !repeat && Platform::IsKeyDown(VirtualKey::Menu)) {
    if (TrainerMenu::IsOpen()) {
      TrainerMenu::Close();
    } else {
      TrainerMenu::OpenWithCapture();
    }
    // The toggling key-down ends here: neither ImGui nor the game's own procedure sees it.
    return 0;
  }
  // Fed while the menu is closed as well. It comes before the filters below, which would otherwise
  // keep from ImGui the very messages it needs.
  if (TrainerMenu::IsReady() && !disabled) MenuBackend::HandleMessage(window, message, wParam, lParam);
  if (TrainerMenu::IsOpen()) {
    // Raw input goes to the default procedure instead of being dropped, because Windows does its
    // clean-up for the message there.
    if (message == WindowMessage::Input) return Platform::DefaultProcedure(window, message, wParam, lParam);
    // Key releases are not held back, so the game still learns that a key pressed before the menu
    // opened has been let go.
    if ((keyDown || message == WindowMessage::Char) && ImGui::GetIO().WantCaptureKeyboard) return 1;
    if (message >= WindowMessage::MouseFirst && message <= WindowMessage::MouseLast) return 1;
  }
  return Platform::CallPreviousProcedure(TrainerWndProc, window, message, wParam, lParam);
}

// [SECTION] The device steps

void TrainerEndScene(HostWord device) {
  // Tested before the count, so the record stops growing once a fault has disabled the trainer.
  if (TrainerMenu::IsDisabled()) return;
  InstrumentBlock::CountCall(g_hooks.endSceneSlot);
  TrainerMenu::DrawGuarded(device);
}

void TrainerReset(HostWord) {
  InstrumentBlock::CountCall(g_hooks.resetSlot);
  TrainerMenu::OnDeviceLost();
}

void TrainerRestored(HostWord) { TrainerMenu::OnDeviceRestored(); }
