// The parts of the simulated game share these: the scratch range's layout, each thread's
// record with the game and its caches of pages, and the seam's inline paths (a thread's
// record, its page, a transfer through it, a defined function's run), which the memory, the
// calls and the scratch all take. Only the sim's SimGame*.cpp include it.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "sim/SimGame.h"

namespace sim {
namespace parts {

// The scratch range: a stack of its own for each of the first threads that ask, then the
// rest shared, for further threads and blocks too big for a stack. Blocks there may be held
// at once by nested calls and other threads: enough for any depth the plug-in reaches.
constexpr uint32_t kThreadStacks = 16;
constexpr uint32_t kThreadStackSize = 0x10000;
constexpr HostAddr kSharedScratch = Layout::ScratchBegin + kThreadStacks * kThreadStackSize;
static_assert(kSharedScratch < Layout::ScratchEnd);
constexpr size_t kScratchBlocks = 4096;

// The pages a thread's reads and writes found lately, each with the generation of the
// pages it was found in: the seam touches the same few pages over and over (its stack, the
// screen's size), and finds them here without the lock.
struct CachedPage {
  uint64_t game = 0;
  uint64_t memory = 0;
  uint32_t page = 0;
  uint8_t* open[4] = {};  // the bytes, by Access: null where that access faults
};
constexpr size_t kCachedPages = 32;
__attribute__((tls_model("initial-exec"))) inline thread_local std::array<CachedPage, kCachedPages> t_pages;

// A thread's record with the game it last used. The game owns the record (seamThreads_); a
// plain pointer keeps this variable free of a destructor, and so of the guard the loader
// would be asked about on every call.
struct ThreadSeam {
  uint64_t game = 0;
  SeamThread* seam = nullptr;
};
__attribute__((tls_model("initial-exec"))) inline thread_local ThreadSeam t_seam;

// A count written by one thread only: a locked add would cost the seam more than the rest of
// a read does.
inline void Bump(std::atomic<uint64_t>& count) {
  count.store(count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

// The seam's reads and writes are nearly all of a word or a small record: copied inline, not
// through a call of the library's copy.
inline void CopyBytes(void* to, const void* from, uint32_t count) {
  switch (count) {
    case 1: std::memcpy(to, from, 1); break;
    case 2: std::memcpy(to, from, 2); break;
    case 4: std::memcpy(to, from, 4); break;
    case 8: std::memcpy(to, from, 8); break;
    case 16: std::memcpy(to, from, 16); break;
    case 20: std::memcpy(to, from, 20); break;
    default: std::memcpy(to, from, count);
  }
}

// Within one page: count is not zero and the bytes end in the page they start in.
inline bool WithinPage(HostAddr address, uint32_t count) {
  return count - 1 < SimMemory::kPageSize - address % SimMemory::kPageSize;
}

inline uint32_t RoundedScratch(uint32_t size) { return (size + 15u) & ~15u; }

inline std::string HexAddress(HostAddr address) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", address);
  return text;
}

}  // namespace parts

// What a thread did through the seam, written by that thread alone and read by anyone.
struct SeamThread {
  std::atomic<uint64_t> reads{0};
  std::atomic<uint64_t> writes{0};
  std::atomic<uint64_t> calls{0};
  SimStack* stack = nullptr;  // its own, once it took a block and one was left
  bool askedForStack = false;
};

[[gnu::always_inline]] inline SeamThread& SimGame::ThisThread() {
  if (parts::t_seam.game == id_) [[likely]] return *parts::t_seam.seam;
  return JoinSeam();
}

[[gnu::always_inline]] inline uint8_t* SimGame::ThreadPage(HostAddr address, Access access) {
  const uint32_t page = address / SimMemory::kPageSize;
  const parts::CachedPage& cached = parts::t_pages[page % parts::kCachedPages];
  if (cached.game == id_ && cached.page == page && cached.memory == memory_.Generation()) [[likely]] {
    return cached.open[static_cast<int>(access)];
  }
  return nullptr;
}

[[gnu::always_inline]] inline bool SimGame::Transfer(HostAddr address, void* data, uint32_t count, Access access) {
  uint8_t* bytes = parts::WithinPage(address, count) ? ThreadPage(address, access) : nullptr;
  if (!bytes) [[unlikely]] return TransferUncached(address, data, count, access);
  bytes += address % SimMemory::kPageSize;
  if (Writes(access)) parts::CopyBytes(bytes, data, count);
  else parts::CopyBytes(data, bytes, count);
  return true;
}

[[gnu::always_inline]] inline CallResult SimGame::Run(const Function& function, CallConv conv, HostAddr self, const uint32_t* words,
                               uint32_t count) {
  if (function.conv != conv) [[unlikely]] WrongConvention(function, conv);
  return function.function(CallArgs{self, words, count});
}

}  // namespace sim
