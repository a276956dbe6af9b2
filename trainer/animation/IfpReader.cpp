#include "trainer/animation/IfpReader.h"

#include <algorithm>
#include <cstring>

namespace IfpReader {
namespace {

constexpr size_t kNameSize = 24;
constexpr size_t kHeaderSize = 36;     // file header, animation header and object header alike
constexpr size_t kCountOffset = 32;
constexpr uint32_t kMaxLibraryLength = 15;  // the game's animation block names

// A cursor that never reads past the end: every length from the file is checked against
// what remains before it is used.
struct Cursor {
  const uint8_t* data;
  size_t size;
  size_t at;

  size_t Remaining() const { return size - at; }
  bool Read32(uint32_t& value) {
    if (Remaining() < 4) return false;
    value = uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 | uint32_t(data[at + 2]) << 16 |
            uint32_t(data[at + 3]) << 24;
    at += 4;
    return true;
  }
  bool Skip(uint64_t count) {
    if (Remaining() < count) return false;
    at += static_cast<size_t>(count);
    return true;
  }
};

bool WalkObject(Cursor& cursor) {
  if (cursor.Remaining() < kHeaderSize) return false;
  cursor.Skip(kNameSize);
  uint32_t type = 0, frames = 0, unused = 0;
  if (!cursor.Read32(type) || !cursor.Read32(frames) || !cursor.Read32(unused)) return false;
  if ((type != 3 && type != 4) || frames > MaxFrames) return false;
  const uint64_t frameSize = type == 3 ? 10 : 16;
  return cursor.Skip(uint64_t(frames) * frameSize);
}

}  // namespace

bool ReadNames(const uint8_t* data, size_t size, const std::string& library, std::vector<AnimationEntry>& catalogue) {
  if (!data || size < kHeaderSize || std::memcmp(data, "ANP3", 4) != 0) return false;
  if (library.empty() || library.size() > kMaxLibraryLength) return false;
  Cursor cursor{data, size, kCountOffset};
  uint32_t animations = 0;
  if (!cursor.Read32(animations) || animations > MaxAnimations) return false;

  std::vector<AnimationEntry> found;
  for (uint32_t a = 0; a < animations; ++a) {
    if (cursor.Remaining() < kHeaderSize) return false;
    const char* name = reinterpret_cast<const char*>(data + cursor.at);
    const size_t nameLength = static_cast<size_t>(std::find(name, name + kNameSize, '\0') - name);
    cursor.Skip(kNameSize);
    uint32_t objects = 0, unused = 0;
    if (!cursor.Read32(objects) || !cursor.Read32(unused) || !cursor.Read32(unused)) return false;
    if (objects > MaxObjects) return false;
    for (uint32_t o = 0; o < objects; ++o) {
      if (!WalkObject(cursor)) return false;
    }
    // A name that fills its whole field has no end the game could rely on: left out, while
    // the file's other animations stay.
    if (nameLength >= 1 && nameLength < kNameSize) found.push_back({library, std::string(name, nameLength)});
  }
  catalogue.insert(catalogue.end(), found.begin(), found.end());
  return true;
}

}  // namespace IfpReader
