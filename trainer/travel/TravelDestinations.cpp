#include "trainer/travel/TravelDestinations.h"

#include <algorithm>
#include <string_view>

#include "host/Log.h"
#include "trainer/catalogues/GameFiles.h"
#include "trainer/catalogues/GameText.h"

namespace TravelDestinations {
namespace {

// A city's own spot is a district near its middle, if one is small enough to be a place.
constexpr float kMaxDistrictSpan = 2000.0f;

std::vector<TravelDestination> g_list;
bool g_built = false;

bool IsCity(const ZoneRecord& zone) { return std::string_view(zone.label).starts_with(ZoneFiles::CityPrefix); }

float Area(const ZoneRecord& zone) { return (zone.maxX - zone.minX) * (zone.maxY - zone.minY); }

bool Contains(const ZoneRecord& box, float x, float y) {
  return x >= box.minX && x <= box.maxX && y >= box.minY && y <= box.maxY;
}

bool ContainsStrictly(const ZoneRecord& box, float x, float y) {
  return x > box.minX && x < box.maxX && y > box.minY && y < box.maxY;
}

std::string DistrictName(const ZoneRecord& district, const std::vector<ZoneRecord>& zones) {
  std::string name = district.label;
  std::string text;
  if (GameText::Lookup(district.label, text) && !text.empty() && text != " " && text != district.label) {
    name = text;
  }
  const ZoneRecord* city = nullptr;
  for (const ZoneRecord& zone : zones) {
    if (IsCity(zone) && Contains(zone, district.x, district.y) && (!city || Area(zone) < Area(*city))) city = &zone;
  }
  if (city) name = city->label.substr(std::string_view(ZoneFiles::CityPrefix).size()) + " / " + name;
  return name;
}

// Puts a city at its most central small district rather than at the middle of its box,
// which is often open country or sea.
void CentreCity(TravelDestination& city, const std::vector<ZoneRecord>& zones) {
  const ZoneRecord* nearest = nullptr;
  float nearestDistance = 0;
  for (const ZoneRecord& zone : zones) {
    if (IsCity(zone) || !ContainsStrictly(city.zone, zone.x, zone.y)) continue;
    if (zone.maxX - zone.minX >= kMaxDistrictSpan || zone.maxY - zone.minY >= kMaxDistrictSpan) continue;
    const float dx = zone.x - city.x, dy = zone.y - city.y;
    const float distance = dx * dx + dy * dy;
    if (!nearest || distance < nearestDistance) {
      nearest = &zone;
      nearestDistance = distance;
    }
  }
  if (!nearest) return;
  city.x = nearest->x;
  city.y = nearest->y;
  city.z = nearest->z;
  city.zone = *nearest;
}

}  // namespace

std::vector<TravelDestination> FromZones(const std::vector<ZoneRecord>& zones) {
  std::vector<TravelDestination> list;
  for (const ZoneRecord& zone : zones) {
    const std::string name = IsCity(zone) ? zone.label : DistrictName(zone, zones);
    // Zones that share a label are one place, offered at its largest box.
    auto same = std::find_if(list.begin(), list.end(),
                             [&](const TravelDestination& d) { return d.zone.label == zone.label; });
    if (same == list.end()) {
      list.push_back({name, zone.x, zone.y, zone.z, zone});
    } else if (Area(zone) > Area(same->zone)) {
      *same = {name, zone.x, zone.y, zone.z, zone};
    }
  }
  for (TravelDestination& destination : list) {
    if (destination.name.starts_with(ZoneFiles::CityPrefix)) CentreCity(destination, zones);
  }
  // Travel actions are labelled and listed by these names: equal names must not swap places
  // from one run to the next.
  std::stable_sort(list.begin(), list.end(),
                   [](const TravelDestination& a, const TravelDestination& b) { return a.name < b.name; });
  return list;
}

void Build() {
  // Once a run: a game without zone files stays without destinations, and says so once.
  if (g_built) return;
  g_built = true;
  const std::string folder = GameFiles::Folder();
  std::vector<ZoneRecord> zones;
  if (!ZoneFiles::Read(folder, zones)) {
    Log::Print("Travel destinations: 0 places - cannot open %sdata/gta.dat", folder.c_str());
    return;
  }
  g_list = FromZones(zones);
  Log::Print("Travel destinations: %u places from %u zones named by %sdata/gta.dat",
             static_cast<unsigned>(g_list.size()), static_cast<unsigned>(zones.size()), folder.c_str());
}

const std::vector<TravelDestination>& List() { return g_list; }

}  // namespace TravelDestinations
