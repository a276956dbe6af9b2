// gta.dat files as the zone reader follows them, in a game folder that holds two zone
// files. A path it accepts never leaves the game folder.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "tests/native/GameFileFixtures.h"
#include "trainer/catalogues/GameFiles.h"
#include "trainer/travel/ZoneFiles.h"

namespace {

void WriteText(const std::string& name, const std::string& text) {
  fuzz::WriteInput(name, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  WriteText("data/map.zon", fixtures::kMapZon);
  WriteText("data/info.zon", fixtures::kInfoZon);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteInput("data/gta.dat", data, size);
  std::vector<ZoneRecord> zones;
  ZoneFiles::Read(fuzz::Folder(), zones);

  const std::string text(reinterpret_cast<const char*>(data), size);
  for (size_t at = 0; at <= text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string path;
    if (ZoneFiles::ZonePathOf(text.substr(at, end - at), path)) {
      fuzz::Require(path.find("..") == std::string::npos && path.find(':') == std::string::npos,
                    "a zone path names no parent folder and no drive");
    }
    at = end + 1;
  }
  return 0;
}
