// The phone shell's live state: one flat record, built with fixed defaults when the module
// is loaded, touched only on the game's main thread (the frame and HUD callbacks and what
// they call) and freed at exit without being saved. Whatever must survive a restart lives
// in the PhoneStore instead. It is reached as one global, g_phone; there are no accessors.
//
// It holds what the shell owns and what its own rules act on: the frame update's and the
// HUD draw's values, the widget kit's, the lock and home screens', and the flags by which the
// router and the hand pick what the phone shows and how it is held (a call, a ringing alarm,
// the camera). Each app keeps its own working values in a record of its own beside its
// screens (g_calls, g_camera, g_browser...), each reset by its app's ResetState; ResetPhone
// puts this record back to its start.
//
// Index
//   [SECTION] Screens
//   [SECTION] The record
#pragma once

#include <cstdint>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "phone/kit/PhoneTypes.h"
#include "phone/kit/Pictures.h"

namespace games {
class Game;
struct GameEntry;
}

// [SECTION] Screens
// The screens themselves (ScreenId) and the keyboard's target are in PhoneTypes.h, which the
// kit shares.

// The states of the one call (the calls app gives their meaning).
enum class CallState : int32_t {
  Dialing = 0,
  Unreachable = 1,
  Connected = 2,
  Choose = 3,
  Describe = 4,
  Ending = 5,
};

// The enum's own names, in its order: how a session's pictures name a call's stage.
inline constexpr const char* kCallStateNames[] = {"Dialing", "Unreachable", "Connected", "Choose", "Describe", "Ending"};

// The enum's name of the state; "" for a value outside it.
inline const char* CallStateName(CallState state) {
  const auto i = static_cast<int32_t>(state);
  return i >= 0 && i < static_cast<int32_t>(std::size(kCallStateNames)) ? kCallStateNames[i] : "";
}

// Who answered the call: decided once, when it is answered, from the number. None while
// it still rings.
enum class CallKind : int32_t {
  None = 0,
  Emergency = 1,     // [Services] Emergency
  NonEmergency = 2,  // [Services] NonEmergency
  Hotline = 3,       // the news desk
  Hotel = 4,
  Restaurant = 5,    // callRestaurant says which
  Contact = 6,       // a config contact, who isn't answering
  Unknown = 7,       // any other number: it can't be reached
};

// [SECTION] The record
// Ticks are GetTickCount64 milliseconds; 0 means "not set".
struct PhoneState {
  PhoneState() = default;
  // A running mini-game is the phone's to end; nothing else is released or saved.
  ~PhoneState();
  PhoneState(const PhoneState&) = delete;
  PhoneState& operator=(const PhoneState&) = delete;
  // Field by field: the tests find a record put back equal to a fresh one.
  bool operator==(const PhoneState&) const = default;

  // Shell core: the frame update and the HUD draw.
  bool madeReady = false;  // the one-time loading of the frame update has run
  int32_t phoneSlot = -1;  // texture-store slot "ostrelle_phone"; negative: never opened nor drawn
  int32_t hudSlot = -1;       // "ostrelle_phone_hud", the game's HUD dictionary
  int32_t frontendSlot = -1;  // "ostrelle_phone_frontend", the game's front-end dictionary
  bool out = false;           // taken out
  bool focused = false;       // has the keyboard and mouse
  float raise = 0.0f;         // 0 hidden to 1 fully up, driven by the HUD draw's spring
  float raiseVelocity = 0.0f;
  uint64_t lastDrawTick = 0;  // the previous HUD draw, for the frame delta
  ScreenId screen = ScreenId::Lock;
  ScreenId returnScreen = ScreenId::Home;  // shown after unlocking
  ScreenId phonePage = ScreenId::Keypad;   // the Phone app's last page: Keypad, Recents or Contacts
  std::map<ScreenId, float> scrollOffset;  // the widget kit's, per screen
  std::map<ScreenId, float> scrollLimit;

  // Shared by the phone's screens: the contacts list picking a number for another screen
  // (the home button ends it) and the messages list's Edit mode (every screen change ends it).
  bool pickContact = false;
  bool listEditMode = false;

  // Toast (the widget kit).
  std::string toastText;
  uint64_t toastTick = 0;

  // Lock screen.
  bool lockDragging = false;
  float lockSlide = 0.0f;  // slide-to-unlock progress

  // The call as the shell sees it: the router draws the in-call view by it and slides it in,
  // the ear follows it, a power-off ends it. The calls app keeps the rest (g_calls).
  bool inCall = false;
  std::string callNumber;
  uint64_t callShownTick = 0;  // dialled; slides the in-call screen in
  bool speakerOn = false;      // on the speaker the phone is not held to the ear

  // Ear (the frame update).
  bool atEar = false;
  uint64_t earLostSince = 0;
  uint64_t earRetryAfter = 0;

  // Hand and weapon (the phone in CJ's hand, the pose and the flashlight).
  bool heldAsWeapon = false;
  bool flashlightOn = false;
  int32_t previousWeaponSlot = 0;  // the slot to return to; 0 none, -1 not to be restored
  bool phoneWeaponSelected = false;

  // The camera as the shell sees it: the hand and the pose follow it, the HUD shows its flash
  // and frozen snapshot, losing focus switches it off to resume later. The camera app keeps
  // the rest (g_camera).
  bool cameraOn = false;
  bool selfie = false;
  int32_t cameraState = 0;  // 0 live, 1 shutter pressed; at 2 and 3 the frozen snapshot shows
  uint64_t captureEndTick = 0;
  bool cameraResume = false;  // switched off because the phone lost focus

  // The alarm or timer rings: the router shows the ringing view (the clock app keeps what).
  bool ringing = false;

  // Shell, continued.
  bool centreCursor = false;       // centre the cursor once the phone is fully up
  games::Game* overlay = nullptr;  // the running mini-game, owned here
  const games::GameEntry* overlayEntry = nullptr;  // the game table's row it was made from
  uint64_t overlayLastTick = 0;

  // Home editing (the home screen).
  bool homeEdit = false;
  std::string draggedApp;
  std::string pressedApp;
  uint64_t pressedAppTick = 0;

  // Keyboard target: cleared every HUD frame before the screen is drawn.
  KeyboardTarget keyboardTarget;
  bool enterPressed = false;
  bool arrowPressed = false;  // Up or Down this frame

  // HUD and power.
  float frameDelta = 0.0f;  // seconds since the previous HUD draw, at most 0.1
  bool screenOff = false;   // the display is dark while the phone is powered
  uint64_t screenOffTick = 0;
  uint64_t wakeTick = 0;  // the display last opened or woken (fade-in)
  uint64_t powerPressTick = 0;
  bool powerHandled = false;
  bool powerSliderShown = false;
  float powerSliderPos = 0.0f;
  bool powerSliderDragging = false;
  uint64_t ringerTick = 0;
  int32_t ringerKind = 0;  // 0 volume, 1 ring, 2 silent
  uint64_t vibrateUntil = 0;
  float lightR = 1.0f;
  float lightG = 1.0f;
  float lightB = 1.0f;
  float iconOrigin[2] = {160.0f, 240.0f};  // where a grow-from-icon transition starts, canvas points
  uint64_t unlockTick = 0;
  uint64_t powerToggleTick = 0;
  uint64_t bootTick = 0;
  float handOffset[3] = {};  // drawn when the phone is opened
  std::map<ScreenId, float> scrollVelocity;

  // Frames and activity: the frame update counts, the HUD draw reports back.
  uint32_t lastDrawnFrame = 0;   // frameCounter at the last HUD draw
  uint32_t graceUntilFrame = 0;  // before the first draw after opening, drawn until this frame
  bool drawnSinceOpen = false;
  uint32_t frameCounter = 0;
  uint64_t lastActivityTick = 0;  // pointer, wheel or key (auto-lock)
  float dim = 0.0f;               // auto-lock dimming 0..1
  float lastCursorX = 0.0f;
  float lastCursorY = 0.0f;
};

extern PhoneState g_phone;

// The record back to its defaults, as at load; a running mini-game is deleted.
void ResetPhone();
