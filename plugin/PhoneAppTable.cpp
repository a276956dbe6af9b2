/*
 * Builds one constant table that joins the shell to the apps: a row per screen with its id, title
 * and draw function, then the callbacks for calls, frame steps, the camera, pictures and the
 * alarm. The shell reaches it through Apps() and calls the apps by pointer. The order of the
 * screen rows is checked while compiling. The table itself never changes; the one thing that does
 * is a flag recording that the city services were given their text sink and restaurant numbers,
 * which happens on the first CityServices call and again on the first one after a Reset.
 */
#include "plugin/PhoneAppTable.h"

#include "data/PhoneSettings.h"
#include "host/HostMemory.h"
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
#include "phone/apps/PagePack.h"
#include "phone/apps/PhotosApp.h"
#include "phone/apps/RadioApp.h"
#include "phone/apps/SaveGameApp.h"
#include "phone/apps/ServiceDispatcher.h"
#include "phone/apps/SettingsApp.h"
#include "phone/apps/StocksApp.h"
#include "phone/apps/TrainerApp.h"
#include "phone/apps/Viewfinder.h"
#include "phone/apps/WeatherApp.h"
#include "phone/shell/HomeScreen.h"
#include "phone/shell/LockScreen.h"
#include "phone/shell/PhoneApps.h"

namespace {

// Set by the first CityServices call and cleared by PhoneAppTable::Reset; nothing else here writes
// it.
bool g_servicesWired = false;

// The city services text CJ through the Text app and take their restaurants' numbers from
// the settings, wired on their first frame.
void CityServices() {
  // The wiring comes before Update, so that even the first Update finds the sink and the numbers
  // in place.
  if (!g_servicesWired) {
    g_servicesWired = true;
    const PhoneSettings& settings = PhoneSettings::Get();
    ServiceDispatcher::SetTextSink(MessagesApp::ReceiveText);
    // Handed over once per wiring: a number changed in the settings later is not passed on again
    // from here until Reset clears the flag.
    ServiceDispatcher::SetRestaurantNumbers(settings.pizzaNumber.c_str(), settings.burgerNumber.c_str(),
                                            settings.chickenNumber.c_str());
  }
  ServiceDispatcher::Update();
}

// The entries are matched to the members of PhoneApps by position alone, so a callback added or
// moved there must be added or moved here at the same place. Two neighbours of the same function
// type could be swapped without an error from the compiler. The static_assert below guards the
// screen rows, not these callbacks.
constexpr PhoneApps kApps = {
    {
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
    },
    CallsApp::InCallScreen,
    ClockApp::RingingScreen,

    ContactsApp::IsHidden,
    [](const std::string& path) { PagePack::Load(path); },
    [] { return HostMem::CodeAddressThiscall(RadioApp::PauseCheckHook); },
    [](int32_t site) {
      // A bare code address carries no argument, so each site gets its own instantiation with its
      // number built in. Sites 0 and 1 are matched exactly; 2 and every other value get the third
      // detour.
      switch (site) {
        case 0:
          return HostMem::CodeAddressThiscall(AmbienceStopDetour<0>);
        case 1:
          return HostMem::CodeAddressThiscall(AmbienceStopDetour<1>);
        default:
          return HostMem::CodeAddressThiscall(AmbienceStopDetour<2>);
      }
    },

    CallsApp::EndCall,
    SaveGameApp::FrameStep,
    CallsApp::Timing,
    RadioApp::FrameStep,
    CameraApp::Update,
    ClockApp::FrameAlarm,
    ClockApp::FrameTimer,
    FlashlightApp::CastLight,
    MessagesApp::ReceiveText,
    CityServices,

    CameraApp::TurnOn,
    CameraApp::TurnOff,
    CameraApp::Suspend,
    CameraApp::Input,

    PagePack::ReleaseImage,
    PhotosApp::ReleaseHiddenPictures,
    Viewfinder::FrameTexture,
    ClockApp::IsAlarmOn,
};

// True when each row's id equals its index, which lets a screen's number serve directly as its
// place in the table. Were the Home and Keypad rows swapped, i = 2 would find Keypad's 3 and the
// result would be false.
constexpr bool InOrder() {
  for (int32_t i = 0; i < PhoneScreens::kScreenCount; ++i) {
    if (static_cast<int32_t>(kApps.screens[i].id) != i) return false;
  }
  return true;
}
// Evaluated while compiling, so a new ScreenId put in the middle without its row at the same place
// stops the build rather than drawing the wrong screen.
static_assert(InOrder(), "the screen table has one row per ScreenId, in order");

}  // namespace

// The table is a constant with static storage, so the reference stays valid for the whole process
// and can be used even during static construction.
const PhoneApps& Apps() { return kApps; }

namespace PhoneAppTable {

// Clears the flag only; the dispatcher's sink and numbers are not touched here. The next
// CityServices call hands them over anew.
void Reset() { g_servicesWired = false; }

bool ServicesWired() { return g_servicesWired; }

}  // namespace PhoneAppTable
