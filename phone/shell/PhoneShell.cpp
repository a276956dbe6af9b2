// Index
//   [SECTION] Screens and transitions
//   [SECTION] Power, silent and volume
//   [SECTION] Keys
//   [SECTION] Subtitles
//   [SECTION] Store values
#include "phone/shell/PhoneShell.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "data/PhoneStore.h"
#include "data/TonePlayer.h"
#include "data/ToneSynth.h"
#include "games/Game.h"
#include "host/GameActions.h"
#include "host/InputCapture.h"
#include "host/Log.h"
#include "host/Platform.h"
#include "phone/kit/PhoneCanvas.h"
#include "phone/kit/PhoneDraw.h"
#include "phone/shell/HomeScreen.h"
#include "phone/shell/PhoneApps.h"
#include "phone/shell/PhoneFrame.h"
#include "phone/shell/ShellGlobals.h"

namespace PhoneShell {
namespace {

constexpr float kRaisedEnough = 0.9f;        // a phone still rising changes screens without animating
constexpr float kScreenCentre[2] = {160.0f, 240.0f};
constexpr uint64_t kVibrateMs = 450;
constexpr int32_t kMaxVolume = 10;
constexpr int32_t kDefaultAutoLock = 2;
constexpr int32_t kMaxAutoLock = 60;

// The keys the queue holds as virtual-key codes (typed characters come as characters).
constexpr uint32_t kVkBack = 0x08;
constexpr uint32_t kVkReturn = 0x0D;
constexpr uint32_t kVkEscape = 0x1B;
constexpr uint32_t kVkUp = 0x26;
constexpr uint32_t kVkDown = 0x28;

uint64_t Now() { return Platform::TickCount64(); }

}  // namespace

// [SECTION] Screens and transitions

void GoToScreen(ScreenId screen) {
  // While set, this leaves the current screen, its scroll and the focused field untouched.
  if (Shell().pictureOnly) return;
  PhoneState& p = g_phone;
  // A camera waiting to resume is forgotten as soon as the phone goes to another screen.
  if (screen != ScreenId::Camera) p.cameraResume = false;
  const ScreenId from = p.screen;
  p.screen = screen;
  // The screen being left was saved in from above, because p.screen already holds the new one
  // here.
  StartTransition(from, screen);
  // Just the entered screen's scroll is zeroed; the one being left keeps its values until it is
  // opened again.
  p.scrollOffset[screen] = 0.0f;
  p.scrollLimit[screen] = 0.0f;
  p.scrollVelocity[screen] = 0.0f;
  // The target holds a pointer into the old screen's text, so dropping it keeps PumpKeys from
  // typing into a field that is no longer shown.
  p.keyboardTarget = KeyboardTarget{};
  p.listEditMode = false;
}

namespace {

bool IsPhoneTab(ScreenId s) { return s == ScreenId::Keypad || s == ScreenId::Recents || s == ScreenId::Contacts; }
// A range test, so it relies on the clock's screens standing together in ScreenId, from WorldClock
// to Timer.
bool IsClockTab(ScreenId s) { return s >= ScreenId::WorldClock && s <= ScreenId::Timer; }

}  // namespace

void StartTransition(ScreenId from, ScreenId to) {
  PhoneState& p = g_phone;
  // Returning here leaves the icon origin as it was, along with a transition already running.
  if (from == to || !p.out || p.raise < kRaisedEnough || !PhoneSettings::Get().motion) return;
  int32_t kind = kNoTransition;
  float originX = p.iconOrigin[0], originY = p.iconOrigin[1];
  // Leaving the lock screen is tested first, so unlocking straight into the camera plays the
  // unlock and not the grow.
  if (IsLockScreen(from)) {
    kind = to != ScreenId::Lock ? kUnlock : kNoTransition;
  } else if (IsLockScreen(to)) {
    kind = kNoTransition;
  } else if (to == ScreenId::Camera) {
    kind = kGrowFromIcon;
    // The stored icon origin belongs to a tap on the home screen; from elsewhere the camera grows
    // out of the screen's centre.
    if (from != ScreenId::Home) originX = kScreenCentre[0], originY = kScreenCentre[1];
  } else if (to == ScreenId::Home) {
    kind = kShrinkToHome;
  } else if (from == ScreenId::Home) {
    kind = kGrowFromIcon;
  } else if ((IsPhoneTab(from) && IsPhoneTab(to)) || (IsClockTab(from) && IsClockTab(to))) {
    kind = kNoTransition;
  } else {
    // ContactEditor (3) to ContactCard (2) slides back, and the way in slides forward. Two screens
    // of equal class also slide forward.
    kind = TransitionClass(to) < TransitionClass(from) ? kSlideBack : kSlideForward;
  }
  if (kind == kNoTransition) return;
  const uint64_t now = Now();
  // The record is replaced whole, so a running transition gives way to this one with a fresh start
  // time.
  Shell().transition = ScreenTransition{kind, from, now, originX, originY};
  if (kind == kUnlock) p.unlockTick = now;
  // The origin serves one transition. Back at the centre, a later grow that sets no icon position
  // does not start from an old icon.
  p.iconOrigin[0] = kScreenCentre[0];
  p.iconOrigin[1] = kScreenCentre[1];
}

int32_t TransitionClass(ScreenId screen) {
  switch (screen) {
    case ScreenId::LockAlt:
    case ScreenId::Lock:
      return -1;
    case ScreenId::Home:
      return 0;
    case ScreenId::ContactCard:
    case ScreenId::Conversation:
    case ScreenId::NewMessage:
    case ScreenId::SetWallpaper:
    case ScreenId::CameraRoll:
    case ScreenId::BrowserSites:
    case ScreenId::NoteEditor:
    case ScreenId::CalendarEvent:
    case ScreenId::About:
    case ScreenId::Sounds:
    case ScreenId::SaveGame:
      return 2;
    case ScreenId::ContactEditor:
    case ScreenId::PhotoViewer:
      return 3;
    case ScreenId::ContactPicture:
      return 4;
    // Screens not named above count as the first level below Home, so a new deeper screen needs a
    // case of its own to slide the right way.
    default:
      return 1;
  }
}

// Asking is what ends a transition: one started at tick 1000 still runs at 1329, and the first
// call at 1330 or later clears its kind.
bool TransitionRunning() {
  ScreenTransition& t = Shell().transition;
  if (t.kind == kNoTransition) return false;
  const uint64_t now = Now();
  // A start in the future (a clock that went back) counts as just started.
  if (now >= t.start && now - t.start >= kTransitionMs) {
    t.kind = kNoTransition;
    return false;
  }
  return true;
}

uint64_t BootLengthMs() {
  const PhoneSettings& settings = PhoneSettings::Get();
  if (!settings.startup) return 0;
  // The product is cut to whole milliseconds: 2.5 seconds gives 2500.
  return static_cast<uint64_t>(settings.startupSeconds * 1000.0f);
}

void EndGame() {
  games::Game* game = g_phone.overlay;
  // Both pointers are cleared before the delete, so code reached from the game's destructor finds
  // no running game. With none running, deleting null does nothing.
  g_phone.overlay = nullptr;
  g_phone.overlayEntry = nullptr;
  delete game;
}

bool IsBooting() {
  const uint64_t boot = g_phone.bootTick;
  if (!PhoneStore::Get().power || !boot) return false;
  const uint64_t now = Now();
  // The first test covers a clock that went back, where the unsigned difference would wrap to a
  // huge value and end the boot at once. A length of 0 makes the second test false straight away.
  return now < boot || now - boot < BootLengthMs();
}

// [SECTION] Power, silent and volume

void Lock() {
  PhoneState& p = g_phone;
  PhoneStore& store = PhoneStore::Get();
  if (!store.power) return;
  // This comes before the call test, so the slider goes even when a call keeps the phone from
  // locking.
  p.powerSliderShown = false;
  if (p.inCall || p.screen == ScreenId::Lock) return;
  Apps().cameraTurnOff(false);
  EndGame();
  // Saved before the next line overwrites it; this is the screen unlocking goes back to.
  p.returnScreen = p.screen;
  // Set directly, not through GoToScreen, so nothing animates and the screen left behind keeps its
  // scroll and edit mode for the return.
  p.screen = ScreenId::Lock;
  p.lockSlide = 0.0f;
  PhoneCanvas::ResetPointer();
  if (StoreFlag("locksounds", true) && !store.silent) ToneSynth::Play(ToneSynth::kLock);
}

void TogglePower() {
  PhoneState& p = g_phone;
  PhoneStore& store = PhoneStore::Get();
  const uint64_t now = Now();
  // Flipped first: the branches below read the new state.
  store.power = !store.power;
  p.powerToggleTick = now;
  if (store.power) {
    // Unlocking after a power-on leads Home, not to the screen that was open before the phone went
    // off.
    p.returnScreen = ScreenId::Home;
    p.lockSlide = 0.0f;
    p.bootTick = now;
    p.screen = store.unlock ? ScreenId::Lock : ScreenId::Home;
  } else {
    // The branch for switching off leaves p.screen alone; the next power-on chooses it.
    if (p.inCall) Log::Print("phone: call to %s ended", p.callNumber.c_str());
    p.inCall = false;
    TonePlayer::Stop();
  }
  PhoneStore::Save(TextsChanged::No);
}

void ToggleSilent() {
  PhoneState& p = g_phone;
  PhoneStore& store = PhoneStore::Get();
  const uint64_t now = Now();
  store.silent = !store.silent;
  p.ringerKind = store.silent ? 2 : 1;
  p.ringerTick = now;
  // A deadline, not a length. Switching the sound back on does not shorten a vibration already
  // running.
  if (store.silent && PhoneSettings::Get().vibrate) p.vibrateUntil = now + kVibrateMs;
  PhoneStore::Save(TextsChanged::No);
}

void VolumeStep(int32_t delta) {
  PhoneState& p = g_phone;
  PhoneStore& store = PhoneStore::Get();
  // At 10 a step up stays at 10, yet the overlay still shows and the value is still saved.
  store.volume = std::clamp(store.volume + delta, 0, kMaxVolume);
  // The steps map to 0.0 to 1.0, so step 7 plays at 0.7. The cast keeps the division from being
  // done in integers.
  TonePlayer::SetVolume(static_cast<float>(store.volume) / kMaxVolume);
  p.ringerKind = 0;
  p.ringerTick = Now();
  if (!store.silent) ToneSynth::Play(ToneSynth::kTap);
  PhoneStore::Save(TextsChanged::No);
}

// [SECTION] Keys

namespace {

// A plus sign is not accepted, so a digits-only field cannot take an international prefix written
// that way.
bool Dialable(uint32_t c) { return (c >= '0' && c <= '9') || c == '*' || c == '#'; }

void KeyClick() {
  if (StoreFlag("keyclicks", true) && !PhoneStore::Get().silent) ToneSynth::Play(ToneSynth::kKeyClick);
}

// Escape goes to the first thing it can close; the phone itself is the last.
void Escape(PhoneState& p) {
  if (p.homeEdit) {
    HomeScreen::EndEdit();
  } else if (p.powerSliderShown) {
    p.powerSliderShown = false;
  } else if (p.overlay) {
    EndGame();
  } else {
    PhoneFrame::PutAway();
  }
}

}  // namespace

void PumpKeys() {
  PhoneState& p = g_phone;
  // Cleared on entry, so both flags last from one call to the next.
  p.enterPressed = false;
  p.arrowPressed = false;
  KeyEvent event;
  while (InputCapture::PopKeyEvent(event)) {
    p.lastActivityTick = Now();
    if (event.key == kVkEscape) {
      Escape(p);
      // Escape may have changed what has the focus, so keys typed after it are not handled against
      // the old state.
      return;
    }
    if (event.key == kVkReturn) {
      p.enterPressed = true;
    } else if (event.key == kVkUp || event.key == kVkDown) {
      p.arrowPressed = true;
    } else if (std::string* text = p.keyboardTarget.text) {
      const KeyboardTarget& target = p.keyboardTarget;
      if (event.key == kVkBack) {
        // On an empty text Backspace does nothing and makes no click.
        if (!text->empty()) {
          text->pop_back();
          KeyClick();
        }
      } else if (event.character != 0 && static_cast<int32_t>(text->size()) < target.maxLength &&
                 (!target.digitsOnly || Dialable(event.character))) {
        text->push_back(static_cast<char>(event.character));
        KeyClick();
      }
    }
  }
}

// [SECTION] Subtitles

namespace {

constexpr uint32_t kSubtitleMs = 4500;
constexpr size_t kSubtitleChars = 255;

// The game keeps a subtitle's text by pointer while it is up: each line gets a buffer of
// its own, so a line stays valid while up to seven later ones are shown.
constexpr size_t kSubtitleBuffers = 8;
char g_subtitles[kSubtitleBuffers][kSubtitleChars + 1];
size_t g_nextSubtitle = 0;

}  // namespace

void ShowSubtitle(const char* text) {
  // A subtitle that is not shown uses up no buffer.
  if (!PhoneSettings::Get().subtitles || !text) return;
  char* buffer = g_subtitles[g_nextSubtitle];
  g_nextSubtitle = (g_nextSubtitle + 1) % kSubtitleBuffers;
  // A "~" (a contact's name may hold one) would open a format code in the game's text.
  const std::string safe = PhoneDraw::SafeText(text);
  // Measured after the text is made safe, since that step may change its length. The buffer has
  // one byte more than this limit, for the terminator.
  const size_t length = std::min(safe.size(), kSubtitleChars);
  std::memcpy(buffer, safe.data(), length);
  buffer[length] = '\0';
  Host::ShowSubtitle(buffer, kSubtitleMs);
}

// [SECTION] Store values

const ToneEntry& ChosenTone(const std::vector<ToneEntry>& list, const char* key) {
  // Static because the function returns a reference, which must outlive the call.
  static const ToneEntry kNone{"None", ""};
  if (list.empty()) return kNone;
  const StoreValues& values = PhoneStore::Get().values;
  const auto stored = values.find(key);
  if (stored == values.end()) return list.front();
  const std::string_view name = stored->second == "Holtmere" ? std::string_view("Ostrelle") : stored->second;
  for (const ToneEntry& tone : list) {
    if (tone.name == name) return tone;
  }
  // A stored name that is not in the list, such as a tone since removed, ends here.
  return list.front();
}

bool StoreFlag(const char* key, bool fallback) {
  const StoreValues& values = PhoneStore::Get().values;
  const auto found = values.find(key);
  // A key that is present but holds "true" or "yes" reads as false; the fallback is for an absent
  // key.
  return found == values.end() ? fallback : found->second == "1";
}

int32_t StoreNumber(const char* key, int32_t fallback, int32_t lo, int32_t hi) {
  const StoreValues& values = PhoneStore::Get().values;
  const auto found = values.find(key);
  if (found == values.end()) return fallback;
  const long long number = std::strtoll(found->second.c_str(), nullptr, 10);
  // Clamped while still 64 bits wide: 4294967301 would narrow to 5, but here it becomes hi. The
  // fallback above is returned without clamping.
  return static_cast<int32_t>(std::clamp<long long>(number, lo, hi));
}

// A stored "90" gives 60, while "-3" and text without digits give 0.
int32_t AutoLockMinutes() { return StoreNumber("autolock", kDefaultAutoLock, 0, kMaxAutoLock); }

}  // namespace PhoneShell
