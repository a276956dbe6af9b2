// Index
//   [SECTION] Stored choices
//   [SECTION] The Settings screen
//   [SECTION] The tone picker
//   [SECTION] About's content
//   [SECTION] The About screen
#include "phone/apps/SettingsApp.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "data/PhoneSettings.h"
#include "data/PhoneStore.h"
#include "data/TonePlayer.h"
#include "data/ToneSynth.h"
#include "host/Log.h"
#include "host/Platform.h"
#include "host/Version.h"
#include "phone/apps/PhotosApp.h"
#include "phone/kit/Palette.h"
#include "phone/kit/PhoneCanvas.h"
#include "phone/kit/PhoneUi.h"
#include "phone/shell/PhoneShell.h"
#include "phone/shell/ShellGlobals.h"

namespace SettingsApp {
namespace {

using Palette::kWhite;
using Palette::kBlack;
constexpr uint8_t kCentre = 0, kLeft = 1;
// The band the rows scroll in on all three screens here, 416 units high. The status bar and
// navigation bar are drawn after the rows, so they lie over whatever has scrolled.
constexpr float kListTop = 64.0f;
constexpr float kListBottom = 480.0f;
constexpr float kRowHeight = 44.0f;
// The same ceiling the Volume row spells out as "/ 10". At 9 a click asks for a step of 1; at 10
// it asks for -10, which brings the volume round to 0, shown as Off.
constexpr int32_t kMaxVolume = 10;

const ThemeColours& Theme() { return Shell().theme; }

const char* OnOff(bool on) { return on ? "On" : "Off"; }

}  // namespace

// [SECTION] Stored choices

void SetStoreFlag(const char* key, bool on) {
  // A flag is kept as text of one character, and a key the store does not hold yet is added by the
  // assignment. Saving at once means no caller has to remember it.
  PhoneStore::Get().values[key] = std::string(1, on ? '1' : '0');
  PhoneStore::Save(TextsChanged::No);
}

int32_t NextAutoLock(int32_t minutes) {
  switch (minutes) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 5;
    case 5: return 0;
    // A stored 3 goes to 1 and then round by 2, 5 and 0, so clicking cannot bring an unlisted time
    // back once it has been left.
    default: return 1;
  }
}

// [SECTION] The Settings screen

namespace {

// Names a row for Value and Act, which both switch on it. A new row needs an entry in kRows and a
// case in each; without the cases it shows no value and ignores its click.
enum class Row { Wallpaper, Ringtone, TextTone, AlarmTone, LockSounds, KeyClicks, Silent, Volume, AutoBright,
                 AutoLock, SlideToUnlock, About };

// One line of the table Screen walks from top to bottom. y is an offset that scrolling does not
// touch: Screen adds the scrolled start to it each frame.
struct RowSpec {
  Row row;
  float y;  // below the first row
  const char* label;
  const char* icon;
  // The ends of a group, handed to SwitchRow. A row that stands alone, such as Wallpaper, is both.
  bool first, last;
};

// Groups stand 14 points apart.
constexpr RowSpec kRows[] = {
    {Row::Wallpaper, 0, "Wallpaper", "g_wallpaper", true, true},
    {Row::Ringtone, 58, "Ringtone", "g_sounds", true, false},
    {Row::TextTone, 102, "Text Tone", "g_sounds", false, false},
    {Row::AlarmTone, 146, "Alarm Tone", "g_sounds", false, false},
    {Row::LockSounds, 190, "Lock Sounds", "g_lock", false, false},
    {Row::KeyClicks, 234, "Keyboard Clicks", "g_keypad", false, true},
    {Row::Silent, 292, "Silent", "g_alarm", true, false},
    {Row::Volume, 336, "Volume", "g_speaker", false, true},
    {Row::AutoBright, 394, "Auto-Brightness", "g_world", true, true},
    {Row::AutoLock, 452, "Auto-Lock", "g_timer", true, false},
    {Row::SlideToUnlock, 496, "Slide to Unlock", "g_lock", false, true},
    {Row::About, 554, "About", "g_about", true, true},
};

// The last row ends at 554 + 44 = 598 and the footer starts 20 below it. A row added to the table
// moves this and kContentHeight by 44, or by 58 when it opens a new group.
constexpr float kFooterY = 618;
constexpr float kContentHeight = 682;  // the first row to 50 below the footer's first line, and 14

// The row's value text as it stands before this frame's click; numbers go into buffer.
const char* Value(Row row, char* buffer, size_t size) {
  // The text returned may lie in buffer or in the store and settings, so it is good only for
  // immediate use. Screen draws it before Act can change anything.
  const PhoneStore& store = PhoneStore::Get();
  const PhoneSettings& settings = PhoneSettings::Get();
  switch (row) {
    case Row::Wallpaper: return PhotosApp::WallpaperTitle(store.wallpaper);
    case Row::Ringtone: return PhoneShell::ChosenTone(settings.ringtones, "ringtone").name.c_str();
    case Row::TextTone: return PhoneShell::ChosenTone(settings.textTones, "texttone").name.c_str();
    // Alarm tones are picked from the ringtones and differ from them only by their key; TonePicker
    // makes the same choice of list.
    case Row::AlarmTone: return PhoneShell::ChosenTone(settings.ringtones, "alarmtone").name.c_str();
    // The second argument has to be the same here and in Act. If they differed, a flag not stored
    // yet could show one state and be flipped from the other.
    case Row::LockSounds: return OnOff(PhoneShell::StoreFlag("locksounds", true));
    case Row::KeyClicks: return OnOff(PhoneShell::StoreFlag("keyclicks", true));
    case Row::Silent: return OnOff(store.silent);
    case Row::Volume:
      if (store.volume <= 0) return "Off";
      std::snprintf(buffer, size, "%d / 10", static_cast<int>(store.volume));
      return buffer;
    case Row::AutoBright: return OnOff(PhoneShell::StoreFlag("autobright", true));
    case Row::AutoLock: {
      // 0 stands for no auto-lock, the same 0 that NextAutoLock steps to after 5.
      const int32_t minutes = PhoneShell::AutoLockMinutes();
      if (minutes == 0) return "Never";
      std::snprintf(buffer, size, "%d %s", static_cast<int>(minutes), minutes == 1 ? "Minute" : "Minutes");
      return buffer;
    }
    case Row::SlideToUnlock: return OnOff(store.unlock);
    case Row::About: return "";
  }
  // Reached only by a value outside the enumeration, since each named row returns above.
  return "";
}

// What a click on the row does; true when it left the screen.
bool Act(Row row) {
  PhoneStore& store = PhoneStore::Get();
  switch (row) {
    case Row::Wallpaper: PhoneShell::GoToScreen(ScreenId::Albums); return true;
    case Row::Ringtone: OpenTonePicker(0, ScreenId::Settings); return true;
    case Row::TextTone: OpenTonePicker(1, ScreenId::Settings); return true;
    case Row::AlarmTone: OpenTonePicker(2, ScreenId::Settings); return true;
    // Flips the state as read now and stays on the screen. The row was drawn with the old value
    // already, so the new one shows from the next frame.
    case Row::LockSounds: SetStoreFlag("locksounds", !PhoneShell::StoreFlag("locksounds", true)); return false;
    case Row::KeyClicks: {
      // Worked out once, before storing: reading the flag again after SetStoreFlag would give the
      // new state and turn the test below around.
      const bool on = !PhoneShell::StoreFlag("keyclicks", true);
      SetStoreFlag("keyclicks", on);
      // The click the player just turned on, as a sample of it.
      if (on && !store.silent) ToneSynth::Play(ToneSynth::kKeyClick);
      return false;
    }
    case Row::Silent: PhoneShell::ToggleSilent(); return false;
    // Up to the top, then round to Off: the step down shows the volume overlay and clicks
    // like any other step.
    case Row::Volume: PhoneShell::VolumeStep(store.volume >= kMaxVolume ? -kMaxVolume : 1); return false;
    case Row::AutoBright: SetStoreFlag("autobright", !PhoneShell::StoreFlag("autobright", true)); return false;
    case Row::AutoLock: {
      // Room for the longest 32-bit number, "-2147483648", which is 11 characters and the
      // terminator.
      char text[12];
      std::snprintf(text, sizeof text, "%d", static_cast<int>(NextAutoLock(PhoneShell::AutoLockMinutes())));
      store.values["autolock"] = std::string(text);
      PhoneStore::Save(TextsChanged::No);
      return false;
    }
    case Row::SlideToUnlock:
      // This choice is a field of the store and not an entry in its values, so SetStoreFlag cannot
      // serve and the save is made here.
      store.unlock = !store.unlock;
      PhoneStore::Save(TextsChanged::No);
      return false;
    case Row::About: PhoneShell::GoToScreen(ScreenId::About); return true;
  }
  return false;
}

}  // namespace

void OpenTonePicker(int32_t category, ScreenId back) {
  // Category and return screen are set before the change of screen, so the picker's first frame
  // already has the right list, title and Back label.
  g_tonePicker.toneCategory = category;
  g_tonePicker.toneReturnScreen = back;
  PhoneShell::GoToScreen(ScreenId::Sounds);
}

void Screen() {
  PhoneUi::DimScreen();
  // Where the first row stands this frame: the scrolled start of the content and a margin of 14.
  const float y0 = PhoneUi::KineticScroll(kListTop, kListBottom) + 14;
  for (const RowSpec& spec : kRows) {
    // Value may return a pointer into this buffer, so it has to live until SwitchRow has drawn the
    // row.
    char buffer[24];
    const char* value = Value(spec.row, buffer, sizeof buffer);
    // SwitchRow draws the row and reports its click; Act runs only after a click. The rows below
    // still get drawn when Act answers false.
    if (PhoneUi::SwitchRow(y0 + spec.y, spec.icon, spec.label, value, spec.first, spec.last) && Act(spec.row)) {
      // Gone to another screen: nothing more of this one this frame.
      PhoneCanvas::ClearClip();
      // Returning here skips ScrollArea, the text flush and both bars, which is why the clipping
      // is lifted by hand first.
      return;
    }
  }
  const TextStyle footer{.size = 14, .colour = Theme().grey, .align = kCentre};
  PhoneCanvas::Text(160, y0 + kFooterY, "Hold the button on the right side", footer);
  PhoneCanvas::Text(160, y0 + kFooterY + 18, "to turn the phone off.", footer);
  PhoneUi::ScrollArea(kListTop, kListBottom, kContentHeight);
  // The rows' texts go out before the bars are drawn; flushed later, a scrolled label could show
  // on top of them.
  PhoneCanvas::FlushText();
  PhoneUi::StatusBar();
  PhoneUi::NavBar("Settings", nullptr, nullptr);
}

// [SECTION] The tone picker

namespace {

constexpr uint32_t kRowPressed = 0xFF3B5B8A;
constexpr uint32_t kRowFill = 0xE0202024;
// A name starts at x 24 and so ends by 264, clear of the check mark centred at 284.
constexpr float kNameRoom = 240.0f;  // before the check mark

const char* const kPickerTitles[] = {"Ringtone", "Text Tone", "Alarm Tone"};

// The label names the screen that opened the picker. Another caller of OpenTonePicker needs its
// line here, or Back would read Settings while leading elsewhere.
const char* BackLabel(ScreenId back) {
  if (back == ScreenId::Alarm) return "Alarm";
  if (back == ScreenId::Timer) return "Timer";
  return "Settings";
}

}  // namespace

void TonePicker() {
  const ThemeColours& theme = Theme();
  const PhoneSettings& settings = PhoneSettings::Get();
  const int32_t category = g_tonePicker.toneCategory;
  // List, key and title each treat a category other than 1 or 2 as the ringtone, so an unexpected
  // number still gives a picker that agrees with itself.
  const std::vector<ToneEntry>& list = category == 1 ? settings.textTones : settings.ringtones;
  const char* key = category == 2 ? "alarmtone" : category == 1 ? "texttone" : "ringtone";
  // Copied: a click below stores a new name while the rows after it are still drawn.
  static std::string chosen;
  // The check mark follows this copy for the whole frame and moves to a clicked tone on the next
  // one. Being static, the string can reuse its memory from frame to frame.
  chosen.assign(PhoneShell::ChosenTone(list, key).name);

  PhoneUi::DimScreen();
  const float top = PhoneUi::KineticScroll(kListTop, kListBottom) + 14;
  const TextStyle name{.size = 17, .colour = kWhite, .align = kLeft, .edge = 1};
  static std::string shown;
  for (size_t i = 0; i < list.size(); ++i) {
    const ToneEntry& tone = list[i];
    const float y = top + kRowHeight * static_cast<float>(i);
    const CanvasRect row{10, y, 300, kRowHeight};
    PhoneCanvas::FillRect(row.x, y, row.w, row.h, PhoneCanvas::IsPressed(row) ? kRowPressed : kRowFill);
    // The list's frame is put together row by row: a thick edge above the first and below the
    // last, thin lines between. A list of one tone gets both thick edges.
    if (i == 0) PhoneCanvas::FillRect(10, y, 300, 1.5f, kBlack);
    if (i + 1 == list.size()) PhoneCanvas::FillRect(10, y + kRowHeight - 1.5f, 300, 1.5f, kBlack);
    else PhoneCanvas::FillRect(22, y + kRowHeight - 1, 288, 1, theme.separator);
    PhoneCanvas::FillRect(10, y, 1.5f, kRowHeight, kBlack);
    PhoneCanvas::FillRect(308.5f, y, 1.5f, kRowHeight, kBlack);
    // Matched by name, because the name is what the store keeps under key.
    const bool isChosen = tone.name == chosen;
    TextStyle style = name;
    if (isChosen) style.colour = theme.accent;
    PhoneCanvas::Ellipsize(tone.name, kNameRoom, style, shown);
    PhoneCanvas::Text(row.x + 14, y + 12, shown, style);
    const TextStyle check{.size = 20, .colour = theme.accent, .align = kCentre, .edge = 1};
    if (isChosen) PhoneCanvas::Text(row.x + 274, y + 10, "v", check);
    if (PhoneCanvas::Clicked(row)) {
      // Storing the name and not the position keeps the choice right when the list's order
      // changes.
      PhoneStore::Get().values[key] = tone.name;
      PhoneStore::Save(TextsChanged::No);
      TonePlayer::Play(tone.sound, false);  // a preview; the next click cuts it off
    }
  }
  // The 28 is the margin of 14 above the rows and the same below. Ten tones make 468 units against
  // a band of 416, so they scroll.
  PhoneUi::ScrollArea(kListTop, kListBottom, static_cast<float>(list.size()) * kRowHeight + 28);
  PhoneCanvas::FlushText();
  PhoneUi::StatusBar();
  const char* title = kPickerTitles[category == 1 || category == 2 ? category : 0];
  // -1 is the Back button. The preview is stopped first, or it would play on over the screen
  // returned to.
  if (PhoneUi::NavBar(title, BackLabel(g_tonePicker.toneReturnScreen), nullptr) == -1) {
    TonePlayer::Stop();
    PhoneShell::GoToScreen(g_tonePicker.toneReturnScreen);
  }
}

// [SECTION] About's content

namespace {

// We have no web page, donation site or chat yet: every address is empty, so no row or tile
// opens anything. The related projects are the family's own names, whose logos the phone's
// dictionary carries.
constexpr AboutContent kAbout = {
    .supportLabel = "Support",
    .supportValue = "ostrelle-phone.log",
    .supportAddress = "",
    .makerCredit = "Ostrelle OS and Carl's iFruit are made by ostrelle as a free plug-in. There is no donation "
                   "page: the best support is a report of what went wrong, with the file ostrelle-phone.log "
                   "from the game's folder.",
    .gameCredit = "Grand Theft Auto: San Andreas and its artwork belong to Rockstar Games. The phone reaches the "
                  "game through a host layer of its own, written for it, and uses no third-party SDK. The "
                  "trainer's menu is drawn with Dear ImGui and its hooks move code with the Zydis decoder. "
                  "Thanks to everyone who plays it and says what broke.",
    .tiles = {{kOwnBrand, "Ostrelle", "", ""},
              {"brand_harbourline", "Harbourline Roleplay", "", ""},
              {"brand_kestmoor", "Kestmoor", "", ""},
              {"brand_linkplay", "LinkPlay", "", ""},
              {"brand_holtmere", "Holtmere", "", ""}},
};

// Borrowed, not copied or owned; null selects kAbout.
const AboutContent* g_about = nullptr;

// Null and empty both mean no link, and null is tested first because the second test reads the
// first character.
bool Linked(const char* address) { return address && *address; }

// A content table's text; a null one is shown as nothing.
const char* Said(const char* text) { return text ? text : ""; }

}  // namespace

const AboutContent& About() { return g_about ? *g_about : kAbout; }

void SetAboutContent(const AboutContent* content) { g_about = content; }

void OpenAddress(const char* address) {
  // Lets a caller pass a null or empty address: nothing is logged or opened.
  if (!Linked(address)) return;
  Log::Print("phone: opening %s", address);
  Platform::OpenLink(address);
}

// [SECTION] The About screen

namespace {

constexpr float kInfoTop = 128;
constexpr int32_t kInfoRows = 4;

// A null sprite marks an unused slot. The own brand is compared by its characters, since equal
// names in another table may have different addresses.
bool Listed(const BrandTile& tile) { return tile.sprite && std::strcmp(tile.sprite, kOwnBrand) != 0; }

}  // namespace

void AboutScreen() {
  const ThemeColours& theme = Theme();
  const AboutContent& about = About();
  PhoneUi::DimScreen();
  // y0 stays at the start of the content while y walks down from it; their difference gives the
  // scroll height at the end.
  const float y0 = PhoneUi::KineticScroll(kListTop, kListBottom) + 16;
  PhoneCanvas::Sprite(kOwnBrand, 128, y0, 64, 64, kWhite);
  const TextStyle brand{.size = 24, .colour = kWhite, .align = kCentre, .edge = 1};
  PhoneCanvas::Text(160, y0 + 70, "Ostrelle OS", brand);
  char version[32];
  std::snprintf(version, sizeof version, "version %s", kPhoneVersion);
  PhoneCanvas::Text(160, y0 + 98, version, TextStyle{.size = 13, .colour = theme.grey, .align = kCentre});

  char osVersion[32];
  std::snprintf(osVersion, sizeof osVersion, "Ostrelle OS %s", kPhoneVersion);
  // Held in a named string because values keeps a pointer into it until the rows are drawn.
  const std::string number = FormatPhoneNumber(PhoneStore::Get().number);  // short: no allocation
  const char* const labels[kInfoRows] = {"Name", "My Number", "Model", "Version"};
  const char* const values[kInfoRows] = {"Carl's iFruit", number.c_str(), "iFruit", osVersion};
  float y = y0 + kInfoTop;
  for (int32_t i = 0; i < kInfoRows; ++i) {
    PhoneUi::IconRow(y, nullptr, labels[i], values[i], i == 0, i == kInfoRows - 1, false);
    y += kRowHeight;
  }

  y += 22;
  // Paragraph returns the height it took, so everything below moves with the length of the text.
  y += PhoneUi::Paragraph(y, Said(about.makerCredit), theme.grey) + 10;
  if (PhoneUi::IconRow(y, nullptr, Said(about.supportLabel), Said(about.supportValue), true, true,
                       Linked(about.supportAddress))) {
    OpenAddress(about.supportAddress);
  }
  // The support row's 44 and a gap of 22.
  y += 66;
  y += PhoneUi::Paragraph(y, Said(about.gameCredit), theme.grey) + 16;

  // The first and last listed tiles are found beforehand, since skipped slots would put the
  // group's ends on the wrong rows. In kAbout slot 0 is the own brand, so first is 1 and last is
  // 4. With nothing listed both stay -1 and no row is drawn.
  int32_t first = -1, last = -1;
  for (int32_t i = 0; i < kBrandTiles; ++i) {
    if (!Listed(about.tiles[i])) continue;
    if (first < 0) first = i;
    last = i;
  }
  for (int32_t i = 0; i < kBrandTiles; ++i) {
    const BrandTile& tile = about.tiles[i];
    if (!Listed(tile)) continue;
    if (PhoneUi::IconRow(y, tile.sprite, Said(tile.title), Said(tile.subtitle), i == first, i == last,
                         Linked(tile.address))) {
      OpenAddress(tile.address);
    }
    // Only a drawn tile moves y on, so a skipped slot leaves no gap.
    y += kRowHeight;
  }

  // What was laid out below y0, with the 16 above it and 20 of space at the end.
  PhoneUi::ScrollArea(kListTop, kListBottom, y + 20 - y0 + 16);
  PhoneCanvas::FlushText();
  PhoneUi::StatusBar();
  if (PhoneUi::NavBar("About", "Settings", nullptr) == -1) PhoneShell::GoToScreen(ScreenId::Settings);
}

}  // namespace SettingsApp

TonePickerState g_tonePicker;

void SettingsApp::ResetState() {
  g_tonePicker = TonePickerState{};
  // Also lets go of a pointer to content that may not live any longer.
  SettingsApp::SetAboutContent(nullptr);
}
