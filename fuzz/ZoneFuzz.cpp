// Zone files as the travel destinations read them. Every zone kept has a box that is
// really one and a ground search height within the game's range.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "trainer/travel/ZoneFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* file = std::fopen(fuzz::WriteInput("map.zon", data, size).c_str(), "r");
  const std::vector<ZoneRecord> zones = ZoneFiles::ReadZonFile(file);
  std::fclose(file);
  for (const ZoneRecord& zone : zones) {
    fuzz::Require(zone.minX < zone.maxX && zone.minY < zone.maxY && std::isfinite(zone.x) && std::isfinite(zone.y) &&
                      zone.z >= 1000.0f && zone.z <= 5000.0f && !zone.label.empty(),
                  "a zone has a label, a box and a start height from 1000 to 5000");
  }
  return 0;
}
