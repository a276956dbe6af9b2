/*
 * Turns the zone lines of the installed map into records with a label, a box and a starting point
 * for a ground search. Read walks the main list and ZonePathOf picks out the zone-file paths.
 * ReadZonFile then passes each line of such a file to ReadZoneLine, which either fills a whole
 * record or refuses the line. Refused lines are dropped silently, so one bad entry does not cost
 * the rest of its file.
 */
#include "trainer/travel/ZoneFiles.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "host/Platform.h"
#include "host/Text.h"
#include "trainer/catalogues/GameFiles.h"

namespace ZoneFiles {
namespace {

constexpr size_t kFieldCount = 10;
constexpr size_t kMaxLabelLength = 7;  // the game's text keys
// The limit itself is refused, and it also keeps a zone's level small enough for the cast to int.
constexpr float kMaxCoordinate = 200000.0f;
constexpr float kSearchAbove = 100.0f;
constexpr float kLowestStart = 1000.0f;
constexpr float kHighestStart = 5000.0f;
constexpr int kZoneTypeDistrict = 0;
constexpr int kZoneTypeCity = 3;

// The city names by a city zone's level, 1 to 15.
constexpr const char* kCities[] = {
    "Los Santos",   "San Fierro",   "Las Venturas", "Desert",      "Liberty City / New York",
    "Vice City / Miami", "Minwall", "Carcer City",  "Cheyenne",    "Philadelphia",
    "Jackalope",    "Cottonmouth",  "Upstate Liberty", "Bullworth", "Minooka County",
};

// A number that is the whole field, finite and of a size a map can have.
bool Number(std::string_view field, float& value) {
  // std::from_chars does not accept a leading plus sign, so one is dropped first.
  if (!field.empty() && field[0] == '+') field.remove_prefix(1);
  if (field.empty()) return false;
  const char* end = field.data() + field.size();
  const std::from_chars_result read = std::from_chars(field.data(), end, value);
  // Comparing with the end refuses trailing text such as "12abc"; the finite test is needed
  // because from_chars also reads "inf" and "nan".
  return read.ec == std::errc() && read.ptr == end && std::isfinite(value) && std::fabs(value) < kMaxCoordinate;
}

bool ReadZoneLine(std::string_view line, ZoneRecord& zone) {
  line = line.substr(0, line.find('#'));
  std::vector<std::string_view> fields;
  for (size_t at = 0;;) {
    const size_t comma = line.find(',', at);
    // The last field has no comma after it, so npos makes substr take the rest of the line.
    const size_t length = comma == std::string_view::npos ? std::string_view::npos : comma - at;
    fields.push_back(Text::Trim(line.substr(at, length), Text::kBlanksAndLineEnds));
    if (comma == std::string_view::npos) break;
    at = comma + 1;
  }
  // Section markers and blank lines fail here, as they do not split into ten fields. The label
  // must fit even for a city, which does not use it.
  if (fields.size() != kFieldCount || fields[0].empty() || fields[9].empty() || fields[9].size() > kMaxLabelLength) {
    return false;
  }
  float number[8];  // type, min x, min y, min z, max x, max y, max z, level
  for (size_t i = 0; i < 8; ++i) {
    if (!Number(fields[i + 1], number[i])) return false;
  }
  const float type = number[0], minX = number[1], minY = number[2], minZ = number[3];
  const float maxX = number[4], maxY = number[5], maxZ = number[6], level = number[7];
  // A box may be flat in height but needs a real width and depth; swapped corners are refused, not
  // reordered.
  if (!(minX < maxX && minY < maxY && minZ <= maxZ)) return false;

  if (type == kZoneTypeCity) {
    // Level 3.9 becomes 3 and gives "Las Venturas"; 0.5 becomes 0 and is refused.
    const int city = static_cast<int>(level);  // cut toward zero, as the game reads it
    if (city < 1 || city > static_cast<int>(std::size(kCities))) return false;
    zone.label = std::string(CityPrefix) + kCities[city - 1];
  } else if (type == kZoneTypeDistrict) {
    if (fields[9] == "UNUSED") return false;
    zone.label = std::string(fields[9]);
  } else {
    return false;
  }
  zone.zoneName = std::string(fields[0]);
  zone.x = (minX + maxX) / 2;
  zone.y = (minY + maxY) / 2;
  // A top of 500 gives 600, raised to 1000; 2000 gives 2100; 6000 is held at 5000.
  zone.z = std::clamp(maxZ + kSearchAbove, kLowestStart, kHighestStart);
  zone.minX = minX;
  zone.minY = minY;
  zone.maxX = maxX;
  zone.maxY = maxY;
  return true;
}

}  // namespace

// The file stays open; closing it is the caller's job.
std::vector<ZoneRecord> ReadZonFile(FILE* file) {
  std::vector<ZoneRecord> zones;
  std::string line;
  while (GameFiles::ReadLine(file, line)) {
    ZoneRecord zone;
    if (ReadZoneLine(line, zone)) zones.push_back(std::move(zone));
  }
  return zones;
}

bool ZonePathOf(const std::string& raw, std::string& path) {
  const std::string_view line = Text::Trim(std::string_view(raw).substr(0, raw.find('#')), Text::kBlanksAndLineEnds);
  // The keyword must be in capitals and followed by a space. On false, path keeps its old value.
  if (line.size() < 5 || line.substr(0, 4) != "IPL ") return false;
  const std::string_view named = Text::Trim(line.substr(4), Text::kBlanksAndLineEnds);
  // The path is opened under the game folder: nothing that climbs out of it or names a drive.
  if (!Text::EndsWithNoCase(named, ".zon") || named.find("..") != std::string_view::npos ||
      named.find(':') != std::string_view::npos) {
    return false;
  }
  path = std::string(named);
  return true;
}

bool Read(const std::string& gameFolder, std::vector<ZoneRecord>& zones) {
  FILE* list = Platform::OpenFile(gameFolder + "data/gta.dat", "r");
  if (!list) return false;
  std::string line, path;
  while (GameFiles::ReadLine(list, line)) {
    if (!ZonePathOf(line, path)) continue;
    if (FILE* file = Platform::OpenFile(gameFolder + path, "r")) {
      std::vector<ZoneRecord> read = ReadZonFile(file);
      std::fclose(file);
      // Appends, so records the caller already had stay in front and duplicates are kept.
      zones.insert(zones.end(), std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
    }
  }
  std::fclose(list);
  return true;
}

}  // namespace ZoneFiles
