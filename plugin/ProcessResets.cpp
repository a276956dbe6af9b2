#include "plugin/ProcessResets.h"

#include "data/AssetBundle.h"
#include "data/PhoneSettings.h"
#include "data/PhoneStore.h"
#include "data/TonePlayer.h"
#include "data/ToneSynth.h"
#include "games/GameKit.h"
#include "host/CooperativeCallHook.h"
#include "host/ExecutableCheck.h"
#include "host/InputCapture.h"
#include "host/InstrumentBlock.h"
#include "host/Log.h"
#include "phone/apps/CalculatorApp.h"
#include "phone/apps/CalendarApp.h"
#include "phone/apps/CallsApp.h"
#include "phone/apps/CameraApp.h"
#include "phone/apps/ClockApp.h"
#include "phone/apps/ContactsApp.h"
#include "phone/apps/GamesApp.h"
#include "phone/apps/InternetApp.h"
#include "phone/apps/MapsApp.h"
#include "phone/apps/MessagesApp.h"
#include "phone/apps/NotesApp.h"
#include "phone/apps/PagePack.h"
#include "phone/apps/PhotoCropper.h"
#include "phone/apps/PhotosApp.h"
#include "phone/apps/RadioApp.h"
#include "phone/apps/SaveGameApp.h"
#include "phone/apps/ServiceDispatcher.h"
#include "phone/apps/SettingsApp.h"
#include "phone/apps/StocksApp.h"
#include "phone/apps/TrainerApp.h"
#include "phone/apps/Viewfinder.h"
#include "phone/kit/PhoneCanvas.h"
#include "phone/kit/PhoneDraw.h"
#include "phone/kit/PhoneUi.h"
#include "phone/kit/Pictures.h"
#include "phone/kit/SpriteCache.h"
#include "phone/kit/SpriteSlots.h"
#include "phone/shell/PhoneFrame.h"
#include "phone/shell/PhoneHud.h"
#include "phone/shell/PhonePose.h"
#include "phone/shell/PhoneScreens.h"
#include "phone/shell/PhoneState.h"
#include "phone/shell/RasterTexture.h"
#include "phone/shell/ShellGlobals.h"
#include "phone/shell/SignalGrid.h"
#include "phone/shell/SignalModel.h"
#include "plugin/PhoneAppTable.h"
#include "render/GameDevice.h"

namespace ProcessResets {

namespace {

// Each app of the home screen (KnownAppNames, data/AppTables.h) with the reset of the record
// it keeps its working values in; none for an app that keeps nothing of its own. Each resets
// its own record only, so their order is free.
constexpr AppReset kAppResets[] = {
    {"Phone", CallsApp::ResetState},
    {"Text", MessagesApp::ResetState},
    {"Contacts", ContactsApp::ResetState},
    {"Camera", CameraApp::ResetState},
    {"Photos", PhotosApp::ResetState},
    {"Maps", MapsApp::ResetState},
    {"Weather", nullptr},  // every frame made anew from the game's weather
    {"Stocks", StocksApp::ResetState},
    {"Internet", InternetApp::ResetState},
    {"Games", GamesApp::Reset},
    {"Radio", RadioApp::ResetState},
    {"Clock", ClockApp::ResetState},
    {"Calendar", CalendarApp::ResetState},
    {"Calculator", CalculatorApp::ResetState},
    {"Notes", NotesApp::ResetState},
    {"Flashlight", nullptr},  // its switch is the phone's (ResetPhone)
    {"Settings", SettingsApp::ResetState},
};

void ResetApps() {
  for (const AppReset& row : kAppResets) {
    if (row.reset) row.reset();
  }
}

// The order matters where one module's reset reads another's state: the phone's state goes
// first (its running mini-game is deleted and draws nothing more), the apps before the shell
// whose screens they drew, the settings and the store once nothing reads them any more, the
// kit after every screen, the hooks before the modules whose code they pointed at, the log
// last (a reset before it may still say something).
constexpr void (*kResets[])() = {
    ResetPhone,
    // The apps, and what they need, each its own record.
    ResetApps,
    PagePack::Reset,
    PhotoCropper::Reset,
    SaveGameApp::ResetState,
    ServiceDispatcher::ResetState,
    TrainerApp::ResetState,
    Viewfinder::Reset,
    PhoneAppTable::Reset,
    // The shell.
    PhoneScreens::Reset,
    ResetShell,
    PhoneSettings::Reset,
    PhoneStore::Reset,
    // The kit.
    PhoneCanvas::Reset,
    PhoneDraw::Reset,
    SpriteCache::Reset,
    SpriteSlots::Reset,
    PhoneUi::Reset,
    // The shell's frame and draw, the mini-games' kit.
    PhoneHud::Reset,
    PhoneFrame::Reset,
    games::ResetKit,
    // The modules below the phone, and the hooks remembered in a game that ended.
    InputCapture::Reset,
    Host::ForgetHooks,
    InstrumentBlock::Detach,
    Host::ForgetCheck,
    TonePlayer::Reset,
    ToneSynth::Reset,
    AssetBundle::Reset,
    PhonePose::Reset,
    Pictures::Reset,
    RasterTexture::Reset,
    GameDevice::Reset,
    SignalGrid::Reset,
    SignalModel::Reset,
    Log::Close,
};

}  // namespace

void ResetAll() {
  for (void (*reset)() : kResets) reset();
}

const AppReset* AppResetOf(std::string_view app) {
  for (const AppReset& row : kAppResets) {
    if (row.app == app) return &row;
  }
  return nullptr;
}

}  // namespace ProcessResets
