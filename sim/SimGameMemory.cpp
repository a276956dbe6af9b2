// The simulated game's memory as the seam reads and writes it (HostMem's reads, writes
// and queries, host/HostMemory.h): through each thread's cache of pages, or under
// the game's lock where a page is not cached or the access faults; and the game's own peeks
// and pokes, which go the same way.
#include "sim/SimGame.h"

#include <cstring>
#include <memory>

#include "sim/SimGameParts.h"

namespace sim {

// The game's own reads and writes go where the seam's go: through the thread's cache of
// pages, or under the lock, so that they never meet another thread changing the pages.
uint32_t SimGame::Peek32(HostAddr address) {
  uint32_t value = 0;
  if (!PeekBytes(address, &value, 4)) Fault("sim read of unmapped %08X", address);
  return value;
}

uint8_t SimGame::Peek8(HostAddr address) {
  uint8_t value = 0;
  if (!PeekBytes(address, &value, 1)) Fault("sim read of unmapped %08X", address);
  return value;
}

float SimGame::PeekFloat(HostAddr address) { return std::bit_cast<float>(Peek32(address)); }

void SimGame::Poke32(HostAddr address, uint32_t value) {
  if (!PokeBytes(address, &value, 4)) Fault("sim write of unmapped %08X", address);
}

void SimGame::Poke8(HostAddr address, uint8_t value) {
  if (!PokeBytes(address, &value, 1)) Fault("sim write of unmapped %08X", address);
}

void SimGame::PokeFloat(HostAddr address, float value) { Poke32(address, std::bit_cast<uint32_t>(value)); }

std::string SimGame::PeekString(HostAddr address, uint32_t limit) {
  std::string text;
  if (!address) return text;
  for (uint32_t i = 0; i < limit; ++i) {
    char c = 0;
    if (!PeekBytes(address + i, &c, 1)) {
      Fault("sim string runs into unmapped %08X", address + i);
      break;
    }
    if (!c) break;
    text.push_back(c);
  }
  return text;
}

SeamThread& SimGame::JoinSeam() {
  auto record = std::make_unique<SeamThread>();
  SeamThread* seam = record.get();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    seamThreads_.push_back(std::move(record));
  }
  parts::t_seam = parts::ThreadSeam{id_, seam};
  return *seam;
}

uint8_t* SimGame::FindPage(HostAddr address, Access access) {
  const uint32_t page = address / SimMemory::kPageSize;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The generation before the look-up: pages changed during it leave the entry stale.
    const uint64_t memory = memory_.Generation();
    uint32_t protect = 0;
    uint8_t* bytes = memory_.PageBytes(address, protect);
    if (!bytes) return nullptr;
    parts::CachedPage& cached = parts::t_pages[page % parts::kCachedPages];
    cached = parts::CachedPage{id_, memory, page, {}};
    cached.open[static_cast<int>(Access::Read)] = SimMemory::IsReadable(protect) ? bytes : nullptr;
    cached.open[static_cast<int>(Access::Write)] = SimMemory::IsWritable(protect) ? bytes : nullptr;
    cached.open[static_cast<int>(Access::Peek)] = bytes;
    cached.open[static_cast<int>(Access::Poke)] = bytes;
  }
  return ThreadPage(address, access);
}

bool SimGame::TransferUncached(HostAddr address, void* data, uint32_t count, Access access) {
  if (parts::WithinPage(address, count)) {
    if (uint8_t* bytes = FindPage(address, access)) {
      bytes += address % SimMemory::kPageSize;
      if (Writes(access)) std::memcpy(bytes, data, count);
      else std::memcpy(data, bytes, count);
      return true;
    }
  }
  // Across pages, or where the access faults: the pages as they are now, under the lock.
  std::lock_guard<std::mutex> lock(mutex_);
  switch (access) {
    case Access::Read: return memory_.Read(address, data, count);
    case Access::Write: return memory_.Write(address, data, count);
    case Access::Peek: return memory_.Peek(address, data, count);
    case Access::Poke: return memory_.Poke(address, data, count);
  }
  return false;
}

bool SimGame::PeekBytes(HostAddr address, void* out, uint32_t count) {
  return Transfer(address, out, count, Access::Peek);
}

bool SimGame::PokeBytes(HostAddr address, const void* bytes, uint32_t count) {
  return Transfer(address, const_cast<void*>(bytes), count, Access::Poke);
}

bool SimGame::SeamRead(HostAddr address, void* out, uint32_t count) {
  parts::Bump(ThisThread().reads);
  if (Transfer(address, out, count, Access::Read)) [[likely]] return true;
  AccessFaulted(address, out, count, Access::Read);
  return false;
}

bool SimGame::SeamWrite(HostAddr address, const void* bytes, uint32_t count) {
  parts::Bump(ThisThread().writes);
  if (Transfer(address, const_cast<void*>(bytes), count, Access::Write)) [[likely]] return true;
  AccessFaulted(address, nullptr, count, Access::Write);
  return false;
}

void SimGame::AccessFaulted(HostAddr address, void* out, uint32_t count, Access access) {
  if (out) std::memset(out, 0, count);
  char line[96];
  std::snprintf(line, sizeof line, "%s of %u bytes at %08X faults", access == Access::Write ? "write" : "read", count,
                address);
  RaiseFault(Layout::AccessViolation, Layout::OurInstruction, line);
}

uint32_t SimGame::SeamSafeRead(HostAddr address, void* out, uint32_t count) {
  parts::Bump(ThisThread().reads);
  return Transfer(address, out, count, Access::Read) ? count : 0;
}

bool SimGame::SeamQuery(HostAddr address, HostMem::Region& out) {
  std::lock_guard<std::mutex> lock(mutex_);
  out = memory_.Query(address);
  return true;
}

HostAddr SimGame::AllocHeap(uint32_t size) {
  std::lock_guard<std::mutex> lock(mutex_);
  const HostAddr at = heapTop_;
  heapTop_ += (size + 15u) & ~15u;
  if (heapTop_ > Layout::HeapEnd) {
    std::fprintf(stderr, "sim: the game's heap is full\n");
    std::abort();
  }
  return at;
}

}  // namespace sim
