// RenderWare's records inside the game, read for the model preview through the seam's safe
// read: a pointer that leads nowhere is a failed read (the scene or the rig fails), never a
// fault. The layouts are the host table's (HostOffset), marked there as unstated.
#pragma once

#include <cstdint>
#include <vector>

#include "host/HostMemory.h"

namespace RwRecords {

template <class T>
bool Read(HostAddr address, T& out) {
  return address && HostMem::SafeRead(address, &out, sizeof(T)) == sizeof(T);
}

inline HostAddr ReadAddr(HostAddr address) {
  HostAddr value = 0;
  return Read(address, value) ? value : 0;
}

// count records of T; false (out sized anyway) when any byte is unreadable.
template <class T>
bool ReadArray(HostAddr address, uint32_t count, std::vector<T>& out) {
  out.resize(count);
  if (count == 0) return true;
  const uint64_t bytes = static_cast<uint64_t>(count) * sizeof(T);
  if (!address || bytes > 0x10000000) return false;
  return HostMem::SafeRead(address, out.data(), static_cast<uint32_t>(bytes)) == bytes;
}

// The atomics of a clump in RenderWare's order (its list from the head), at most 4096;
// visit returns false to stop.
template <class F>
void ForEachAtomic(HostAddr clump, F&& visit) {
  const HostAddr head = clump + HostOffset::ClumpAtomicList;
  HostAddr link = ReadAddr(head);
  for (int n = 0; link && link != head && n < 4096; ++n) {
    if (!visit(link - HostOffset::AtomicInClumpLink)) return;
    link = ReadAddr(link);
  }
}

}  // namespace RwRecords
