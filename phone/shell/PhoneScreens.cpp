#include "phone/shell/PhoneScreens.h"

#include "phone/apps/CalculatorApp.h"
#include "phone/apps/CalendarApp.h"
#include "phone/apps/CallsApp.h"
#include "phone/apps/CameraApp.h"
#include "phone/apps/ClockApp.h"
#include "phone/apps/ContactsApp.h"
#include "phone/apps/FlashlightApp.h"
#include "phone/apps/GamesApp.h"
#include "phone/apps/InternetApp.h"
#include "phone/apps/MapsApp.h"
#include "phone/apps/MessagesApp.h"
#include "phone/apps/NotesApp.h"
#include "phone/apps/PhotosApp.h"
#include "phone/apps/RadioApp.h"
#include "phone/apps/SaveGameApp.h"
#include "phone/apps/SettingsApp.h"
#include "phone/apps/StocksApp.h"
#include "phone/apps/TrainerApp.h"
#include "phone/apps/WeatherApp.h"
#include "phone/shell/HomeScreen.h"
#include "phone/shell/LockScreen.h"

namespace PhoneScreens {
namespace {

// The table: one row per ScreenId, in order.
struct Entry {
  ScreenId id;
  const char* name;
  ScreenFunction draw;
};

constexpr Entry kTable[kScreenCount] = {
    {ScreenId::LockAlt, "Lock", LockScreen::Draw},
    {ScreenId::Lock, "Lock", LockScreen::Draw},
    {ScreenId::Home, "Home", HomeScreen::Draw},
    {ScreenId::Keypad, "Keypad", CallsApp::Keypad},
    {ScreenId::Recents, "Recents", CallsApp::Recents},
    {ScreenId::Contacts, "Contacts", ContactsApp::List},
    {ScreenId::ContactCard, "Contact", ContactsApp::Card},
    {ScreenId::ContactEditor, "Edit Contact", ContactsApp::Editor},
    {ScreenId::ContactPicture, "Contact Picture", ContactsApp::PicturePicker},
    {ScreenId::Messages, "Messages", MessagesApp::List},
    {ScreenId::Conversation, "Conversation", MessagesApp::Conversation},
    {ScreenId::NewMessage, "New Message", MessagesApp::NewMessage},
    {ScreenId::Albums, "Photos", PhotosApp::Albums},
    {ScreenId::SetWallpaper, "Wallpaper", PhotosApp::SetWallpaper},
    {ScreenId::CameraRoll, "Camera Roll", PhotosApp::CameraRoll},
    {ScreenId::PhotoViewer, "Photo", PhotosApp::Viewer},
    {ScreenId::Camera, "Camera", CameraApp::ViewfinderScreen},
    {ScreenId::Maps, "Maps", MapsApp::Screen},
    {ScreenId::WorldClock, "World Clock", ClockApp::WorldClock},
    {ScreenId::Alarm, "Alarm", ClockApp::AlarmScreen},
    {ScreenId::Stopwatch, "Stopwatch", ClockApp::StopwatchPage},
    {ScreenId::Timer, "Timer", ClockApp::TimerPage},
    {ScreenId::Games, "Games", GamesApp::Launcher},
    {ScreenId::BrowserPage, "Internet", InternetApp::PageScreen},
    {ScreenId::BrowserSites, "Sites", InternetApp::SitesList},
    {ScreenId::Calculator, "Calculator", CalculatorApp::Screen},
    {ScreenId::Notes, "Notes", NotesApp::List},
    {ScreenId::NoteEditor, "Note", NotesApp::Editor},
    {ScreenId::Weather, "Weather", WeatherApp::Screen},
    {ScreenId::Stocks, "Stocks", StocksApp::Screen},
    {ScreenId::Radio, "Radio", RadioApp::Screen},
    {ScreenId::Calendar, "Calendar", CalendarApp::MonthView},
    {ScreenId::CalendarEvent, "Event", CalendarApp::EventEditor},
    {ScreenId::Flashlight, "Flashlight", FlashlightApp::Screen},
    {ScreenId::Settings, "Settings", SettingsApp::Screen},
    {ScreenId::About, "About", SettingsApp::AboutScreen},
    {ScreenId::Sounds, "Sounds", SettingsApp::TonePicker},
    {ScreenId::SaveGame, "Save Game", SaveGameApp::Screen},
    {ScreenId::Trainer, "Trainer", TrainerApp::Screen},
};

constexpr bool InOrder() {
  for (int32_t i = 0; i < kScreenCount; ++i) {
    if (static_cast<int32_t>(kTable[i].id) != i) return false;
  }
  return true;
}
static_assert(InOrder(), "the screen table has one row per ScreenId, in order");

constexpr ScreenFunction kInCall = CallsApp::InCallScreen;
constexpr ScreenFunction kRinging = ClockApp::RingingScreen;

// What tests put in place of the table's.
ScreenFunction g_set[kScreenCount] = {};
ScreenFunction g_inCall = nullptr;
ScreenFunction g_ringing = nullptr;

bool Valid(ScreenId screen) {
  const int32_t i = static_cast<int32_t>(screen);
  return i >= 0 && i < kScreenCount;
}

}  // namespace

const char* Name(ScreenId screen) { return Valid(screen) ? kTable[static_cast<int32_t>(screen)].name : ""; }

ScreenFunction Find(ScreenId screen) {
  if (!Valid(screen)) return nullptr;
  const int32_t i = static_cast<int32_t>(screen);
  return g_set[i] ? g_set[i] : kTable[i].draw;
}

ScreenFunction InCall() { return g_inCall ? g_inCall : kInCall; }
ScreenFunction Ringing() { return g_ringing ? g_ringing : kRinging; }

void Set(ScreenId screen, ScreenFunction draw) {
  if (Valid(screen)) g_set[static_cast<int32_t>(screen)] = draw;
}
void SetInCall(ScreenFunction draw) { g_inCall = draw; }
void SetRinging(ScreenFunction draw) { g_ringing = draw; }

void Reset() {
  for (ScreenFunction& draw : g_set) draw = nullptr;
  g_inCall = g_ringing = nullptr;
}

}  // namespace PhoneScreens
