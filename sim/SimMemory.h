// The simulated game's 32-bit address space: sparse 4 KiB pages, each free, reserved or
// committed with a Win32 protection, so that reads, writes, VirtualQuery and VirtualProtect
// behave as they would inside the game, including failing where the game would fault.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "host/HostMemory.h"

namespace sim {

class SimMemory {
 public:
  static constexpr uint32_t kPageSize = 0x1000;

  // Page-granular: base is rounded down and the end rounded up to whole pages.
  void Commit(HostAddr base, uint32_t size, uint32_t protect);
  void Reserve(HostAddr base, uint32_t size);
  void Release(HostAddr base, uint32_t size);

  // False (and nothing copied) when any byte is not accessible as asked.
  bool Read(HostAddr address, void* out, uint32_t count) const;
  bool Write(HostAddr address, const void* bytes, uint32_t count);
  // The same without protection checks: the simulated game's own hands and test fixtures.
  bool Peek(HostAddr address, void* out, uint32_t count) const;
  bool Poke(HostAddr address, const void* bytes, uint32_t count);
  // The bytes of the committed page holding address (made now, zeros, if it was never
  // written) and its protection; null when the page is not committed. They stay where they
  // are while the generation stays the same, and are never freed while this lives: a
  // thread that found them earlier may still touch them after the page went.
  uint8_t* PageBytes(HostAddr address, uint32_t& protect);

  HostMem::Region Query(HostAddr address) const;
  // The state and protection of the one page holding address (Query without the run).
  HostMem::Region PageAt(HostAddr address) const;
  bool Protect(HostAddr address, uint32_t size, uint32_t newProtect, uint32_t& oldProtect);

  // Moves on whenever a page is committed, reserved, released or reprotected: what was found
  // out about the pages before still holds while it stays the same.
  uint64_t Generation() const { return generation_.load(std::memory_order_acquire); }

  static bool IsReadable(uint32_t protect);
  static bool IsWritable(uint32_t protect);
  static bool IsExecutable(uint32_t protect);

 private:
  struct Page {
    Page() = default;
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;
    ~Page() { delete[] bytes.load(std::memory_order_relaxed); }
    uint32_t state = HostMem::MemFree;
    uint32_t protect = 0;
    // Made on first touch, zeros until then. Threads that touch a page for the first time
    // at once, one of them without the game's lock (its own routines poke where they like),
    // agree on the one buffer that got in first.
    std::atomic<uint8_t*> bytes{nullptr};
  };
  static uint8_t* Bytes(Page& page);
  const Page* Find(uint32_t pageIndex) const;
  Page* Find(uint32_t pageIndex);
  template <class Check>
  bool Covered(HostAddr address, uint32_t count, Check check) const;

  void Index(uint32_t pageIndex, Page* page);

  // What a page that went held: kept, as PageBytes promises.
  void Retire(Page& page);

  std::map<uint32_t, Page> pages_;
  std::vector<std::unique_ptr<uint8_t[]>> retired_;
  std::atomic<uint64_t> generation_{0};
  // Every page's record by its number, in a two-level table (1024 x 1024 pages): the seam
  // finds pages on every read, write and call, and a tree of thousands of pages is slow to
  // walk. The map owns the records; this only points at them.
  static constexpr uint32_t kIndexBits = 10;
  std::array<std::unique_ptr<std::array<Page*, 1u << kIndexBits>>, 1u << kIndexBits> index_;
};

}  // namespace sim
