// The little-endian numbers of the files we read (our own formats and the game's), taken
// byte by byte: a field may sit at any offset, and the natively built tests must read
// them the way the game's machine does.
#pragma once

#include <cstdint>
#include <cstring>

namespace LittleEndian {

inline uint16_t U16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | bytes[1] << 8); }

inline uint32_t U32(const uint8_t* bytes) {
  return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
}

inline int32_t I32(const uint8_t* bytes) { return static_cast<int32_t>(U32(bytes)); }

inline float F32(const uint8_t* bytes) {
  const uint32_t bits = U32(bytes);
  float value;
  std::memcpy(&value, &bits, 4);
  return value;
}

inline void PutU32(uint8_t* bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace LittleEndian
