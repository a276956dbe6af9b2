// The phone shell's module-level values beside the phone's state: what start-up fills from
// the settings before any hook exists, what the HUD draw hands the screens each frame, the
// previous targets of the game's calls that the phone redirects, the texts waiting for
// signal, and the open request that another module may post from any thread. Everything
// but the open request belongs to the game's main thread once the hooks exist.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "host/CooperativeCallHook.h"
#include "host/HostTable.h"
#include "phone/kit/Palette.h"
#include "phone/shell/PhoneState.h"

struct PhoneSettings;

ThemeColours ThemeFrom(const PhoneSettings& settings);

// The screen transition that runs (kind 0: none).
struct ScreenTransition {
  int32_t kind = 0;
  ScreenId from = ScreenId::Home;
  uint64_t start = 0;
  float originX = 0.0f;
  float originY = 0.0f;
};

// A text that arrived without signal, delivered once there is some.
struct QueuedText {
  std::string from;
  std::string body;
};

// The family's lock for patching the game's HUD drawing: a sibling HUD plug-in redirects
// HUD calls under it, so the weapon-icon calls are patched under it too.
constexpr const char* kHudPatchMutex = "Local\\HOLTMERE.HudDrawHook";
// Those calls are patched from the game's own thread, on the first frame: a sibling's
// patching holds the lock for moments, and a longer wait would freeze the game.
constexpr uint32_t kGameThreadPatchWaitMs = 100;

struct ShellGlobals {
  int32_t phoneKey;      // a virtual-key code, 0 for none
  float phoneHeight;     // share of the screen height
  bool phoneOnRight;
  ThemeColours theme;
  std::string gameFolder;  // the game executable's folder, ending in a backslash

  // Set by the HUD draw for the screens of that frame.
  ScreenTransition transition;
  float canvasOriginX = 0.0f;  // screen pixel of the canvas's top-left corner
  float canvasOriginY = 0.0f;
  float canvasScale = 1.0f;  // screen pixels per canvas point
  // The glass in canvas points, relative to the canvas origin: left, top, right, bottom.
  float glassRect[4] = {0.0f, 0.0f, 320.0f, 480.0f};
  bool pictureOnly = false;    // a screen is drawn only as a transition picture
  bool mirrorWanted = false;   // the 3D glass shows the live mirror view
  bool snapshotValid = false;  // the frozen camera picture has been captured

  std::vector<QueuedText> queuedTexts;  // oldest first

  // The game's calls the phone redirects, each with the target it reached before (read by
  // the detours that chain on). The radio's sites are in the game's audio code, which no
  // module of the family patches: they take no named mutex.
  CooperativeCallHook::Site weaponIconSites[2] = {
      {HostAddress::CallSiteWeaponIcon[0], kHudPatchMutex, "the weapon icon (CHud::DrawWeaponIcon)",
       kGameThreadPatchWaitMs},
      {HostAddress::CallSiteWeaponIcon[1], kHudPatchMutex, "the second weapon icon (CHud::DrawWeaponIcon)",
       kGameThreadPatchWaitMs},
  };
  CooperativeCallHook::Site radioPauseSite{HostAddress::CallSiteRadioPauseCheck, nullptr,
                                           "the radio's pause check"};
  CooperativeCallHook::Site ambienceStopSites[3] = {
      {HostAddress::CallSiteAmbienceStop[0], nullptr, "the ambience manager's radio stop"},
      {HostAddress::CallSiteAmbienceStop[1], nullptr, "the ambience manager's second radio stop"},
      {HostAddress::CallSiteAmbienceStop[2], nullptr, "the ambience manager's third radio stop"},
  };

  // Posted by OstrellePhoneOpen on any thread, taken by the frame update on the game's:
  // the tick is stored first, then the flag is published by an atomic exchange with
  // release order; the reader takes the flag with acquire order before it reads the tick.
  std::atomic<uint32_t> openRequested{0};
  std::atomic<uint64_t> openRequestTick{0};
};

// The one instance; until start-up writes it, it holds the settings' defaults.
ShellGlobals& Shell();
// The instance back to the settings' defaults, as at load.
void ResetShell();

// The game folder, set once at start-up and read-only afterwards.
inline const std::string& GameFolder() { return Shell().gameFolder; }

// Exported: another module asks the phone to come out. Any thread.
extern "C" void OstrellePhoneOpen();
