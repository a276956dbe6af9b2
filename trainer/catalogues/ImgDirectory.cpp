/*
 * Decodes an archive's directory: an eight-byte header of tag and count, then fixed 32-byte rows.
 */
#include "trainer/catalogues/ImgDirectory.h"

#include <algorithm>
#include <cstring>

#include "data/LittleEndian.h"

namespace ImgDirectory {
namespace {

using LittleEndian::U32;

constexpr size_t kEntrySize = 32;
constexpr size_t kNameSize = 24;

}  // namespace

std::vector<ImgDirectoryEntry> Read(FILE* file) {
  std::vector<ImgDirectoryEntry> entries;
  uint8_t header[8];
  if (!file || std::fread(header, 1, 4, file) != 4 || std::memcmp(header, "VER2", 4) != 0) return entries;
  if (std::fread(header + 4, 1, 4, file) != 4) return entries;
  const uint32_t count = U32(header + 4);
  // Checked before reserve, so a corrupt count cannot ask for a huge allocation.
  if (count > MaxEntries) return entries;
  entries.reserve(count);
  uint8_t entry[kEntrySize];
  while (entries.size() < count && std::fread(entry, 1, kEntrySize, file) == kEntrySize) {
    const char* name = reinterpret_cast<const char*>(entry + 8);
    // Bytes 4 and 5 hold the size, low byte first: 0x10, 0x02 gives 0x0210, or 528 sectors. A name
    // that fills all 24 bytes has no terminator, so the search stops there.
    entries.push_back({U32(entry), static_cast<uint16_t>(entry[4] | entry[5] << 8),
                       std::string(name, static_cast<size_t>(std::find(name, name + kNameSize, '\0') - name))});
  }
  return entries;
}

}  // namespace ImgDirectory
