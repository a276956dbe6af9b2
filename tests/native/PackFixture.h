// Asset packs written byte by byte, as the format says, for the bundle's and the packer's
// tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct PackEntry {
  std::string name;
  std::string data;
};

inline void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

inline std::vector<uint8_t> OpakBytes(const std::vector<PackEntry>& entries, uint32_t version = 1) {
  std::vector<uint8_t> out = {'O', 'P', 'A', 'K'};
  PutLe(out, version, 4);
  PutLe(out, static_cast<uint32_t>(entries.size()), 4);
  for (const PackEntry& e : entries) {
    PutLe(out, static_cast<uint32_t>(e.name.size()), 2);
    out.insert(out.end(), e.name.begin(), e.name.end());
    PutLe(out, static_cast<uint32_t>(e.data.size()), 4);
    out.insert(out.end(), e.data.begin(), e.data.end());
  }
  return out;
}

}  // namespace testsupport
