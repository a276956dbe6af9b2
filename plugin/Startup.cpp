#include "plugin/Startup.h"

#include <condition_variable>
#include <mutex>

#include "data/AssetBundle.h"
#include "data/PhoneSettings.h"
#include "data/TonePlayer.h"
#include "host/CooperativeCallHook.h"
#include "host/DeviceHooks.h"
#include "host/ExecutableCheck.h"
#include "host/Log.h"
#include "host/Platform.h"
#include "phone/apps/CameraApp.h"
#include "phone/kit/SpriteSlots.h"
#include "phone/shell/Phone3DRenderer.h"
#include "phone/shell/PhoneFrame.h"
#include "phone/shell/PhoneHud.h"
#include "phone/shell/ShellGlobals.h"
#include "radar3d/MapsSetup.h"
#include "render/GameDevice.h"
#include "trainer/TrainerStartup.h"

namespace {

constexpr uint32_t kMapsThreadDelayMs = 2000;

// The maps thread starts before the settings are read, so that its wait overlaps the
// unpacking of the assets; it reads the Maps switch only once the settings are out.
std::mutex g_settingsMutex;
std::condition_variable g_settingsPublished;
bool g_settingsReady = false;

void PublishSettings() {
  {
    std::lock_guard<std::mutex> lock(g_settingsMutex);
    g_settingsReady = true;
  }
  g_settingsPublished.notify_all();
}

void WaitForSettings() {
  std::unique_lock<std::mutex> lock(g_settingsMutex);
  g_settingsPublished.wait(lock, [] { return g_settingsReady; });
}

// After the game's world update. The game makes its device after our start-up: until it
// exists the device hooks wait, and each frame looks again (one flag test once settled).
void AfterGameProcess() {
  DeviceHooks::InstallForGame();
  PhoneFrame::Update();
}

}  // namespace

void ProcessAttach() {
  // The trainer first: it writes the log's first lines, and its hook on the game-process
  // call must be in place before the phone's frame hook, which chains onto it.
  TrainerStartup::Start();
  radar3d::InitNavigationLock();
  Platform::RunThread(StartThread);
}

uint32_t StartThread() {
  Log::Open("ostrelle-phone.log", "Ostrelle phone");
  Log::Print("ostrelle-phone %s", kPhoneVersion);
  if (Platform::IsModuleLoaded("samp.dll") || Platform::IsModuleLoaded("drmp.dll")) {
    Log::Print("phone: multiplayer - the server's phone is in charge, standing down");
    return 0;
  }
  if (!Host::CheckExecutable()) {
    Log::Print("phone: unsupported executable - standing down");
    return 0;
  }
  Platform::RunThread(MapsThread);
  ApplyStartupConfig(Platform::FolderOf(Platform::ExecutablePath()));
  PublishSettings();

  if (!Host::InstallFrameHook(CameraApp::MouseLook, AfterGameProcess)) {
    Log::Print("phone: frame hook unavailable - standing down");
    return 0;
  }
  if (!Host::InstallHudHook(PhoneHud::Draw)) {
    Log::Print("phone: HUD hook unavailable - standing down");
    // Without a screen to draw on the phone must not run at all: installing the frame
    // site again only swaps its callbacks, here for none.
    Host::InstallFrameHook(nullptr, nullptr);
    return 0;
  }
  // Everything that draws on the game's device or keeps objects on it needs the device's
  // moments; the game's device wrapper always does, so they are installed whenever the
  // phone runs (now, or at the first frame with a device).
  GameDevice::Attach();
  DeviceHooks::InstallForGame();
  return 0;
}

uint32_t MapsThread() {
  Platform::SleepMs(kMapsThreadDelayMs);
  WaitForSettings();
  if (!PhoneSettings::Get().maps) {
    Log::Print("maps: the Maps app is off ([Features] Maps=0) - no map drawn");
    return 0;
  }
  if (Platform::IsModuleLoaded("ostrelle-radar.asi")) {
    if (Platform::FindModuleExport("ostrelle-radar.asi", "OstrelleRadarPhoneMap")) {
      Log::Print("maps: ostrelle-radar.asi is installed - it draws the Maps app's map");
      return 0;
    }
    Log::Print("maps: ostrelle-radar.asi is installed but cannot draw the phone's map - the phone draws it");
  }
  radar3d::MapsSetup();
  return 0;
}

void ApplyStartupConfig(const std::string& folder) {
  ShellGlobals& shell = Shell();
  shell.gameFolder = folder;
  AssetBundle::Extract();
  PhoneSettings::Load(folder);
  const PhoneSettings& settings = PhoneSettings::Get();
  shell.theme = ThemeFrom(settings);
  TonePlayer::SetGameFolder(folder);
  SpriteSlots::SetGameFolder(folder);
  // The 3D handset's scratches are worked out here, off the game's thread: making the phone
  // ready on the first frame with a player then only uploads them.
  if (settings.model3D) {
    HandsetPose pose;
    Phone3DRenderer::ScratchesFromSettings(pose);
    Phone3DRenderer::PrepareWearPixels(pose);
  }
  shell.phoneKey = settings.key;
  shell.phoneHeight = settings.height;
  shell.phoneOnRight = settings.rightSide;
  Log::Print("phone: key %d, height %.2f, %s side", static_cast<int>(shell.phoneKey),
             static_cast<double>(shell.phoneHeight), shell.phoneOnRight ? "right" : "left");
}
