/*
 * Reads the directory of a VER2 archive: the tag, a little-endian entry count, then 32-byte
 * records.
 */
#include "trainer/ImgDirectory.h"

#include <algorithm>
#include <cstring>

namespace ImgDirectory {
namespace {

constexpr size_t kEntrySize = 32;
constexpr size_t kNameSize = 24;

uint32_t Le32(const uint8_t* bytes) {
  return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

}  // namespace

// The file must stand at its start. A wrong tag or a count above MaxEntries gives an empty list; a
// file that ends early gives the whole records read so far.
std::vector<ImgDirectoryEntry> Read(FILE* file) {
  std::vector<ImgDirectoryEntry> entries;
  uint8_t header[8];
  if (!file || std::fread(header, 1, 4, file) != 4 || std::memcmp(header, "VER2", 4) != 0) return entries;
  if (std::fread(header + 4, 1, 4, file) != 4) return entries;
  const uint32_t count = Le32(header + 4);
  if (count > MaxEntries) return entries;
  entries.reserve(count);
  uint8_t entry[kEntrySize];
  while (entries.size() < count && std::fread(entry, 1, kEntrySize, file) == kEntrySize) {
    const char* name = reinterpret_cast<const char*>(entry + 8);
    // A name that fills all 24 bytes has no zero; the search then stops at the field's end.
    entries.push_back({Le32(entry), static_cast<uint16_t>(entry[4] | entry[5] << 8),
                       std::string(name, static_cast<size_t>(std::find(name, name + kNameSize, '\0') - name))});
  }
  return entries;
}

}  // namespace ImgDirectory
