// The radar's settings: every tunable value of the radar lives in "ostrelle-radar.ini"
// beside the game executable, which a player may edit while the game runs. The file is only
// read, never written; without it the defaults below hold.
//
// The record is published as an immutable snapshot: a refresh builds a new one and swaps a
// pointer, so a reader on any thread (the game's, the route search's) sees one whole record,
// never one half replaced, and reads it without a lock. Snapshots are kept for the whole run,
// so a reference handed out stays valid; each edit that changes a value costs one record.
#pragma once

#include <cstdint>
#include <string>

#include "data/SettingKeys.h"

// Field names are the file's keys. Colours are ARGB (alpha in the top byte); the panel is in
// the game's HUD units (Host::kHudSpace).
struct RadarSettings {
  uint32_t GpsMarker = 0xFFFF3EA8;
  uint32_t GpsMarkerOutline = 0xFF000000;
  uint32_t GpsRibbon = 0xFFFF3EA8;
  uint32_t MissionMarker = 0xFFFFE000;
  uint32_t MissionMarkerOutline = 0xFF241C00;
  uint32_t MissionRibbon = 0xFFFFE000;
  uint32_t RibbonOutline = 0xFFFFFFFF;
  float RibbonWidth = 0.6f;          // half width of the ribbon strip, world units
  float RibbonOutlineWidth = 0.72f;  // half width of the outline strip, always the wider
  float MarkerSize = 3.5f;
  float MarkerOutlineWidth = 2.0f;
  uint32_t CaptureMovingMs = 0;
  uint32_t CaptureSettledMs = 250;
  uint32_t NavigationGrade = 196;    // alpha of the map-colour factor; 255: the map's own colour
  bool ShowMapIcons = true;
  bool FadeMapIcons = true;
  uint32_t IconFadeMinAlpha = 45;
  float IconEdgeInset = 0.0f;
  float IconMinScale = 0.55f;
  float IconWrapRange = 1200.0f;
  uint8_t Units = 0;                 // 1: kilometres and metres; 0: miles and feet
  bool ShowOnFoot = false;           // the 3D radar also on foot, not only in a vehicle
  float Width = 106.0f;
  float Height = 82.0f;
  float Left = 8.0f;
  float BottomMargin = 9.0f;
  uint32_t CaptureResolution = 512;
};

// A record and the generation it was published under, always read together: whatever was
// built from these settings can tell later that it was built before an edit.
struct RadarSnapshot {
  RadarSettings settings;
  uint32_t generation;  // 1 for the defaults at start; raised by one with every change
};

namespace RadarConfig {

// Re-reads the file first when due: at most once a second, and only when its last-write time
// changed (or it appeared or went away). Never fails.
const RadarSettings& Current();
const RadarSnapshot& Snapshot();
uint32_t Generation();

// The executable's folder followed by "ostrelle-radar.ini".
std::string Path();

// The defaults with every valid key of the file applied, and the fix-ups (the outline wider
// than the ribbon, the panel on the screen).
RadarSettings Read(const std::string& path);

// Every field compared bit for bit.
bool SameSettings(const RadarSettings& a, const RadarSettings& b);

// Every key of the file with its field, rule and range, in the order the file is read.
SettingKeys::Table<RadarSettings> Keys();

// The radar's typed readers, the strict rules of data/SettingKeys.h: true when a value was
// taken into out; false leaves out alone. A missing or empty key is silent; a value that does
// not fit is refused with one log line naming the key and quoting the value.
inline bool ReadColour(const char* section, const char* key, const std::string& path, uint32_t& out) {
  return SettingKeys::StrictColour(Ini::ReadFile(path), section, key, out);
}
inline bool ReadBool(const char* section, const char* key, const std::string& path, bool& out) {
  return SettingKeys::WordFlag(Ini::ReadFile(path), section, key, out);
}
inline bool ReadFloat(const char* section, const char* key, const std::string& path, float lo, float hi, float& out) {
  return SettingKeys::CheckedNumber(Ini::ReadFile(path), section, key, lo, hi, out);
}
// As ReadFloat (so 12.7 and 1e2 are numbers too), rounded to the nearest integer.
inline bool ReadUnsigned(const char* section, const char* key, const std::string& path, float lo, float hi,
                         uint32_t& out) {
  return SettingKeys::CheckedUnsigned(Ini::ReadFile(path), section, key, lo, hi, out);
}

}  // namespace RadarConfig
