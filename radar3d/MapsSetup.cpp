/*
 * Decides once, after a delay, whether the map can be drawn, and publishes the answer through
 * atomic flags. MapsSetup runs FindTileFolder only when the executable check passes; a failed step
 * leaves the map unavailable but still marks set-up finished. The navigation lock is kept here
 * too, apart from that path.
 */
#include "radar3d/MapsSetup.h"

#include <atomic>

#include "host/ExecutableCheck.h"
#include "host/Log.h"
#include "radar3d/DeviceSteps.h"

namespace radar3d {
namespace {

constexpr uint32_t kSetupDelayMs = 5000;

std::atomic<bool> g_mapAvailable{false};
std::atomic<bool> g_setupFinished{false};
std::atomic<bool> g_phoneMapOnly{false};
std::string g_tileFolder;  // written once on the maps thread before the flag
Platform::CriticalSection g_navigationLock;

}  // namespace

void MapsSetup() {
  Platform::SleepMs(kSetupDelayMs);
  if (!Host::CheckExecutable()) {
    Log::Print("maps: unsupported executable - no map");
  } else if (FindTileFolder()) {
    g_mapAvailable.store(true);
  }
  // Stored last, so a thread that sees set-up finished and then asks MapAvailable gets the final
  // answer.
  g_setupFinished.store(true);
}

bool MapAvailable() { return g_mapAvailable.load(); }

bool SetupFinished() { return g_setupFinished.load(); }

void SetMapStateForTest(bool available, bool finished) {
  g_mapAvailable.store(available);
  g_setupFinished.store(finished);
}

bool FindTileFolder() {
  const std::string folder = Platform::FolderOf(Platform::ExecutablePath());
  g_tileFolder = folder + "Ostrelle-radar-tiles";
  // The second name is tried only when nothing bears the first: a plain file called
  // Ostrelle-radar-tiles fails the folder test below and ends without a map.
  if (!Platform::FolderExists(g_tileFolder) && !Platform::FileExists(g_tileFolder)) {
    g_tileFolder = folder + "holtmere-radar3d-tiles";
  }
  if (!Platform::FolderExists(g_tileFolder)) {
    Log::Print("maps: no tile set beside the game (Ostrelle-radar-tiles) - the Maps app has no map");
    return false;
  }
  g_phoneMapOnly.store(true);
  if (!RegisterDeviceSteps()) {
    Log::Print("maps: presentation hook failed");
    return false;
  }
  Log::Print("maps: tile set found; the phone's map draws from it");
  return true;
}

// A reference without a lock: read it once MapAvailable is true.
const std::string& TileFolder() { return g_tileFolder; }

bool PhoneMapOnly() { return g_phoneMapOnly.load(); }

void SetPhoneMapOnly(bool phoneMapOnly) { g_phoneMapOnly.store(phoneMapOnly); }

void InitNavigationLock() { Platform::InitCriticalSection(g_navigationLock); }

Platform::CriticalSection& NavigationLock() { return g_navigationLock; }

}  // namespace radar3d
