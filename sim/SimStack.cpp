#include "sim/SimStack.h"

#include <algorithm>
#include <thread>

namespace sim {

void SimStack::Place(HostAddr base, uint32_t size) {
  base_ = base;
  size_ = size;
}

void SimStack::BeginChange() {
  sequence_.store(sequence_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_release);
}

void SimStack::EndChange() {
  sequence_.store(sequence_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

template <class Read>
auto SimStack::ReadSteady(Read read) const {
  for (;;) {
    const uint32_t before = sequence_.load(std::memory_order_acquire);
    if (!(before & 1)) {
      const auto result = read();
      std::atomic_thread_fence(std::memory_order_acquire);
      if (sequence_.load(std::memory_order_relaxed) == before) return result;
    }
    std::this_thread::yield();
  }
}

uint32_t SimStack::Find(uint32_t offset) const {
  // From the top: the block given back is nearly always the last one taken.
  for (uint32_t i = count_.load(std::memory_order_relaxed); i-- > 0;) {
    const Block& block = blocks_[i];
    if (block.offset.load(std::memory_order_relaxed) == offset && !block.givenBack.load(std::memory_order_relaxed)) {
      return i;
    }
  }
  return kBlocks;
}

void SimStack::DropGivenBack() {
  uint32_t count = count_.load(std::memory_order_relaxed);
  while (count > 0 && blocks_[count - 1].givenBack.load(std::memory_order_relaxed)) --count;
  count_.store(count, std::memory_order_relaxed);
}

HostAddr SimStack::Take(uint32_t size) {
  const uint64_t rounded = std::max<uint64_t>(kAlignment, (uint64_t(size) + kAlignment - 1) & ~uint64_t(kAlignment - 1));
  BeginChange();
  DropGivenBack();
  const uint32_t count = count_.load(std::memory_order_relaxed);
  const uint32_t top = count ? blocks_[count - 1].offset.load(std::memory_order_relaxed) +
                                   blocks_[count - 1].length.load(std::memory_order_relaxed)
                             : 0;
  HostAddr at = 0;
  if (count < kBlocks && top + rounded <= size_) {
    Block& block = blocks_[count];
    block.offset.store(top, std::memory_order_relaxed);
    block.length.store(static_cast<uint32_t>(rounded), std::memory_order_relaxed);
    block.givenBack.store(false, std::memory_order_relaxed);
    count_.store(count + 1, std::memory_order_relaxed);
    at = base_ + top;
  }
  EndChange();
  return at;
}

bool SimStack::GiveBack(HostAddr address) {
  if (!Covers(address)) return false;
  const uint32_t index = Find(address - base_);
  if (index == kBlocks) return false;
  BeginChange();
  blocks_[index].givenBack.store(true, std::memory_order_relaxed);
  DropGivenBack();
  EndChange();
  return true;
}

bool SimStack::GiveBackElsewhere(HostAddr address) {
  if (!Covers(address)) return false;
  // The owner changes nothing at or below a block it holds but does not give back itself:
  // the index found stays that block's until it is marked.
  const uint32_t index = ReadSteady([&] { return Find(address - base_); });
  if (index == kBlocks) return false;
  blocks_[index].givenBack.store(true, std::memory_order_release);
  return true;
}

bool SimStack::Holds(HostAddr address) const {
  if (!Covers(address)) return false;
  const uint32_t offset = address - base_;
  return ReadSteady([&] {
    for (uint32_t i = 0; i < count_.load(std::memory_order_relaxed); ++i) {
      const Block& block = blocks_[i];
      const uint32_t start = block.offset.load(std::memory_order_relaxed);
      if (offset >= start && offset - start < block.length.load(std::memory_order_relaxed) &&
          !block.givenBack.load(std::memory_order_relaxed)) {
        return true;
      }
    }
    return false;
  });
}

}  // namespace sim
