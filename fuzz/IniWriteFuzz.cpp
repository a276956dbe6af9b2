// A private-profile write into any file keeps the round trip (tests/shared/IniRoundTrip.h):
// the value reads back as written, everything else reads as before, and the same write
// again changes no byte. An input is three lines, the section, the key and the value, then
// the file's bytes; a write the profile calls could not read back as written is skipped.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "tests/shared/IniRoundTrip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::string lines[3];
  for (std::string& line : lines) {
    const size_t end = rest.find('\n');
    if (end == std::string_view::npos) return 0;
    line = rest.substr(0, end);
    rest.remove_prefix(end + 1);
  }
  const auto& [section, key, value] = lines;
  if (!inicases::Writable(section, key, value)) return 0;
  const std::string path =
      fuzz::WriteInput("settings.ini", reinterpret_cast<const uint8_t*>(rest.data()), rest.size());
  const std::string broke = inicases::CheckWrite(path, section, key, value);
  if (!broke.empty()) {
    std::fprintf(stderr, "fuzz: [%s] %s=%s: %s\n", section.c_str(), key.c_str(), value.c_str(), broke.c_str());
  }
  fuzz::Require(broke.empty(), "a write reads back as written and leaves the rest as it was");
  return 0;
}
