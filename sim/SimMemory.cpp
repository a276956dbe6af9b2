/*
 * Keeps a 32-bit address space as page records in a map, with a two-level table beside it for
 * quick look-up. Commit, Reserve, Release and Protect change the records and then move the
 * generation on, which tells holders of page pointers to look again. Read and Write check
 * protections over the whole range and then copy through Peek and Poke, which ask only that the
 * pages be committed. A page's bytes are made when first written or asked for by pointer, and
 * buffers of pages that went are kept until the whole object is destroyed.
 */
#include "sim/SimMemory.h"

#include <algorithm>
#include <cstring>

namespace sim {
namespace {

constexpr uint64_t kSpaceEnd = 0x100000000ull;

// Takes 64 bits so that the end of the space, 0x100000000, gives page 0x100000 instead of wrapping
// to 0.
uint32_t PageOf(uint64_t address) { return static_cast<uint32_t>(address / SimMemory::kPageSize); }

// Pages [first, last) covering [base, base + size).
void PageRange(HostAddr base, uint32_t size, uint32_t& first, uint32_t& last) {
  // The sum is made in 64 bits and cut at the end of the space. For base 0x1FFF and size 2 the end
  // is 0x2001, so first is 1 and last is 3: pages 1 and 2.
  const uint64_t end = std::min<uint64_t>(uint64_t(base) + size, kSpaceEnd);
  first = PageOf(base);
  last = PageOf(end + SimMemory::kPageSize - 1);
}

}  // namespace

// The low byte holds the basic protection and the guard flag lies above it, so a guarded page is
// refused whatever its basic protection allows.
bool SimMemory::IsReadable(uint32_t protect) {
  return !(protect & HostMem::PageGuard) && (protect & 0xFF & HostMem::kReadableProtections) != 0;
}

bool SimMemory::IsWritable(uint32_t protect) {
  return !(protect & HostMem::PageGuard) && (protect & 0xFF & HostMem::kWritableProtections) != 0;
}

bool SimMemory::IsExecutable(uint32_t protect) { return HostMem::IsExecutableProtection(protect); }

// Each change moves the generation on once it is made, never before: a thread that finds the
// new generation finds the change complete, and one that found the pages during the change
// tagged them with the old generation, which no longer holds.
void SimMemory::Commit(HostAddr base, uint32_t size, uint32_t protect) {
  uint32_t first, last;
  PageRange(base, size, first, last);
  for (uint32_t page = first; page < last; ++page) {
    Page& p = pages_[page];
    // The table can keep this pointer because std::map does not move its elements when others are
    // added or erased.
    Index(page, &p);
    // Committing a page that is already committed keeps its bytes; only the protection changes.
    p.state = HostMem::MemCommit;
    p.protect = protect;
  }
  generation_.fetch_add(1, std::memory_order_acq_rel);
}

void SimMemory::Reserve(HostAddr base, uint32_t size) {
  uint32_t first, last;
  PageRange(base, size, first, last);
  for (uint32_t page = first; page < last; ++page) {
    Page& p = pages_[page];
    Index(page, &p);
    p.state = HostMem::MemReserve;
    p.protect = 0;
    // Dropping the bytes makes the page read as zeros if it is committed again.
    Retire(p);
  }
  generation_.fetch_add(1, std::memory_order_acq_rel);
}

void SimMemory::Release(HostAddr base, uint32_t size) {
  uint32_t first, last;
  PageRange(base, size, first, last);
  for (uint32_t page = first; page < last; ++page) {
    // The table entry goes before the record is erased, or Find would return a pointer to a
    // destroyed page.
    Index(page, nullptr);
    auto found = pages_.find(page);
    if (found == pages_.end()) continue;
    Retire(found->second);
    pages_.erase(found);
  }
  generation_.fetch_add(1, std::memory_order_acq_rel);
}

void SimMemory::Retire(Page& page) {
  // The exchange leaves null in the page, so its destructor has nothing to delete and retired_ is
  // the buffer's one owner.
  if (uint8_t* bytes = page.bytes.exchange(nullptr, std::memory_order_acq_rel)) retired_.emplace_back(bytes);
}

uint8_t* SimMemory::Bytes(Page& page) {
  uint8_t* bytes = page.bytes.load(std::memory_order_acquire);
  if (bytes) return bytes;
  auto made = std::make_unique<uint8_t[]>(kPageSize);  // zeros
  // On success the page owns the buffer, hence the release. On failure the exchange puts the
  // winner's pointer into bytes, and made frees the unused buffer.
  if (page.bytes.compare_exchange_strong(bytes, made.get(), std::memory_order_acq_rel)) return made.release();
  return bytes;  // another thread's, which got in first
}

uint8_t* SimMemory::PageBytes(HostAddr address, uint32_t& protect) {
  // The protection is handed back, not checked: that is up to the caller. It is left unset when
  // the result is null.
  Page* p = Find(PageOf(address));
  if (!p || p->state != HostMem::MemCommit) return nullptr;
  protect = p->protect;
  return Bytes(*p);
}

void SimMemory::Index(uint32_t pageIndex, Page* page) {
  // The upper ten bits of the page number choose the table and the lower ten the slot: address
  // 0x00401000 is page 0x401, so table 1, slot 1.
  auto& table = index_[pageIndex >> kIndexBits];
  if (!table) {
    // Clearing an entry in a table that was never made needs no work.
    if (!page) return;
    table = std::make_unique<std::array<Page*, 1u << kIndexBits>>();
    table->fill(nullptr);
  }
  (*table)[pageIndex & ((1u << kIndexBits) - 1)] = page;
}

const SimMemory::Page* SimMemory::Find(uint32_t pageIndex) const {
  const auto& table = index_[(pageIndex >> kIndexBits) & ((1u << kIndexBits) - 1)];
  return table ? (*table)[pageIndex & ((1u << kIndexBits) - 1)] : nullptr;
}

SimMemory::Page* SimMemory::Find(uint32_t pageIndex) {
  return const_cast<Page*>(static_cast<const SimMemory*>(this)->Find(pageIndex));
}

template <class Check>
bool SimMemory::Covered(HostAddr address, uint32_t count, Check check) const {
  // An empty range passes at any address, even where no page is committed.
  if (count == 0) return true;
  const uint64_t end = uint64_t(address) + count;
  // A range may end exactly at the top but not wrap: at 0xFFFFFFFF one byte passes this test and
  // two do not.
  if (end > kSpaceEnd) return false;
  for (uint32_t page = PageOf(address); page <= PageOf(end - 1); ++page) {
    const Page* p = Find(page);
    if (!p || p->state != HostMem::MemCommit || !check(p->protect)) return false;
  }
  return true;
}

bool SimMemory::Peek(HostAddr address, void* out, uint32_t count) const {
  // Most reads lie within one page: one look-up.
  if (count && address % kPageSize + count <= kPageSize) {
    const Page* p = Find(PageOf(address));
    if (!p || p->state != HostMem::MemCommit) return false;
    if (const uint8_t* bytes = p->bytes.load(std::memory_order_acquire)) {
      std::memcpy(out, bytes + address % kPageSize, count);
    } else {
      // A page not yet touched reads as zeros without a buffer being made for it.
      std::memset(out, 0, count);
    }
    return true;
  }
  // Checking the whole range first means a failure copies nothing, and lets the loop use Find's
  // result without a null test.
  if (!Covered(address, count, [](uint32_t) { return true; })) return false;
  auto* dst = static_cast<uint8_t*>(out);
  uint64_t at = address;
  while (count > 0) {
    const uint32_t offset = static_cast<uint32_t>(at % kPageSize);
    // Each piece stops at a page's end, since neighbouring pages have separate buffers: 6 bytes at
    // 0x1FFE go as 2 and then 4.
    const uint32_t chunk = std::min(count, kPageSize - offset);
    const Page* p = Find(PageOf(at));
    if (const uint8_t* bytes = p->bytes.load(std::memory_order_acquire)) {
      std::memcpy(dst, bytes + offset, chunk);
    } else {
      std::memset(dst, 0, chunk);
    }
    dst += chunk;
    at += chunk;
    count -= chunk;
  }
  return true;
}

bool SimMemory::Poke(HostAddr address, const void* bytes, uint32_t count) {
  if (count && address % kPageSize + count <= kPageSize) {
    Page* p = Find(PageOf(address));
    if (!p || p->state != HostMem::MemCommit) return false;
    std::memcpy(Bytes(*p) + address % kPageSize, bytes, count);
    return true;
  }
  if (!Covered(address, count, [](uint32_t) { return true; })) return false;
  auto* src = static_cast<const uint8_t*>(bytes);
  uint64_t at = address;
  while (count > 0) {
    const uint32_t offset = static_cast<uint32_t>(at % kPageSize);
    const uint32_t chunk = std::min(count, kPageSize - offset);
    // Bytes makes the page's buffer here if this is its first write.
    std::memcpy(Bytes(*Find(PageOf(at))) + offset, src, chunk);
    src += chunk;
    at += chunk;
    count -= chunk;
  }
  return true;
}

bool SimMemory::Read(HostAddr address, void* out, uint32_t count) const {
  return Covered(address, count, IsReadable) && Peek(address, out, count);
}

bool SimMemory::Write(HostAddr address, const void* bytes, uint32_t count) {
  return Covered(address, count, IsWritable) && Poke(address, bytes, count);
}

HostMem::Region SimMemory::Query(HostAddr address) const {
  const uint32_t first = PageOf(address);
  const Page* p = Find(first);
  const uint32_t state = p ? p->state : HostMem::MemFree;
  const uint32_t protect = p ? p->protect : 0;
  // The run is measured forward from the page holding address; equal pages before it are not
  // counted.
  uint64_t page = first + 1;
  while (page < PageOf(kSpaceEnd)) {
    const Page* next = Find(static_cast<uint32_t>(page));
    const uint32_t nextState = next ? next->state : HostMem::MemFree;
    const uint32_t nextProtect = next ? next->protect : 0;
    if (nextState != state || nextProtect != protect) break;
    // A free run may be huge; stop at the next page anybody holds.
    if (!next) {
      // Reached only inside a free run, so every page up to the next record in the map is free too
      // and can be skipped in one step.
      auto it = pages_.upper_bound(static_cast<uint32_t>(page));
      page = it == pages_.end() ? PageOf(kSpaceEnd) : it->first;
      continue;
    }
    ++page;
  }
  return {first * kPageSize, static_cast<uint32_t>((page - first) * kPageSize), state,
          state == HostMem::MemCommit ? protect : 0};
}

HostMem::Region SimMemory::PageAt(HostAddr address) const {
  const Page* p = Find(PageOf(address));
  const uint32_t state = p ? p->state : HostMem::MemFree;
  // A committed state can only have come from a record, so p is not null where it is used.
  return {PageOf(address) * kPageSize, kPageSize, state, state == HostMem::MemCommit ? p->protect : 0};
}

bool SimMemory::Protect(HostAddr address, uint32_t size, uint32_t newProtect, uint32_t& oldProtect) {
  uint32_t first, last;
  PageRange(address, size, first, last);
  // All pages are checked before one is changed, so a failure leaves every protection, oldProtect
  // and the generation as they were.
  for (uint32_t page = first; page < last; ++page) {
    const Page* p = Find(page);
    if (!p || p->state != HostMem::MemCommit) return false;
  }
  // Only the first page's old protection is reported, as VirtualProtect does, even when the pages
  // differed.
  oldProtect = Find(first)->protect;
  for (uint32_t page = first; page < last; ++page) Find(page)->protect = newProtect;
  generation_.fetch_add(1, std::memory_order_acq_rel);
  return true;
}

}  // namespace sim
