// Everything the player can set in "ostrelle-phone.ini", beside the game executable: the
// phone key and placement, the handset, the theme colours, the feature switches, the
// calendar, stocks, radio, home screen, contacts, tones, special numbers, camera, photos,
// CJ's animations and the browser's home page.
//
// One record for the whole run: built with the defaults below, replaced once by
// PhoneSettings::Load on the start-up thread before any hook exists, read-only afterwards
// through PhoneSettings::Get.
//
// Index
//   [SECTION] Element records
//   [SECTION] The record
//   [SECTION] Loading and the default file
//
// The apps' fixed tables (KnownAppNames, BuiltInIcons, AppInsertionTable) are in
// data/AppTables.h.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "data/AppTables.h"  // KnownAppNames, BuiltInIcons, AppInsertionTable
#include "data/PhoneStore.h"  // Contact
#include "data/SettingKeys.h"  // SettingsVector, the key table

// [SECTION] Element records
struct AppEntry {
  std::string name;   // one of KnownAppNames, in its canonical form
  std::string label;  // the text under the icon
  std::string icon;   // a phone texture, "hud:" and a texture of models\hud.txd, or a .png under the game folder
};

struct StockEntry {
  std::string ticker;  // the ini key as written
  std::string name;
  float price = 0.0f;  // above 0
  float drift = 0.0f;  // 0 to 1
};

struct ToneEntry {
  std::string name;   // shown in the tone picker
  std::string sound;  // a game sound number or a .wav path
};

struct AnimationSetting {
  std::string animation;
  std::string file;  // the .ifp name without extension; "ped" when the file leaves it empty
  bool loop = false;  // loops, else holds its last frame
};

// The browser's own home site in the page pack; also [Internet] Home's default.
inline constexpr const char* kBuiltInHomeSite = "www.ostrelle.sa";

// [SECTION] The record
// Field by field the keys of the file; the comments give the range the reader keeps to.
struct PhoneSettings {
  // [Phone]
  int32_t key = 80;            // a Windows virtual-key code, 0 for none (80 is P)
  float height = 0.78f;        // share of the screen height, 0.4 to 0.95
  bool rightSide = true;       // Side
  std::string model = "ostrelle-phone-model.dff";
  std::string modelTextures = "ostrelle-phone-model.txd";
  // [Model]
  float shine = 1.0f;          // 0 to 1
  bool reflections = true;
  SettingsVector handTurn{180.0f, 0.0f, 0.0f};  // degrees about x, y, z
  SettingsVector handOffset{0.04f, 0.05f, 0.0f};  // metres along x, y, z
  bool handFlip = true;
  // [Phone]
  bool model3D = true;
  float screenEffect = 0.5f;   // 0 to 1
  std::string weaponIcon = "Auto";  // a picture name once read
  // [Look]: 32-bit AARRGGBB
  uint32_t accent = 0xFFACCBF1;
  uint32_t accentBar = 0x5AACCBF1;
  uint32_t text = 0xFFFFFFFF;
  uint32_t grey = 0xFFB4B4B4;
  uint32_t dimGrey = 0xFF8A8A8A;
  uint32_t panel = 0xAA000000;
  uint32_t panelDark = 0xDC000000;
  uint32_t separator = 0x30FFFFFF;
  uint32_t band = 0xFF4F86C6;
  uint32_t bandTop = 0xFF7AA9DE;
  uint32_t green = 0xFF36682C;
  uint32_t red = 0xFFB4191D;
  uint32_t ink = 0xFF000000;
  float inkWidth = 1.0f;       // 0 to 4
  // [Features]
  bool rain = true;
  bool cracks = true;
  bool startup = true;
  bool outline = true;
  bool motion = true;
  bool vibrate = true;
  bool menuCursor = true;
  bool arrangeIcons = true;
  bool glassShine = true;
  bool subtitles = false;
  bool scratches = true;
  bool maps = true;
  bool blood = true;
  bool slowPages = true;
  bool signal = true;
  float rainAmount = 1.0f;     // 0 to 4
  int32_t crackTaps = 10;      // 2 to 50
  float crackSeconds = 60.0f;  // 5 to 3600
  float startupSeconds = 14.0f;  // 1 to 120
  float scratchAmount = 1.0f;  // 0 to 3
  bool scratchLookStrong = true;  // ScratchLook: Strong, else Subtle
  float bloodSeconds = 60.0f;  // 5 to 3600
  // [Calendar]
  int32_t calendarYear = 2007;  // 1 to 9999
  // [Stocks]
  std::vector<StockEntry> stocks;
  float stocksOpen = 9.5f;     // hour of the game's day, 0 to 23
  float stocksClose = 16.0f;   // Open + 0.5 to 24
  // [Radio]
  std::vector<int32_t> radioStations;  // the game's station numbers, each 1 to 12
  // [Apps]
  std::vector<AppEntry> apps;  // Order: the home screen in order
  std::vector<AppEntry> dock;  // at most 4
  // [Contacts]
  std::vector<Contact> contacts;
  // [Ringtones], [TextTones]
  std::vector<ToneEntry> ringtones;
  std::vector<ToneEntry> textTones;
  // [Sounds]: tone texts
  std::string ringbackSound;
  std::string keySound;
  std::string sentSound;
  // [Services]: dial numbers
  std::string emergencyNumber = "911";
  std::string nonEmergencyNumber = "311";
  std::string hotlineNumber = "726";
  std::string hotelNumber = "666";
  std::string saveNumber = "100";
  std::string trainerCode = "*#31590#";
  std::string pizzaNumber = "5557492";
  std::string burgerNumber = "5552874";
  std::string chickenNumber = "5552582";
  // [Camera]
  float cameraSensitivity = 1.0f;  // 0.1 to 5
  // [Photos]
  bool photoFlash = false;
  bool photoPortrait = true;   // Shape: Portrait, else Screen
  // [LiveView]
  bool liveView = true;
  // [Animations]
  AnimationSetting useAnimation{"betslp_loop", "otb", true};
  AnimationSetting cameraAnimation{"picstnd_in", "camera", false};
  AnimationSetting selfieAnimation{"ARRESTgun", "ped", false};
  SettingsVector cameraLens{0.05f, 0.60f, 0.65f};  // metres right, forward, up from CJ's middle; each -1.5 to 1.5
  SettingsVector selfieLens{0.20f, 1.10f, 0.66f};
  // [Internet]
  std::string internetHome = kBuiltInHomeSite;

  // [SECTION] Loading and the default file
  // The file's name beside the game executable.
  static constexpr const char* kFileName = "ostrelle-phone.ini";

  // The one record: the defaults until Load has run.
  static const PhoneSettings& Get();

  // Reads folder + "ostrelle-phone.ini" into a fresh record and publishes it: first makes
  // sure the file holds every section (WriteDefaultFile), then reads every key, migrates an
  // older [Apps] Order, adds the phone's own contacts and tone files, and logs one closing
  // line. Runs once, on the start-up thread, before anything reads the record.
  static void Load(const std::string& folder);
  // Back to the defaults, as at load.
  static void Reset();

  // Changes of its own a start makes to the file once it holds every section (Load's [Apps]
  // migration), given the file as completed.
  using FurtherChanges = std::vector<Ini::Setting> (*)(const Ini::File& completed);
  // Writes the whole commented file when it is missing; otherwise adds sections that are
  // missing (appended whole) or empty (their keys written into them) and the [Features]
  // keys that later versions introduced. A value the player wrote is never changed. The file
  // is read once and, when anything is added, written once, with further's changes (when
  // given) in the same write; one log line says what was added. The file as it stands
  // afterwards (as it was read when it could not be written).
  static Ini::File WriteDefaultFile(const std::string& path, FurtherChanges further = nullptr);

  // The keys read by a rule of data/SettingKeys.h, in the order they are read, each with the
  // text a missing key reads as. The lists ([Stocks] companies, [Radio], [Apps], [Icons],
  // [Labels], [Contacts], the tones), the animations and the weapon icon have rules of their
  // own in PhoneSettings::Load.
  static SettingKeys::Table<PhoneSettings> Keys();
};
