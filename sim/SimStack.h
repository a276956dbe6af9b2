// One thread's stack as the game sees it: where the plug-in's HostBlock and HostText put
// what they hand the game, in a range of the simulated address space of its own, as each
// real thread has a stack of its own. Only the thread that owns it takes blocks and gives
// them back, nearly always the last one taken first, so neither needs a lock: the seam
// takes and gives back a block around most calls, and a lock each time would cost more than
// the call.
//
// Any thread may ask whether an address is still held (the game reading a text after the
// plug-in gave it back), or give back a block it did not take. The owner changes the stack
// under a sequence count; a reader reads again whenever the count was odd or moved while it
// read, so the owner never waits for a reader.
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

  // The owner's: a block of at least size bytes, or 0 when it does not fit.
  HostAddr Take(uint32_t size);
  // The owner's: gives back the block that starts at address; false when none does.
  bool GiveBack(HostAddr address);
  // Another thread's: the same; the owner drops the block once those above it are gone.
  bool GiveBackElsewhere(HostAddr address);
  // Any thread's: a block taken and not given back holds address.
  bool Holds(HostAddr address) const;

 private:
  // Relaxed atomics: a reader may read them while the owner writes, and tells from the
  // sequence count whether what it read holds together.
  struct Block {
    std::atomic<uint32_t> offset{0};
    std::atomic<uint32_t> length{0};
    std::atomic<bool> givenBack{false};
  };
  void BeginChange();
  void EndChange();
  // Drops the blocks given back that lie on top; during a change.
  void DropGivenBack();
  template <class Read>
  auto ReadSteady(Read read) const;
  // The block that starts at offset and is held, or kBlocks.
  uint32_t Find(uint32_t offset) const;

  HostAddr base_ = 0;
  uint32_t size_ = 0;
  std::atomic<uint32_t> sequence_{0};
  std::atomic<uint32_t> count_{0};
  std::array<Block, kBlocks> blocks_{};
};

}  // namespace sim
