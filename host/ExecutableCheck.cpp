/*
 * Decides whether the running process is a build that the host table's addresses fit, and
 * remembers the answer. CheckExecutable compares the word at the entry point with two known ones
 * and, when neither matches, lets ProbeLayout compare code anchors. Success stores the name first
 * and the flag after it; IsChecked and BuildName go by that flag until ForgetCheck clears both.
 */
#include "host/ExecutableCheck.h"

#include <atomic>
#include <cstring>

#include "host/HostMemory.h"
#include "host/Log.h"

namespace Host {
namespace {

// Written once by the start-up thread before any hook exists; read by the game thread.
std::atomic<bool> g_checked{false};
// A plain pointer, published by g_checked: read it only after IsChecked has answered true.
const char* g_buildName = nullptr;

// The size of MemoryEquals' stack buffer; a longer comparison answers false, so a longer anchor
// would fail every probe.
constexpr uint32_t kMaxCompare = 32;

}  // namespace

bool IsChecked() { return g_checked.load(std::memory_order_acquire); }

void ForgetCheck() {
  g_buildName = nullptr;
  g_checked.store(false, std::memory_order_release);
}

const char* BuildName() { return IsChecked() ? g_buildName : nullptr; }

bool ProbeLayout() {
  // The anchors are absolute addresses, so they mean nothing in an image loaded elsewhere.
  if (HostMem::ProcessModuleBase() != HostAddress::ImageBase) return false;
  for (const HostAddress::CodeAnchor& anchor : HostAddress::CodeAnchors) {
    if (!MemoryEquals(anchor.address, anchor.bytes, sizeof anchor.bytes)) return false;
  }
  return true;
}

bool CheckExecutable() {
  if (IsChecked()) return true;

  HostMem::Region entry{};
  // Asked before the plain read below, which would fault on uncommitted memory.
  if (!HostMem::Query(HostAddress::EntryPoint, entry) || entry.state != HostMem::MemCommit) {
    Log::Print("game: cannot read the entry point - not going to guess at what this is");
    return false;
  }
  const uint32_t word = HostMem::Read32(HostAddress::EntryPoint);
  const char* name = nullptr;
  if (word == HostAddress::EntryWordCompact) {
    name = "1.0 US Compact";
  } else if (word == HostAddress::EntryWordSecond) {
    name = "1.0 US (second build)";
  } else if (ProbeLayout()) {
    name = "1.0-compatible layout (validated anchors)";
  } else {
    Log::Print("game: this is not San Andreas 1.0 US (probe %08X) - standing down, nothing patched", word);
    return false;
  }
  g_buildName = name;
  Log::Print("game: San Andreas %s", name);
  g_checked.store(true, std::memory_order_release);
  return true;
}

bool MemoryEquals(HostAddr address, const void* expected, uint32_t count) {
  if (count > kMaxCompare) return false;
  uint8_t buffer[kMaxCompare];
  // A read cut short counts as a mismatch.
  if (HostMem::SafeRead(address, buffer, count) != count) return false;
  return std::memcmp(buffer, expected, count) == 0;
}

bool IsSafeChainTarget(HostWord address) {
  if (!address) return false;
  HostMem::Region region{};
  if (!HostMem::Query(address, region)) return false;
  if (region.state != HostMem::MemCommit) return false;
  if (region.protect & HostMem::PageGuard) return false;
  return HostMem::IsExecutableProtection(region.protect);
}

}  // namespace Host
