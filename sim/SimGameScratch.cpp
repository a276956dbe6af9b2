// The plug-in's stack as the game sees it and its lasting data (HostMem's scratch blocks and
// lasting texts, host/HostMemory.h): a stack of its own for each of the first threads, a
// shared range for the rest, and read-only copies that keep their address.
#include "sim/SimGame.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "sim/SimGameParts.h"

namespace sim {

HostAddr SimGame::SeamAllocScratch(uint32_t size, const void* content) {
  SeamThread& thread = ThisThread();
  HostAddr at = thread.stack ? thread.stack->Take(size) : 0;
  if (!at) [[unlikely]] {
    at = ScratchElsewhere(thread, size);
    if (!at) return 0;
  }
  // The block as the caller gets it, written as the game's memory whatever its pages'
  // protection says: a thread's stack is always its own to write.
  const uint32_t length = content ? size : parts::RoundedScratch(size);
  uint8_t* bytes = parts::WithinPage(at, length) ? ThreadPage(at, Access::Peek) : nullptr;
  if (!bytes) [[unlikely]] {
    FillScratch(at, content, length);
    return at;
  }
  bytes += at % SimMemory::kPageSize;
  if (content) {
    std::memcpy(bytes, content, length);
    return at;
  }
  // Most blocks are a record or two of a few words: cleared inline.
  switch (length) {
    case 16: std::memset(bytes, 0, 16); break;
    case 32: std::memset(bytes, 0, 32); break;
    case 48: std::memset(bytes, 0, 48); break;
    case 64: std::memset(bytes, 0, 64); break;
    default: std::memset(bytes, 0, length);
  }
  return at;
}

HostAddr SimGame::ScratchElsewhere(SeamThread& thread, uint32_t size) {
  if (!thread.askedForStack) {
    thread.askedForStack = true;
    const uint32_t handed = stacksHanded_.fetch_add(1, std::memory_order_relaxed);
    if (handed < parts::kThreadStacks) {
      thread.stack = &stacks_[handed];
      if (const HostAddr at = thread.stack->Take(size)) return at;
    }
  }
  if (const HostAddr at = SharedScratch(size)) return at;
  RaiseFault(Layout::AccessViolation, Layout::OurInstruction, "the plug-in's stack as the game sees it overflowed");
  return 0;
}

void SimGame::FillScratch(HostAddr at, const void* content, uint32_t length) {
  static const uint8_t kZeros[256] = {};
  if (uint8_t* bytes = parts::WithinPage(at, length) ? FindPage(at, Access::Peek) : nullptr) {
    bytes += at % SimMemory::kPageSize;
    if (content) std::memcpy(bytes, content, length);
    else std::memset(bytes, 0, length);
    return;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  for (uint32_t done = 0; done < length;) {
    const uint32_t chunk = std::min<uint32_t>(length - done, content ? length : sizeof kZeros);
    memory_.Poke(at + done, content ? static_cast<const uint8_t*>(content) + done : kZeros, chunk);
    done += chunk;
  }
}

HostAddr SimGame::SharedScratch(uint32_t size) {
  std::lock_guard<std::mutex> lock(mutex_);
  const uint32_t rounded = parts::RoundedScratch(size);
  HostAddr at = parts::kSharedScratch;
  auto place = scratch_.begin();
  for (; place != scratch_.end(); ++place) {
    if (place->first - at >= rounded) break;
    at = place->first + place->second;
  }
  if (uint64_t(at) + rounded > Layout::ScratchEnd || scratch_.size() == scratch_.capacity()) return 0;
  scratch_.insert(place, {at, rounded});
  return at;
}

void SimGame::SeamFreeScratch(HostAddr address) {
  if (address >= Layout::ScratchBegin && address < parts::kSharedScratch) {
    SimStack* own = ThisThread().stack;
    if (own && own->GiveBack(address)) [[likely]] return;
    stacks_[(address - Layout::ScratchBegin) / parts::kThreadStackSize].GiveBackElsewhere(address);
    return;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  // Blocks live on the plug-in's stack: the one freed is nearly always the last one made.
  for (auto it = scratch_.rbegin(); it != scratch_.rend(); ++it) {
    if (it->first == address) {
      scratch_.erase(std::next(it).base());
      return;
    }
  }
}

bool SimGame::IsReleasedScratch(HostAddr address) {
  if (address < Layout::ScratchBegin || address >= Layout::ScratchEnd) return false;
  if (address < parts::kSharedScratch) return !stacks_[(address - Layout::ScratchBegin) / parts::kThreadStackSize].Holds(address);
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = std::upper_bound(scratch_.begin(), scratch_.end(), address,
                             [](HostAddr a, const std::pair<HostAddr, uint32_t>& block) { return a < block.first; });
  if (it == scratch_.begin()) return true;
  --it;
  return address >= it->first + it->second;
}

HostAddr SimGame::SeamLastingText(const char* text) {
  if (!text) return 0;
  const uint32_t size = static_cast<uint32_t>(std::strlen(text) + 1);
  std::lock_guard<std::mutex> lock(mutex_);
  // The same text keeps its address; what it holds now is copied there again (a buffer may
  // have been rewritten since), into a new place only when it no longer fits.
  auto found = lastingTexts_.find(text);
  if (found == lastingTexts_.end() || found->second.capacity < size) {
    const uint32_t capacity = (size + 3u) & ~3u;
    if (uint64_t(nextLastingText_) + capacity > Layout::PluginDataEnd) {
      std::fprintf(stderr, "sim: the plug-in's read-only data is full\n");
      std::abort();
    }
    found = lastingTexts_.insert_or_assign(text, LastingText{nextLastingText_, capacity}).first;
    nextLastingText_ += capacity;
  }
  memory_.Poke(found->second.address, text, size);
  return found->second.address;
}

HostAddr SimGame::SeamLastingBytes(const void* bytes, uint32_t size) {
  if (!bytes) return 0;
  std::lock_guard<std::mutex> lock(mutex_);
  // Resources do not change: the first copy stands.
  auto found = lastingTexts_.find(static_cast<const char*>(bytes));
  if (found != lastingTexts_.end()) return found->second.address;
  const uint32_t capacity = (size + 3u) & ~3u;
  if (uint64_t(nextLastingText_) + capacity > Layout::PluginDataEnd) {
    std::fprintf(stderr, "sim: the plug-in's read-only data is full\n");
    std::abort();
  }
  found = lastingTexts_.insert_or_assign(static_cast<const char*>(bytes), LastingText{nextLastingText_, capacity}).first;
  nextLastingText_ += capacity;
  memory_.Poke(found->second.address, bytes, size);
  return found->second.address;
}

}  // namespace sim
