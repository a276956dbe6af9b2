#include "phone/shell/WidgetScreen.h"

#include <cstdio>
#include <string>

#include "data/GameClock.h"
#include "phone/kit/PhoneCanvas.h"
#include "phone/kit/PhoneUi.h"
#include "phone/shell/PhoneState.h"
#include "phone/shell/ShellGlobals.h"

namespace WidgetScreen {
namespace {

constexpr float kListTop = 64.0f;
constexpr float kListBottom = 431.0f;  // the tab bar's top
constexpr float kRowHeight = 44.0f;
constexpr int kSwitchRows = 3;
constexpr int kIconRows = 6;
constexpr int kPlainRows = kRows - kSwitchRows - kIconRows - 1;  // and the one choice

// What the screen remembers between frames. The note is the text field's: it must outlive
// the frame, since the keys typed into it arrive in the next one.
struct ScreenState {
  std::string note;
  bool noteFocused = false;
  bool sounds = true;
  int tab = 0;
  bool alert = false;
};

ScreenState g_screen;

bool Visible(float y, float height) { return y + height > kListTop && y < kListBottom; }

// The paragraph, the text field and the buttons; returns the y below them.
float Controls(float y, const ThemeColours& theme) {
  y += PhoneUi::Paragraph(y, "Every screen of the phone is built from these widgets. Drag the list or turn the wheel: "
                             "it throws, slows down and springs back at its ends.",
                          0xFFE0E0E0) +
       10;
  bool tapped = false;
  PhoneUi::TextField(20, y, 280, 36, g_screen.note, "Type a note", g_screen.noteFocused, 40, false, &tapped);
  if (tapped) g_screen.noteFocused = true;
  y += 48;
  if (PhoneUi::PushButton(20, y, 130, 40, theme.green, "Toast", 17)) {
    PhoneUi::ShowToast("A toast slides down over the status bar and leaves after a few seconds");
  }
  if (PhoneUi::PushButton(170, y, 130, 40, theme.red, "Alert", 17)) g_screen.alert = true;
  y += 52;
  if (PhoneUi::Button(20, y, 135, 52, 0xFF3A3A3E, "g_call", "Call", true)) PhoneUi::ShowToast("Calling nobody");
  PhoneUi::Button(165, y, 135, 52, 0xFF3A3A3E, "g_mute", "Mute", false);
  return y + 64;
}

// Icons from each source: the phone's sprites, the game's HUD dictionary, a picture file,
// and a name that has none (the placeholder); then the sweeping caption.
float Icons(float y) {
  const char* const names[4] = {"app_maps", "hud:radar_centre", "photos\\kestle.jpg", "app_missing"};
  for (int i = 0; i < 4; ++i) PhoneUi::Icon(names[i], 28 + 72.0f * static_cast<float>(i), y, 48, 0xFFFFFFFF);
  PhoneUi::FadingCaption(160, y + 58, "slide to unlock", 19, 0x00ACCBF1, 1.0f);
  return y + 92;
}

float Rows(float y) {
  const char* const switches[kSwitchRows][3] = {
      {"g_sounds", "Sounds", nullptr}, {"g_wallpaper", "Wallpaper", "Kestle"}, {"g_lock", "Auto-Lock", "2 Minutes"}};
  for (int i = 0; i < kSwitchRows; ++i, y += kRowHeight) {
    const char* value = i == 0 ? (g_screen.sounds ? "On" : "Off") : switches[i][2];
    if (Visible(y, kRowHeight) &&
        PhoneUi::SwitchRow(y, switches[i][0], switches[i][1], value, i == 0, i == kSwitchRows - 1) && i == 0) {
      g_screen.sounds = !g_screen.sounds;
    }
  }
  y += 12;
  const char* const apps[kIconRows][3] = {{"app_phone", "Phone", "3 missed"}, {"app_text", "Text", "12"},
                                          {"app_contacts", "Contacts", ""},   {"app_photos", "Photos", ""},
                                          {"app_maps", "Maps", "Kestle"},      {"app_clock", "Clock", "7:00 AM"}};
  for (int i = 0; i < kIconRows; ++i, y += kRowHeight) {
    if (Visible(y, kRowHeight) &&
        PhoneUi::IconRow(y, apps[i][0], apps[i][1], apps[i][2], i == 0, i == kIconRows - 1, true)) {
      PhoneUi::ShowToast(apps[i][1]);
    }
  }
  y += 8;
  if (Visible(y, 40) && PhoneUi::SelectRow(y, "Choose This")) PhoneUi::ShowToast("Chosen");
  y += 48;
  const char* const people[6] = {"Marta Ostrelle", "Dov Kestmoor",  "Harbourline Taxis",
                                 "Iris Holtmere",  "Linkplay Support With A Very Long Name", "Unknown"};
  for (int i = 0; i < kPlainRows; ++i, y += kRowHeight) {
    if (!Visible(y, kRowHeight)) continue;
    const ClockText when = GameClock::FormatTime({1, (i * 5) % 24, (i * 17) % 60});
    char title[64];
    std::snprintf(title, sizeof title, "%d. %s", i + 1, people[i % 6]);
    if (PhoneUi::TwoLineRow(y, kRowHeight, title, when.c_str(), i % 6 == 5 ? 0xFFE06060 : 0xFFFFFFFF)) {
      PhoneUi::ShowToast(people[i % 6]);
    }
  }
  return y;
}

void Bars() {
  static const PhoneUi::Tab kTabs[4] = {
      {"g_world", "World Clock"}, {"g_alarm", "Alarm"}, {"g_stopwatch", "Stopwatch"}, {"g_timer", "Timer"}};
  PhoneCanvas::FlushText();
  PhoneUi::StatusBar();
  const int nav = PhoneUi::NavBar("Widgets", "Back", "Edit");
  if (nav < 0) PhoneUi::ShowToast("Nothing is behind this screen yet");
  if (nav > 0) PhoneUi::ShowToast("Nothing to edit");
  const int tab = PhoneUi::TabBar(kTabs, 4, g_screen.tab);
  if (tab >= 0) g_screen.tab = tab;
}

}  // namespace

void Draw() {
  // Until the router shows app screens the sample stands in for one: it takes the Settings
  // screen's number, so the status bar shows the clock and the list keeps its own scroll.
  g_phone.screen = ScreenId::Settings;
  const ThemeColours& theme = Shell().theme;
  PhoneUi::DimScreen();
  // Under the alert the list is left out: it would take the clicks meant for the alert.
  if (!g_screen.alert) {
    const float top = PhoneUi::KineticScroll(kListTop, kListBottom);
    float y = Controls(top + 10, theme);
    y = Icons(y);
    y = Rows(y);
    PhoneUi::ScrollArea(kListTop, kListBottom, y + 10 - top);
  }
  Bars();
  if (g_screen.alert) {
    const float y = PhoneUi::AlertBox("Delete Photo", "The picture goes to the Windows Recycle Bin.");
    if (PhoneUi::PushButton(40, y, 112, 42, 0xFF3A3A3E, "Cancel", 18)) g_screen.alert = false;
    if (PhoneUi::PushButton(168, y, 112, 42, theme.red, "Delete", 18)) {
      g_screen.alert = false;
      PhoneUi::ShowToast("Deleted");
    }
    PhoneCanvas::FlushText();
    PhoneUi::StatusBar();
  }
  PhoneCanvas::FlushText();
  PhoneUi::DrawToast();
}

}  // namespace WidgetScreen
