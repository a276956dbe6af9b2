// The Settings app: the phone's one screen of preferences, the tone picker it shares with the
// clock's alarm and timer, and the About screen. Neither keeps a choice of its own: every
// choice lives in the phone's store (its own fields or its values) and is saved the moment
// it changes; the picker's category and return screen are the phone state's. Game's main
// thread only.
//
// Index
//   [SECTION] Stored choices
//   [SECTION] Screens
//   [SECTION] About's content
#pragma once

#include <cstdint>

#include "phone/shell/PhoneState.h"

// The tone picker's category and where it returns.
struct TonePickerState {
  bool operator==(const TonePickerState&) const = default;
  int32_t toneCategory = 0;  // 0 ringtone, 1 text tone, 2 alarm tone
  ScreenId toneReturnScreen = ScreenId::Settings;
};
extern TonePickerState g_tonePicker;

namespace SettingsApp {

// Every value of the app back to its start, as at load.
void ResetState();

// [SECTION] Stored choices
// The store value under key becomes "1" (on) or "0", and the store is saved.
void SetStoreFlag(const char* key, bool on);
// The next auto-lock time after minutes along Never, 1, 2, 5, Never; any other time (a data
// file may hold 3 to 60) moves to 1.
int32_t NextAutoLock(int32_t minutes);

// [SECTION] Screens
// Opens the tone picker on category (0 ringtone, 1 text tone, 2 alarm tone); its Back
// returns to back.
void OpenTonePicker(int32_t category, ScreenId back);
// Screens 34, 36 and 35, drawn by the router.
void Screen();
void TonePicker();
void AboutScreen();

// [SECTION] About's content
// One tile of the About screen's list. An empty address leaves the tile without a link: it
// neither shows pressed nor opens anything.
struct BrandTile {
  const char* sprite;    // a "brand_" sprite of the phone's dictionary
  const char* title;
  const char* address;   // "" for none
  const char* subtitle;  // shown where a row's value goes
};
// The phone's own brand heads the screen and is never listed as a tile.
constexpr const char* kOwnBrand = "brand_ostrelle";
constexpr int32_t kBrandTiles = 5;
// Everything the About screen says beyond the phone's own name, number and version.
struct AboutContent {
  const char* supportLabel;    // the support row's label
  const char* supportValue;    // its value text
  const char* supportAddress;  // "" for none: the row then opens nothing
  const char* makerCredit;     // the paragraph above the support row
  const char* gameCredit;      // the paragraph above the tiles
  BrandTile tiles[kBrandTiles];
};
// What the screen shows: the phone's own content unless a test handed in its own.
const AboutContent& About();
// A test's content in place of the phone's; null puts the phone's back. It must outlive its use.
void SetAboutContent(const AboutContent* content);
// Logs "phone: opening" and the address, then asks the system to open it in the user's
// browser (what it answers is not ours to act on). Nothing for an empty address.
void OpenAddress(const char* address);

}  // namespace SettingsApp
