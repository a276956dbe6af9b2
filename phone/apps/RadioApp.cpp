// Index
//   [SECTION] Stations
//   [SECTION] Starting a station
//   [SECTION] The detours in the game's audio code
//   [SECTION] The screen
//   [SECTION] On foot
#include "phone/apps/RadioApp.h"

#include <cmath>
#include <string_view>

#include "data/PhoneSettings.h"
#include "data/PhoneStore.h"
#include "data/ToneSynth.h"
#include "host/GameActions.h"
#include "host/GameState.h"
#include "host/Log.h"
#include "host/Platform.h"
#include "phone/kit/Palette.h"
#include "phone/kit/PhoneCanvas.h"
#include "phone/kit/PhoneUi.h"
#include "phone/kit/SpriteSlots.h"
#include "phone/shell/PhoneFrame.h"
#include "phone/shell/PhoneState.h"
#include "phone/shell/ShellGlobals.h"

namespace RadioApp {

// [SECTION] Stations

const Station kStations[kStationCount] = {
    {1, "Playback FM", "Classic Hip-Hop", "radio_playback", 0xFF3A6FD8},
    {2, "K-Rose", "Country", "radio_KROSE", 0xFFD84A7A},
    {3, "K-DST", "Classic Rock", "radio_KDST", 0xFFC8A030},
    {4, "Bounce FM", "Funk", "radio_BOUNCE", 0xFFD8602A},
    {5, "SF-UR", "House", "radio_SFUR", 0xFF30A8C8},
    {6, "Radio Los Santos", "Gangsta Rap", "radio_RLS", 0xFF2E9A42},
    {7, "Radio X", "Alternative", "radio_RADIOX", 0xFF8A8A8A},
    {8, "CSR 103.9", "New Jack Swing", "radio_CSR", 0xFFB040C0},
    {9, "K-Jah West", "Reggae", "radio_KJAH", 0xFF3CA83C},
    {10, "Master Sounds 98.3", "Rare Groove", "radio_MASTERSOUNDS", 0xFFE0B040},
    {11, "WCTR", "Talk Radio", "radio_WCTR", 0xFF5070B0},
    {12, "User Track Player", "Your own music", "radio_TPLAYER", 0xFF606068},
};

const Station* FindStation(int32_t number) {
  for (const Station& station : kStations) {
    if (station.number == number) return &station;
  }
  return nullptr;
}

namespace {

using Palette::kWhite;
using Palette::kBlack;
constexpr uint8_t kCentre = 0, kLeft = 1;
constexpr float kListTop = 64.0f;
constexpr float kRowHeight = 58.0f;
constexpr float kBarTop = 420.0f;  // the now-playing bar, when something plays
constexpr uint32_t kCurrentRow = 0x604F86C6;
// The ambience manager asks every frame; one line in this long is enough to see it happen.
constexpr uint64_t kAmbienceLogEveryMs = 10000;

// The slot of the game's front-end dictionary with the station logos: not looked for yet,
// then the slot or a negative value when it would not load.
constexpr int32_t kSlotNotLoaded = -2;
int32_t g_logoSlot = kSlotNotLoaded;
uint64_t g_ambienceLogTick[3] = {};

TextStyle Style(float size, uint32_t colour, uint8_t align, uint16_t edge) {
  return TextStyle{.size = size, .colour = colour, .align = align, .edge = edge};
}

bool OnFoot() {
  PlayerVehicleInfo vehicle;
  return !Host::PlayerVehicle(vehicle);
}

bool PhoneRadioOnFoot() { return g_radio.radioStation != 0 && OnFoot(); }

void Click() {
  if (!PhoneStore::Get().silent) ToneSynth::Play(0);
}

}  // namespace

// [SECTION] Starting a station

void StartStation(int32_t station) {
  if (!OnFoot()) {
    Host::RetuneRadio(station);
    g_radio.radioStation = 0;
    return;
  }
  if (g_radio.radioStation != 0) {
    Host::StopRadio();
    g_radio.radioStation = 0;
  }
  Host::StartRadio(station);
  g_radio.radioStation = station;
  g_radio.radioStartTick = Platform::TickCount64();
  Log::Print("phone: radio station %d started", static_cast<int>(station));
}

// [SECTION] The detours in the game's audio code
// The game lets its radio play only in a vehicle: on foot its pause check answers no and the
// ambience manager stops the radio. While the phone plays a station on foot both are
// answered here; otherwise the game's own code runs as if nothing sat between.

bool OSTRELLE_THISCALL PauseCheckHook(HostAddr self) {
  if (PhoneRadioOnFoot()) return true;
  const HostAddr previous = Shell().radioPauseSite.previous.load(std::memory_order_acquire);
  return previous && HostCall::Thiscall<bool>(previous, self);
}

}  // namespace RadioApp

template <int Site>
uint32_t OSTRELLE_THISCALL AmbienceStopDetour(HostAddr self, uint32_t a, uint32_t b) {
  if (RadioApp::PhoneRadioOnFoot()) {
    // The stop is swallowed: the sites ignore what the call leaves, and 0 says nothing was done.
    uint64_t& logged = RadioApp::g_ambienceLogTick[Site];
    const uint64_t now = Platform::TickCount64();
    if (logged == 0 || now - logged > RadioApp::kAmbienceLogEveryMs) {
      Log::Print("phone: the ambience manager asked to stop the phone's radio - left playing");
      logged = now;
    }
    return 0;
  }
  const HostAddr previous = Shell().ambienceStopSites[Site].previous.load(std::memory_order_acquire);
  return previous ? HostCall::Thiscall<uint32_t>(previous, self, a, b) : 0;
}

template uint32_t OSTRELLE_THISCALL AmbienceStopDetour<0>(HostAddr, uint32_t, uint32_t);
template uint32_t OSTRELLE_THISCALL AmbienceStopDetour<1>(HostAddr, uint32_t, uint32_t);
template uint32_t OSTRELLE_THISCALL AmbienceStopDetour<2>(HostAddr, uint32_t, uint32_t);

namespace RadioApp {

// [SECTION] The screen

void Screen() {
  const ThemeColours& theme = Shell().theme;
  if (g_logoSlot == kSlotNotLoaded) {
    g_logoSlot = SpriteSlots::Load("ostrelle_phone_frontend1", GameFolder() + "models\\fronten1.txd");
  }
  const bool onFoot = OnFoot();
  int32_t current = g_radio.radioStation;
  if (!onFoot) current = Host::IsRadioOn() ? Host::RadioStation() : 0;

  PhoneUi::Wallpaper(0xFF6E6E6E);
  PhoneCanvas::FillRect(0, 0, 320, 480, 0x96000000);
  const float bottom = current != 0 ? kBarTop : 480.0f;
  const float top = PhoneUi::KineticScroll(kListTop, bottom);
  const std::vector<int32_t>& shown = PhoneSettings::Get().radioStations;
  const uint64_t now = Platform::TickCount64();
  int rows = 0;
  for (const Station& station : kStations) {
    bool listed = false;
    for (const int32_t number : shown) listed = listed || number == station.number;
    if (!listed) continue;
    const float y = top + kRowHeight * static_cast<float>(rows++);
    const CanvasRect hit{0, y, 320, kRowHeight};
    const bool isCurrent = station.number == current;
    if (isCurrent) {
      PhoneCanvas::FillRect(0, y, 320, kRowHeight, kCurrentRow);
    } else if (PhoneCanvas::IsPressed(hit)) {
      PhoneCanvas::FillRect(0, y, 320, kRowHeight, theme.accentBar);
    }
    if (g_logoSlot < 0 || !PhoneCanvas::SlotSprite(g_logoSlot, station.logo, 10, y + 5, 48, 48, kWhite)) {
      PhoneCanvas::Sprite("disc", 12, y + 7, 44, 44, station.disc);
      PhoneCanvas::Text(34, y + 18, std::string_view(station.name).substr(0, 2), Style(16, kWhite, kCentre, 1));
    }
    PhoneCanvas::Text(68, y + 9, station.name, Style(18, kWhite, kLeft, 1));
    PhoneCanvas::Text(68, y + 32, station.genre, Style(13, theme.accent, kLeft, 0));
    if (isCurrent) {
      const float phase = static_cast<float>(now % 100000) / 1000.0f;
      for (int i = 0; i < 4; ++i) {
        const float fi = static_cast<float>(i);
        const float h = (std::sin((fi * 1.7f + 5.0f) * phase + fi) * 0.5f + 0.5f) * 14.0f + 6.0f;
        PhoneCanvas::FillRect(276 + 7 * fi, y + 40 - h, 5, h, kWhite);
      }
    }
    if (PhoneCanvas::Clicked(hit) && !isCurrent) {
      StartStation(station.number);
      Click();
    }
    PhoneCanvas::FillRect(10, y + 57, 300, 1, theme.separator);
  }
  PhoneUi::ScrollArea(kListTop, bottom, kRowHeight * static_cast<float>(rows));

  if (current != 0) {
    PhoneCanvas::GradientRect(0, kBarTop, 320, 60, 0xFF2A2C33, 0xFF121317);
    PhoneCanvas::FillRect(0, kBarTop, 320, 2, kBlack);
    const Station* playing = FindStation(current);
    PhoneCanvas::Text(12, 430, playing ? playing->name : "Radio", Style(17, kWhite, kLeft, 1));
    PhoneCanvas::Text(12, 454, onFoot ? "Now playing" : "On the car's radio", Style(12, theme.dimGrey, kLeft, 0));
    if (onFoot && PhoneUi::PushButton(218, 432, 90, 36, theme.red, "Stop", 17) && g_radio.radioStation != 0) {
      Host::StopRadio();
      g_radio.radioStation = 0;
    }
  }
  PhoneCanvas::FlushText();
  PhoneUi::StatusBar();
  PhoneUi::NavBar("Radio", nullptr, nullptr);
}

// [SECTION] On foot

namespace {

// The phone radio on foot: how long its start is watched in the log, how often, and from
// when on a radio the game has stopped counts as stopped by the game.
constexpr uint64_t kRadioWatchMs = 6000;
constexpr uint64_t kRadioLogEveryMs = 500;
constexpr uint64_t kRadioStartMs = 5000;

uint64_t g_lastRadioLog = 0;

uint64_t Since(uint64_t now, uint64_t tick) { return tick < now ? now - tick : 0; }

bool PlayerInVehicle() {
  PlayerVehicleInfo vehicle;
  return Host::PlayerVehicle(vehicle);
}

}  // namespace

void FrameStep(uint64_t now) {
  PhoneState& p = g_phone;
  const bool powered = PhoneStore::Get().power;
  if (g_radio.radioStation != 0) {
    if (PlayerInVehicle()) {
      g_radio.radioStation = 0;  // the car's radio takes over
    } else if (!PhoneFrame::CanUse() || !powered) {
      Host::StopRadio();
      g_radio.radioStation = 0;
    } else if (p.inCall) {
      Host::StopRadio();
      g_radio.radioResume = g_radio.radioStation;
      g_radio.radioStation = 0;
      return;
    }
  }
  if (g_radio.radioResume != 0 && !p.inCall) {
    const int32_t station = g_radio.radioResume;
    g_radio.radioResume = 0;
    // A phone switched off during the call stays silent.
    if (PhoneFrame::CanUse() && !PlayerInVehicle() && powered) StartStation(station);
  }
  if (g_radio.radioStation == 0) return;
  const uint64_t elapsed = Since(now, g_radio.radioStartTick);
  if (elapsed < kRadioWatchMs && Since(now, g_lastRadioLog) >= kRadioLogEveryMs) {
    Log::Print("phone: radio %d after %llu ms: the game says %s, station %d", static_cast<int>(g_radio.radioStation),
               static_cast<unsigned long long>(elapsed), Host::IsRadioOn() ? "on" : "off",
               static_cast<int>(Host::RadioStation()));
    g_lastRadioLog = now;
  }
  if (elapsed > kRadioStartMs && !Host::IsRadioOn()) {
    Log::Print("phone: radio %d stopped by the game", static_cast<int>(g_radio.radioStation));
    g_radio.radioStation = 0;
  }
}

}  // namespace RadioApp

RadioState g_radio;

void RadioApp::ResetState() {
  g_radio = RadioState{};
  RadioApp::g_logoSlot = RadioApp::kSlotNotLoaded;
  for (uint64_t& tick : RadioApp::g_ambienceLogTick) tick = 0;
  RadioApp::g_lastRadioLog = 0;
}
