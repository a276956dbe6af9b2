// The game's zone files: the named areas of the map, as "data/gta.dat" lists them. Only
// city zones (type 3) and district zones (type 0) with a usable box are kept.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

struct ZoneRecord {
  std::string label;     // "City: " and the city's name, or the district's text key (1 to 7 characters)
  std::string zoneName;  // the zone's own name, the line's first field
  float x, y;            // centre of the box
  float z;               // where a ground search starts: the box's top plus 100, within 1000..5000
  float minX, minY, maxX, maxY;
};

namespace ZoneFiles {

constexpr const char* CityPrefix = "City: ";

// The zones of every zone file that "data/gta.dat" names under the game folder (with its
// trailing separator), in file and line order. False when "data/gta.dat" cannot be opened;
// a zone file that cannot be opened adds nothing.
bool Read(const std::string& gameFolder, std::vector<ZoneRecord>& zones);

// The zones of one open zone file.
std::vector<ZoneRecord> ReadZonFile(FILE* file);

// The zone-file path an "IPL" line of gta.dat names; false for other lines, for other
// kinds of file and for paths that would leave the game folder.
bool ZonePathOf(const std::string& line, std::string& path);

}  // namespace ZoneFiles
