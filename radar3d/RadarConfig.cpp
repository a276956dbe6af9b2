// Index
//   [SECTION] The published snapshot
//   [SECTION] Refresh
//   [SECTION] The key table
//   [SECTION] Snapshot, generation and path
//   [SECTION] Reading the file
#include "radar3d/RadarConfig.h"

#include <atomic>
#include <mutex>

#include "host/Draw2D.h"
#include "host/Log.h"
#include "host/Platform.h"

namespace RadarConfig {
namespace {

// [SECTION] The published snapshot

constexpr const char* kFileName = "ostrelle-radar.ini";
constexpr uint32_t kCheckIntervalMs = 1000;

// All constant-initialised: static constructors of other files may ask for the settings
// before this file's own would have run.
constexpr RadarSnapshot kDefaults{RadarSettings{}, 1};
std::atomic<const RadarSnapshot*> g_published{&kDefaults};
std::atomic<uint32_t> g_lastCheck{0};  // tick of the last look at the file; 0: never
std::mutex g_lock;                     // serialises a refresh
// Under g_lock: the write time seen at the last look, and whether the file was there; the
// file's path, found at the first look (the executable does not move), so that the looks
// made from per-frame calls allocate nothing.
uint64_t g_fileTime = 0;
bool g_haveFileTime = false;
std::string* g_path = nullptr;

bool Due(uint32_t now) {
  const uint32_t last = g_lastCheck.load(std::memory_order_relaxed);
  return last == 0 || now - last >= kCheckIntervalMs;  // unsigned: the tick count may wrap
}

// Every record published, newest first. Never freed: a reader on another thread may still
// hold a reference to an older record. A record is some hundred bytes and one is made only
// when an edit changes a value. Chained rather than dropped, so that they stay held for the
// whole run as a leak check at the process's end sees them.
struct KeptSnapshot {
  RadarSnapshot snapshot;
  const KeptSnapshot* older;
};
const KeptSnapshot* g_kept = nullptr;  // under g_lock

void Publish(const RadarSettings& settings) {
  const RadarSnapshot* previous = g_published.load(std::memory_order_relaxed);
  const KeptSnapshot* next = new KeptSnapshot{{settings, previous->generation + 1}, g_kept};
  g_kept = next;
  g_published.store(&next->snapshot, std::memory_order_release);
}

// [SECTION] Refresh

void Refresh() {
  if (!Due(Platform::TickCount())) return;
  std::lock_guard<std::mutex> guard(g_lock);
  // Again under the lock: another thread may have looked meanwhile.
  const uint32_t now = Platform::TickCount();
  if (!Due(now)) return;
  g_lastCheck.store(now != 0 ? now : 1, std::memory_order_relaxed);

  if (!g_path) g_path = new std::string(Path());  // kept for the run, like the snapshots
  const std::string& path = *g_path;
  uint64_t writeTime = 0;
  const bool exists = Platform::FileWriteTime(path, writeTime);
  if (exists) {
    if (g_haveFileTime && writeTime == g_fileTime) return;
    g_fileTime = writeTime;
    g_haveFileTime = true;
  } else {
    if (!g_haveFileTime) return;
    g_haveFileTime = false;
  }

  const RadarSettings candidate = exists ? Read(path) : RadarSettings{};
  if (SameSettings(candidate, g_published.load(std::memory_order_relaxed)->settings)) return;
  Publish(candidate);
  Log::Print(
      "radar config: %s; gps marker %08X ribbon %08X, mission marker %08X ribbon %08X; panel %.0fx%.0f at %.0f,%.0f, "
      "capture %u, on foot %s",
      exists ? "ostrelle-radar.ini read" : "no ini, defaults in use", candidate.GpsMarker, candidate.GpsRibbon,
      candidate.MissionMarker, candidate.MissionRibbon, candidate.Width, candidate.Height, candidate.Left,
      candidate.BottomMargin, candidate.CaptureResolution, candidate.ShowOnFoot ? "yes" : "no");
}

// [SECTION] The key table
// In the order the file is read, which is the order of any refusals in the log.
using K = SettingKeys::Key<RadarSettings>;
using S = RadarSettings;

constexpr K kKeys[] = {
    K::StrictColour("Colours", "GpsMarker", &S::GpsMarker),
    K::StrictColour("Colours", "GpsMarkerOutline", &S::GpsMarkerOutline),
    K::StrictColour("Colours", "GpsRibbon", &S::GpsRibbon),
    K::StrictColour("Colours", "MissionMarker", &S::MissionMarker),
    K::StrictColour("Colours", "MissionMarkerOutline", &S::MissionMarkerOutline),
    K::StrictColour("Colours", "MissionRibbon", &S::MissionRibbon),
    K::StrictColour("Colours", "RibbonOutline", &S::RibbonOutline),
    K::CheckedNumber("Radar", "RibbonWidth", &S::RibbonWidth, 0.1f, 4.0f),
    K::CheckedNumber("Radar", "RibbonOutlineWidth", &S::RibbonOutlineWidth, 0.1f, 4.0f),
    K::CheckedNumber("Radar", "MarkerSize", &S::MarkerSize, 1.0f, 20.0f),
    K::CheckedNumber("Radar", "MarkerOutlineWidth", &S::MarkerOutlineWidth, 0.0f, 10.0f),
    K::CheckedUnsigned("Radar", "CaptureMovingMs", &S::CaptureMovingMs, 0.0f, 500.0f),
    K::CheckedUnsigned("Radar", "CaptureSettledMs", &S::CaptureSettledMs, 0.0f, 2000.0f),
    K::CheckedUnsigned("Radar", "NavigationGrade", &S::NavigationGrade, 64.0f, 255.0f),
    K::Units("Radar", "Units", &S::Units),
    K::WordFlag("Radar", "ShowMapIcons", &S::ShowMapIcons),
    K::WordFlag("Radar", "FadeMapIcons", &S::FadeMapIcons),
    K::CheckedUnsigned("Radar", "IconFadeMinAlpha", &S::IconFadeMinAlpha, 0.0f, 255.0f),
    K::CheckedNumber("Radar", "IconEdgeInset", &S::IconEdgeInset, 0.0f, 40.0f),
    K::CheckedNumber("Radar", "IconMinScale", &S::IconMinScale, 0.1f, 1.0f),
    K::CheckedNumber("Radar", "IconWrapRange", &S::IconWrapRange, 0.0f, 5000.0f),
    K::WordFlag("Radar", "ShowOnFoot", &S::ShowOnFoot),
    K::CheckedNumber("Panel", "Width", &S::Width, 40.0f, 320.0f),
    K::CheckedNumber("Panel", "Height", &S::Height, 30.0f, 224.0f),
    K::CheckedNumber("Panel", "Left", &S::Left, 0.0f, 400.0f),
    K::CheckedNumber("Panel", "BottomMargin", &S::BottomMargin, 0.0f, 200.0f),
    K::CheckedUnsigned("Panel", "CaptureResolution", &S::CaptureResolution, 128.0f, 2048.0f),
};

}  // namespace

// [SECTION] Snapshot, generation and path

const RadarSnapshot& Snapshot() {
  Refresh();
  return *g_published.load(std::memory_order_acquire);
}

const RadarSettings& Current() { return Snapshot().settings; }

uint32_t Generation() { return g_published.load(std::memory_order_acquire)->generation; }

std::string Path() { return Platform::FolderOf(Platform::ExecutablePath()) + kFileName; }

bool SameSettings(const RadarSettings& a, const RadarSettings& b) { return SettingKeys::Same(Keys(), a, b); }

SettingKeys::Table<RadarSettings> Keys() { return kKeys; }

// [SECTION] Reading the file

RadarSettings Read(const std::string& path) {
  RadarSettings s;
  SettingKeys::Read(path, kKeys, s);
  // The outline is drawn under the ribbon: it must stay the wider strip to be seen at all.
  if (s.RibbonWidth >= s.RibbonOutlineWidth) s.RibbonOutlineWidth = s.RibbonWidth * 1.2f;
  // Keep the panel on the HUD screen.
  if (s.Width + s.Left > Host::kHudSpace.width) s.Left = Host::kHudSpace.width - s.Width;
  if (s.Height + s.BottomMargin > Host::kHudSpace.height) s.BottomMargin = Host::kHudSpace.height - s.Height;
  return s;
}

}  // namespace RadarConfig
