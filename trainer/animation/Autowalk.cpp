/*
 * Makes the game's read of a walk value report forward while a switch is on. Toggle makes sure the
 * hook is in place and flips the switch, the detour answers the game's reads by it, and Tick
 * clears it when the player can no longer walk. They share one state object, whose hook outlives
 * each switch-off.
 */
#include "trainer/animation/Autowalk.h"

#include "host/GameAnimation.h"
#include "host/GameOperations.h"
#include "host/InlineHook.h"
#include "host/InstrumentBlock.h"
#include "host/Log.h"
#include "host/Platform.h"
#include "trainer/menu/TrainerMenu.h"

namespace {

constexpr int16_t kWalkForward = -64;  // half of the full forward -128: a walk, not a run
constexpr int kEscape = 0x1B;
constexpr const char* kHookFailed = "Autowalk unavailable: input hook failed";

struct State {
  InlineHook::Hook hook;
  bool on = false;
  std::string status;
};

// Touched only on the game's main thread (the tick, the menu, the actions and the detour,
// which runs where the game reads its pads).
State g_autowalk;

}  // namespace

namespace Autowalk {

void Off() { g_autowalk.on = false; }

bool IsOn() { return g_autowalk.on; }

const std::string& StatusText() { return g_autowalk.status; }

void InstallHook() {
  if (g_autowalk.hook.valid) return;
  const HostAddr detour = HostMem::CodeAddressThiscall(WalkInputDetour);
  if (InlineHook::Create(g_autowalk.hook, HostAddress::PadWalkUpDown, detour).status == InlineHook::Status::Installed) {
    InstrumentBlock::RegisterHook("trainer autowalk input", HostAddress::PadWalkUpDown, detour);
    return;
  }
  g_autowalk.status = kHookFailed;
  Log::Print("%s", kHookFailed);
}

bool Toggle() {
  InstallHook();
  // The status set by the failed install is left standing for the page to show.
  if (!g_autowalk.hook.valid) return false;
  g_autowalk.on = !g_autowalk.on;
  g_autowalk.status.clear();
  return true;
}

// The missing ped is tested first, so the later tests have a ped to ask about. Escape counts only
// while autowalk is on.
void Tick() {
  const HostAddr ped = Host::FindPlayerPed();
  if (!ped || Host::PedInVehicle(ped) || Host::HealthOf(ped) <= 0.0f || !Host::IsGameWindowActive() ||
      Host::IsGamePaused() || (g_autowalk.on && Platform::IsKeyDown(kEscape))) {
    g_autowalk.on = false;
  }
}

// The real read runs first, through the trampoline, because calling the hooked address would land
// here again. A real 128 is returned as 128; only a 0 can become -64. An open menu or disabled
// controls hold the walk back without clearing the switch, so it resumes afterwards.
int16_t OSTRELLE_THISCALL WalkInputDetour(HostAddr pad) {
  const int16_t value = HostCall::Thiscall<int16_t>(static_cast<HostAddr>(g_autowalk.hook.trampoline), pad);
  if (!g_autowalk.on || value != 0) return value;
  const HostAddr ped = Host::FindPlayerPed();
  const bool allowed = ped && pad == Host::Pad(0) && !Host::PedInVehicle(ped) && Host::HealthOf(ped) > 0.0f &&
                       !TrainerMenu::IsOpen() && !Host::IsGamePaused() && Host::IsGameWindowActive() &&
                       !Host::PadControlsDisabled(pad);
  return allowed ? kWalkForward : value;
}

}  // namespace Autowalk
