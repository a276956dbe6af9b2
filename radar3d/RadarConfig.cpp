// Index
//   [SECTION] The published snapshot
//   [SECTION] Refresh
//   [SECTION] Fetching and parsing values
//   [SECTION] Snapshot, generation and path
//   [SECTION] Typed readers
//   [SECTION] Reading the file
#include "radar3d/RadarConfig.h"

#include <atomic>
#include <bit>
#include <cfloat>
#include <cstring>
#include <mutex>

#include "data/Ini.h"
#include "host/Draw2D.h"
#include "host/Log.h"
#include "host/Platform.h"

namespace RadarConfig {
namespace {

// [SECTION] The published snapshot

constexpr const char* kFileName = "ostrelle-radar.ini";
constexpr uint32_t kCheckIntervalMs = 1000;
// GetPrivateProfileStringA into 64 bytes: longer values are cut to 63 characters.
constexpr size_t kValueBuffer = 64;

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

void Publish(const RadarSettings& settings) {
  const RadarSnapshot* previous = g_published.load(std::memory_order_relaxed);
  // Never freed: a reader on another thread may still hold a reference to an older record.
  // A record is some hundred bytes and one is made only when an edit changes a value.
  const RadarSnapshot* next = new RadarSnapshot{settings, previous->generation + 1};
  g_published.store(next, std::memory_order_release);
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

// [SECTION] Fetching and parsing values

// The raw value as the private-profile call gives it; false when missing or empty.
bool Fetch(const char* section, const char* key, const std::string& path, std::string& raw) {
  raw = Ini::ReadRaw(path, section, key, "", kValueBuffer);
  return !raw.empty();
}

const char* SkipBlanks(const char* p) {
  while (*p == ' ' || *p == '\t') ++p;
  return p;
}

bool StartsWithNoCase(const char* text, const char* prefix) {
  for (; *prefix; ++text, ++prefix) {
    const char a = *text >= 'A' && *text <= 'Z' ? static_cast<char>(*text + 32) : *text;
    if (a != *prefix) return false;
  }
  return true;
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

uint32_t HexValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<uint32_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<uint32_t>(c - 'a' + 10);
  return static_cast<uint32_t>(c - 'A' + 10);
}

// The number in a value, checked against lo..hi as the setting's own float. Logs and gives
// false when the value is no number or lies outside (not-a-number lies outside everything).
bool ReadNumber(const char* key, const std::string& raw, float lo, float hi, float& value) {
  const char* end = nullptr;
  const double number = Ini::ToDouble(raw.c_str(), &end);
  if (end == raw.c_str()) {
    Log::Print("radar config: %s=%s is not a number, keeping the default", key, raw.c_str());
    return false;
  }
  // Beyond a float's range the conversion would be undefined; such a value is outside anyway.
  const bool representable = number >= -FLT_MAX && number <= FLT_MAX;
  const float v = representable ? static_cast<float>(number) : 0.0f;
  if (!representable || !(lo <= v && v <= hi)) {
    Log::Print("radar config: %s=%s is outside %g to %g, keeping the default", key, raw.c_str(), lo, hi);
    return false;
  }
  value = v;
  return true;
}

uint32_t FloatBits(float v) { return std::bit_cast<uint32_t>(v); }

}  // namespace

// [SECTION] Snapshot, generation and path

const RadarSnapshot& Snapshot() {
  Refresh();
  return *g_published.load(std::memory_order_acquire);
}

const RadarSettings& Current() { return Snapshot().settings; }

uint32_t Generation() { return g_published.load(std::memory_order_acquire)->generation; }

std::string Path() { return Platform::FolderOf(Platform::ExecutablePath()) + kFileName; }

bool SameSettings(const RadarSettings& a, const RadarSettings& b) {
  return a.GpsMarker == b.GpsMarker && a.GpsMarkerOutline == b.GpsMarkerOutline && a.GpsRibbon == b.GpsRibbon &&
         a.MissionMarker == b.MissionMarker && a.MissionMarkerOutline == b.MissionMarkerOutline &&
         a.MissionRibbon == b.MissionRibbon && a.RibbonOutline == b.RibbonOutline &&
         FloatBits(a.RibbonWidth) == FloatBits(b.RibbonWidth) &&
         FloatBits(a.RibbonOutlineWidth) == FloatBits(b.RibbonOutlineWidth) &&
         FloatBits(a.MarkerSize) == FloatBits(b.MarkerSize) &&
         FloatBits(a.MarkerOutlineWidth) == FloatBits(b.MarkerOutlineWidth) &&
         a.CaptureMovingMs == b.CaptureMovingMs && a.CaptureSettledMs == b.CaptureSettledMs &&
         a.NavigationGrade == b.NavigationGrade && a.ShowMapIcons == b.ShowMapIcons &&
         a.FadeMapIcons == b.FadeMapIcons && a.IconFadeMinAlpha == b.IconFadeMinAlpha &&
         FloatBits(a.IconEdgeInset) == FloatBits(b.IconEdgeInset) &&
         FloatBits(a.IconMinScale) == FloatBits(b.IconMinScale) &&
         FloatBits(a.IconWrapRange) == FloatBits(b.IconWrapRange) && a.Units == b.Units &&
         a.ShowOnFoot == b.ShowOnFoot && FloatBits(a.Width) == FloatBits(b.Width) &&
         FloatBits(a.Height) == FloatBits(b.Height) && FloatBits(a.Left) == FloatBits(b.Left) &&
         FloatBits(a.BottomMargin) == FloatBits(b.BottomMargin) && a.CaptureResolution == b.CaptureResolution;
}

// [SECTION] Typed readers

bool ReadColour(const char* section, const char* key, const std::string& path, uint32_t& out) {
  std::string raw;
  if (!Fetch(section, key, path, raw)) return false;
  const char* p = SkipBlanks(raw.c_str());
  if (*p == '#') {
    ++p;
  } else if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    p += 2;
  }
  uint32_t value = 0;
  int digits = 0;
  for (; IsHexDigit(*p); ++p, ++digits) value = (value << 4) | HexValue(*p);
  while (*p == ' ' || *p == '\t' || *p == '\r') ++p;
  if (*p != '\0' || (digits != 6 && digits != 8)) {
    Log::Print("radar config: %s=%s is not a colour; six or eight hex digits (AARRGGBB), keeping the default", key,
               raw.c_str());
    return false;
  }
  out = digits == 6 ? (value | 0xFF000000u) : value;
  return true;
}

bool ReadBool(const char* section, const char* key, const std::string& path, bool& out) {
  std::string raw;
  if (!Fetch(section, key, path, raw)) return false;
  const char* p = SkipBlanks(raw.c_str());
  // Only the beginning counts: "only" is true, "none" is false.
  for (const char* yes : {"1", "true", "yes", "on"}) {
    if (StartsWithNoCase(p, yes)) {
      out = true;
      return true;
    }
  }
  for (const char* no : {"0", "false", "no", "off"}) {
    if (StartsWithNoCase(p, no)) {
      out = false;
      return true;
    }
  }
  Log::Print("radar config: %s=%s is not yes or no, keeping the default", key, raw.c_str());
  return false;
}

bool ReadFloat(const char* section, const char* key, const std::string& path, float lo, float hi, float& out) {
  std::string raw;
  if (!Fetch(section, key, path, raw)) return false;
  return ReadNumber(key, raw, lo, hi, out);
}

bool ReadUnsigned(const char* section, const char* key, const std::string& path, float lo, float hi, uint32_t& out) {
  std::string raw;
  if (!Fetch(section, key, path, raw)) return false;
  float value = 0;
  if (!ReadNumber(key, raw, lo, hi, value)) return false;
  out = static_cast<uint32_t>(value + 0.5f);
  return true;
}

// [SECTION] Reading the file

RadarSettings Read(const std::string& path) {
  RadarSettings s;
  ReadColour("Colours", "GpsMarker", path, s.GpsMarker);
  ReadColour("Colours", "GpsMarkerOutline", path, s.GpsMarkerOutline);
  ReadColour("Colours", "GpsRibbon", path, s.GpsRibbon);
  ReadColour("Colours", "MissionMarker", path, s.MissionMarker);
  ReadColour("Colours", "MissionMarkerOutline", path, s.MissionMarkerOutline);
  ReadColour("Colours", "MissionRibbon", path, s.MissionRibbon);
  ReadColour("Colours", "RibbonOutline", path, s.RibbonOutline);

  ReadFloat("Radar", "RibbonWidth", path, 0.1f, 4.0f, s.RibbonWidth);
  ReadFloat("Radar", "RibbonOutlineWidth", path, 0.1f, 4.0f, s.RibbonOutlineWidth);
  // The outline is drawn under the ribbon: it must stay the wider strip to be seen at all.
  if (s.RibbonWidth >= s.RibbonOutlineWidth) s.RibbonOutlineWidth = s.RibbonWidth * 1.2f;

  ReadFloat("Radar", "MarkerSize", path, 1.0f, 20.0f, s.MarkerSize);
  ReadFloat("Radar", "MarkerOutlineWidth", path, 0.0f, 10.0f, s.MarkerOutlineWidth);
  ReadUnsigned("Radar", "CaptureMovingMs", path, 0.0f, 500.0f, s.CaptureMovingMs);
  ReadUnsigned("Radar", "CaptureSettledMs", path, 0.0f, 2000.0f, s.CaptureSettledMs);
  ReadUnsigned("Radar", "NavigationGrade", path, 64.0f, 255.0f, s.NavigationGrade);

  std::string units;
  if (Fetch("Radar", "Units", path, units)) {
    const char* p = SkipBlanks(units.c_str());
    if (StartsWithNoCase(p, "km") || StartsWithNoCase(p, "kilomet") || StartsWithNoCase(p, "metric")) {
      s.Units = 1;
    } else if (StartsWithNoCase(p, "mi") || StartsWithNoCase(p, "imperial")) {
      s.Units = 0;
    } else {
      Log::Print("radar config: %s=%s is not miles or km, keeping the default", "Units", units.c_str());
    }
  }

  ReadBool("Radar", "ShowMapIcons", path, s.ShowMapIcons);
  ReadBool("Radar", "FadeMapIcons", path, s.FadeMapIcons);
  ReadUnsigned("Radar", "IconFadeMinAlpha", path, 0.0f, 255.0f, s.IconFadeMinAlpha);
  ReadFloat("Radar", "IconEdgeInset", path, 0.0f, 40.0f, s.IconEdgeInset);
  ReadFloat("Radar", "IconMinScale", path, 0.1f, 1.0f, s.IconMinScale);
  ReadFloat("Radar", "IconWrapRange", path, 0.0f, 5000.0f, s.IconWrapRange);
  ReadBool("Radar", "ShowOnFoot", path, s.ShowOnFoot);

  ReadFloat("Panel", "Width", path, 40.0f, 320.0f, s.Width);
  ReadFloat("Panel", "Height", path, 30.0f, 224.0f, s.Height);
  ReadFloat("Panel", "Left", path, 0.0f, 400.0f, s.Left);
  ReadFloat("Panel", "BottomMargin", path, 0.0f, 200.0f, s.BottomMargin);
  // Keep the panel on the HUD screen.
  if (s.Width + s.Left > Host::kHudSpace.width) s.Left = Host::kHudSpace.width - s.Width;
  if (s.Height + s.BottomMargin > Host::kHudSpace.height) s.BottomMargin = Host::kHudSpace.height - s.Height;
  ReadUnsigned("Panel", "CaptureResolution", path, 128.0f, 2048.0f, s.CaptureResolution);
  return s;
}

}  // namespace RadarConfig
