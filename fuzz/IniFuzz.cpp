// The private-profile reader on any file: its section names, the first sections key by key
// (as text, and as the numbers the settings make of them) and a write into it.
#include <cstdint>
#include <string>
#include <vector>

#include "data/Ini.h"
#include "fuzz/FuzzSupport.h"

namespace {

// Each lookup reads the file afresh: a few sections and keys cover the reader, more only
// slow every input down.
constexpr size_t kSectionsRead = 4;
constexpr size_t kKeysRead = 8;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::WriteInput("settings.ini", data, size);
  const std::vector<std::string> sections = Ini::SectionNames(path);
  for (size_t s = 0; s < sections.size() && s < kSectionsRead; ++s) {
    const std::string& section = sections[s];
    Ini::HasSection(path, section);
    Ini::SectionHasEntries(path, section);
    const Ini::Pairs pairs = Ini::ReadSection(path, section);
    for (size_t k = 0; k < pairs.size() && k < kKeysRead; ++k) {
      const std::string& key = pairs[k].first;
      Ini::HasKey(path, section, key);
      Ini::ReadRaw(path, section, key, " default ", 4);
      const std::string value = Ini::ReadString(path, section, key, "");
      Ini::ToInt32(value.c_str(), 0);
      Ini::ToUnsigned32(value.c_str(), 16);
      Ini::ToDouble(value.c_str());
    }
  }
  Ini::WriteString(path, sections.empty() ? "Phone" : sections[0], "Key", "value");
  Ini::ReadString(path, "Phone", "Key", "");
  return 0;
}
