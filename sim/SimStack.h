// One thread's stack as the game sees it: where the plug-in's HostBlock and HostText put
// what they hand the game, in a range of the simulated address space of its own, as each
// real thread has a stack of its own. Only the thread that owns it takes blocks and gives
// them back, nearly always the last one taken first, so neither needs a lock: the seam
// takes and gives back a block around most calls, and a lock each time would cost more than
// the call.
//
// Any thread may ask whether an address is still held (the game reading a text after the
// plug-in gave it back), or give back a block it did not take. Each block is one atomic
// word (where it starts, its length, whether it was given back), so a reader never sees
// half a block, and the owner never waits for a reader: a block held while a reader looks
// keeps its place, and a block given back elsewhere is marked by an exchange that fails if
// the owner reused the place meanwhile.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "host/HostMemory.h"

namespace sim {

class SimStack {
 public:
  // Blocks held at once: deeper than any nesting of the plug-in's calls.
  static constexpr uint32_t kBlocks = 64;
  static constexpr uint32_t kAlignment = 16;

  // Where the stack lies; before its owner takes the first block.
  void Place(HostAddr base, uint32_t size);
  bool Covers(HostAddr address) const { return address - base_ < size_; }

  // The owner's: a block of at least size bytes (a multiple of kAlignment), or 0 when it
  // does not fit. Inline, as is giving back the block on top: the seam does both around
  // most calls.
  HostAddr Take(uint32_t size) {
    const uint32_t count = count_.load(std::memory_order_relaxed);
    const uint64_t rounded = size ? (uint64_t(size) + kAlignment - 1) & ~uint64_t(kAlignment - 1) : kAlignment;
    if (count == kBlocks || rounded > size_ - top_) return 0;
    const uint32_t offset = top_;
    blocks_[count].store(Block(offset, static_cast<uint32_t>(rounded)), std::memory_order_relaxed);
    count_.store(count + 1, std::memory_order_release);
    top_ = offset + static_cast<uint32_t>(rounded);
    return base_ + offset;
  }
  // The owner's: gives back the block that starts at address; false when none does.
  bool GiveBack(HostAddr address) {
    const uint32_t count = count_.load(std::memory_order_relaxed);
    if (count) {
      const uint64_t top = blocks_[count - 1].load(std::memory_order_relaxed);
      if (base_ + Offset(top) == address && !GivenBack(top)) {
        Drop(count - 1);
        return true;
      }
    }
    return GiveBackBelow(address);
  }
  // Another thread's: the same; the owner drops the block once those above it are gone.
  bool GiveBackElsewhere(HostAddr address);
  // Any thread's: a block taken and not given back holds address.
  bool Holds(HostAddr address) const;

 private:
  // A block as one word: its offset in the stack, its length, and whether it was given back
  // (the lowest bit: offsets and lengths are multiples of kAlignment).
  static uint64_t Block(uint32_t offset, uint32_t length) { return uint64_t(length) << 32 | offset; }
  static uint32_t Offset(uint64_t block) { return static_cast<uint32_t>(block) & ~1u; }
  static uint32_t Length(uint64_t block) { return static_cast<uint32_t>(block >> 32); }
  static bool GivenBack(uint64_t block) { return block & 1; }
  // The block held that starts at offset, or kBlocks.
  uint32_t Find(uint32_t offset) const;
  // The owner's: drops the blocks on top from count down that were given back.
  void Drop(uint32_t count) {
    while (count > 0 && GivenBack(blocks_[count - 1].load(std::memory_order_acquire))) --count;
    count_.store(count, std::memory_order_release);
    const uint64_t top = count ? blocks_[count - 1].load(std::memory_order_relaxed) : 0;
    top_ = Offset(top) + Length(top);
  }
  // The owner's: gives back a block under the top one.
  bool GiveBackBelow(HostAddr address);

  HostAddr base_ = 0;
  uint32_t size_ = 0;
  uint32_t top_ = 0;  // the owner's: where the next block goes
  std::atomic<uint32_t> count_{0};
  std::array<std::atomic<uint64_t>, kBlocks> blocks_{};
};

}  // namespace sim
