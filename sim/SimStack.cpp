#include "sim/SimStack.h"

namespace sim {

void SimStack::Place(HostAddr base, uint32_t size) {
  base_ = base;
  size_ = size;
}

uint32_t SimStack::Find(uint32_t offset) const {
  // From the top: the block given back is nearly always the last one taken.
  for (uint32_t i = count_.load(std::memory_order_acquire); i-- > 0;) {
    const uint64_t block = blocks_[i].load(std::memory_order_acquire);
    if (Offset(block) == offset && !GivenBack(block)) return i;
  }
  return kBlocks;
}

bool SimStack::GiveBackBelow(HostAddr address) {
  if (!Covers(address)) return false;
  const uint32_t index = Find(address - base_);
  if (index == kBlocks) return false;
  blocks_[index].fetch_or(1, std::memory_order_acq_rel);
  Drop(count_.load(std::memory_order_relaxed));
  return true;
}

bool SimStack::GiveBackElsewhere(HostAddr address) {
  if (!Covers(address)) return false;
  const uint32_t index = Find(address - base_);
  if (index == kBlocks) return false;
  // Marked only if the place still holds the block found: the owner may have dropped it
  // and put another there meanwhile.
  uint64_t block = blocks_[index].load(std::memory_order_acquire);
  return Offset(block) == address - base_ && !GivenBack(block) &&
         blocks_[index].compare_exchange_strong(block, block | 1, std::memory_order_acq_rel);
}

bool SimStack::Holds(HostAddr address) const {
  if (!Covers(address)) return false;
  const uint32_t offset = address - base_;
  for (uint32_t i = 0, count = count_.load(std::memory_order_acquire); i < count; ++i) {
    const uint64_t block = blocks_[i].load(std::memory_order_acquire);
    if (!GivenBack(block) && offset - Offset(block) < Length(block)) return true;
  }
  return false;
}

}  // namespace sim
