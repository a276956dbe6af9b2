// The executable check's two memory tests against real memory under Windows.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>

#include "host/ExecutableCheck.h"
#include "host/HostMemory.h"

namespace {

// Pages low enough for the seam's 32-bit addresses; the test program sits below them.
HostAddr AllocateLow(DWORD protect, DWORD type = MEM_RESERVE | MEM_COMMIT) {
  // The 1 MB step is a multiple of Windows' 64 KB allocation granularity, so a free spot is
  // returned at exactly the address asked for. A taken one gives null and the loop moves on.
  for (uintptr_t at = 0x30000000; at < 0x7F000000; at += 0x100000) {
    if (void* page = VirtualAlloc(reinterpret_cast<void*>(at), 0x2000, type, protect)) {
      return static_cast<HostAddr>(reinterpret_cast<uintptr_t>(page));
    }
  }
  // This records a failure without leaving the function, so callers still have to stop on the 0 it
  // returns.
  ADD_FAILURE() << "no free low memory";
  return 0;
}

// MEM_RELEASE needs a size of 0 and the base address AllocateLow returned, not one inside the
// block.
void FreeLow(HostAddr page) { VirtualFree(HostMem::ToPointer(page), 0, MEM_RELEASE); }

TEST(MemoryEqualsOnWindows, ReadsWithoutFaulting) {
  const HostAddr page = AllocateLow(PAGE_READWRITE);
  ASSERT_NE(page, 0u);
  const uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  std::memcpy(HostMem::ToPointer(page), bytes, sizeof bytes);
  EXPECT_TRUE(Host::MemoryEquals(page, bytes, 8));
  const uint8_t other[8] = {1, 2, 3, 4, 5, 6, 7, 9};
  EXPECT_FALSE(Host::MemoryEquals(page, other, 8));

  // The second page becomes unreadable: a read that runs into it fails as a whole.
  DWORD old = 0;
  ASSERT_TRUE(VirtualProtect(HostMem::ToPointer(page + 0x1000), 0x1000, PAGE_NOACCESS, &old));
  // 0xFFC + 4 = 0x1000, so these are the last four readable bytes. The 8-byte compare below runs
  // on to 0x1003 and must fail although its first half matches.
  std::memcpy(HostMem::ToPointer(page + 0xFFC), bytes, 4);
  EXPECT_TRUE(Host::MemoryEquals(page + 0xFFC, bytes, 4));
  EXPECT_FALSE(Host::MemoryEquals(page + 0xFFC, bytes, 8));
  EXPECT_FALSE(Host::MemoryEquals(page + 0x1000, bytes, 1));
  FreeLow(page);
  EXPECT_FALSE(Host::MemoryEquals(page, bytes, 8)) << "freed memory";
}

void SomeCode() {}

TEST(IsSafeChainTargetOnWindows, OnlyCommittedExecutableNonGuardPages) {
  struct Case {
    const char* name;
    DWORD protect;
    DWORD type;
    bool safe;
  };
  // The guarded row differs from the first by the PAGE_GUARD bit alone; the last row has address
  // space with no memory behind it.
  const Case cases[] = {
      {"execute-read", PAGE_EXECUTE_READ, MEM_RESERVE | MEM_COMMIT, true},
      {"execute-read-write", PAGE_EXECUTE_READWRITE, MEM_RESERVE | MEM_COMMIT, true},
      {"execute only", PAGE_EXECUTE, MEM_RESERVE | MEM_COMMIT, true},
      {"data", PAGE_READWRITE, MEM_RESERVE | MEM_COMMIT, false},
      {"read-only", PAGE_READONLY, MEM_RESERVE | MEM_COMMIT, false},
      {"guarded code", PAGE_EXECUTE_READ | PAGE_GUARD, MEM_RESERVE | MEM_COMMIT, false},
      {"reserved only", PAGE_NOACCESS, MEM_RESERVE, false},
  };
  for (const Case& c : cases) {
    const HostAddr page = AllocateLow(c.protect, c.type);
    ASSERT_NE(page, 0u) << c.name;
    // Nothing was written to the page, so the answer rests on its state and protection.
    EXPECT_EQ(Host::IsSafeChainTarget(page + 16), c.safe) << c.name;
    FreeLow(page);
    // For the executable rows the same address must turn from true to false, so an answer
    // remembered from before the free would fail here.
    EXPECT_FALSE(Host::IsSafeChainTarget(page + 16)) << c.name << ", once freed";
  }
  EXPECT_FALSE(Host::IsSafeChainTarget(0));
  EXPECT_TRUE(Host::IsSafeChainTarget(HostMem::CodeAddress(SomeCode))) << "this program's own code";
}

}  // namespace
