/*
 * Keeps a fixed table of frame callbacks that one thread appends to while the game's thread walks
 * it. Add turns away null and a full table, has the call site hooked, then publishes the handler.
 * The rewritten call enters Trampoline, which hands the site's record to the chain, and the chain
 * reaches RunHandlers. Entries are never removed or moved.
 */
#include "host/GameProcessEvent.h"

#include <atomic>
#include <mutex>

#include "host/HostMemory.h"

namespace GameProcessEvent {
namespace {

CooperativeCallHook::Site g_site{HostAddress::CallSiteGameProcess, "Local\\HOLTMERE.FrameHook",
                                 "the game-process event (CGame::Process)"};

// Filled slot first, count after: the game's thread reads the count, then the slots.
std::atomic<HookCallback> g_handlers[kMaxHandlers] = {};
std::atomic<uint32_t> g_count{0};
// Serialises adders only; RunHandlers never waits on it.
std::mutex g_addMutex;

constexpr CooperativeCallHook::OutcomeLines kLines{
    .timedOut = "Frame call site kept by another module past 5000 ms; trainer disabled",
    .notACall = "Frame call site does not look like a call (%02X); trainer disabled",
    .unsafeTarget = "Frame call target %p is not a safe chain target; trainer disabled",
    .notWritable = "Frame call site could not be made writable; trainer disabled",
};

void RunHandlers() {
  // Acquire pairs with the release store in Add: seeing a count of 2 guarantees slots 0 and 1 are
  // filled.
  const uint32_t count = g_count.load(std::memory_order_acquire);
  for (uint32_t i = 0; i < count; ++i) g_handlers[i].load(std::memory_order_relaxed)();
}

}  // namespace

bool Add(HookCallback handler) {
  if (!handler) return false;
  std::lock_guard<std::mutex> lock(g_addMutex);
  const uint32_t count = g_count.load(std::memory_order_relaxed);
  for (uint32_t i = 0; i < count; ++i) {
    if (g_handlers[i].load(std::memory_order_relaxed) == handler) return true;
  }
  if (count == kMaxHandlers) return false;
  // Reached for every new handler, not just the first; failure returns before the table changes.
  if (!CooperativeCallHook::Report(
          CooperativeCallHook::Install(g_site, HostMem::CodeAddress(Trampoline), nullptr, RunHandlers), kLines)) {
    return false;
  }
  g_handlers[count].store(handler, std::memory_order_relaxed);
  g_count.store(count + 1, std::memory_order_release);
  return true;
}

void Trampoline() { CooperativeCallHook::RunChain(g_site); }

const CooperativeCallHook::Site& Site() { return g_site; }

}  // namespace GameProcessEvent
