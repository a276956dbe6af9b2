/*
 * Redirects near calls of the game to trampolines and runs the chain behind them. Install fills a
 * Site's callbacks and previous target, then rewrites the call; RunChain, entered through that
 * call, reads the same atomics back. Report turns an Outcome into log lines and into the yes or no
 * that the Host installers return. The frame and HUD hooks are two static Sites, each tied to its
 * own trampoline and wording.
 */
#include "host/CooperativeCallHook.h"

#include <optional>

#include "host/ExecutableCheck.h"
#include "host/HostMemory.h"
#include "host/InstrumentBlock.h"
#include "host/Log.h"

// [SECTION] The named mutex

NamedMutexLock::NamedMutexLock(const char* name, uint32_t waitMs) : handle(Platform::OpenNamedMutex(name)) {
  if (!handle) return;
  const Platform::MutexWait wait = Platform::WaitNamedMutex(handle, waitMs);
  owned = wait == Platform::MutexWait::Owned || wait == Platform::MutexWait::Abandoned;
}

NamedMutexLock::~NamedMutexLock() {
  // A wait that timed out leaves a handle without ownership, so the two are tested apart. The
  // release comes first because it needs the handle still open.
  if (owned) Platform::ReleaseNamedMutex(handle);
  if (handle) Platform::CloseNamedMutex(handle);
}

// [SECTION] One hooked site

namespace CooperativeCallHook {
namespace {

constexpr uint32_t kDisplacementSize = 4;

void* AsPointer(HostAddr address) { return reinterpret_cast<void*>(static_cast<uintptr_t>(address)); }

// Each callback is its own release store, so a pass already under way may run the old before and
// the new after.
void SwapCallbacks(Site& site, HookCallback before, HookCallback after) {
  site.before.store(before, std::memory_order_release);
  site.after.store(after, std::memory_order_release);
}

}  // namespace

Outcome Install(Site& site, HostAddr trampoline, HookCallback before, HookCallback after) {
  // A repeated install ends here without taking the mutex or touching the game's code. The acquire
  // pairs with the release store of installed further down.
  if (site.installed.load(std::memory_order_acquire)) {
    SwapCallbacks(site, before, after);
    return {Status::CallbacksSwapped};
  }
  // Declared outside the if so that the mutex, when the site names one, is held until Install
  // returns. Reading the old target and replacing it must be one step to the siblings, or one of
  // them could drop out of the chain.
  std::optional<NamedMutexLock> lock;
  if (site.mutexName) {
    lock.emplace(site.mutexName, site.mutexWaitMs);
    if (!lock->owned) return {Status::MutexNotOwned};
  }
  // Another thread of ours may have installed while we waited: the site then reaches our
  // own trampoline, and refusing it as unsafe would throw away its previous target.
  if (site.installed.load(std::memory_order_acquire)) {
    SwapCallbacks(site, before, after);
    return {Status::CallbacksSwapped};
  }

  const uint8_t opcode = HostMem::Read8(site.site);
  if (opcode != HostAddress::OpcodeCallRel32) return {Status::NotACall, opcode};
  // A signed displacement from the end of the call; 32-bit wrap-around does the sign.
  const HostAddr end = site.site + HostAddress::CallInstructionSize;
  // With the site at 0x00401000 the call ends at 0x00401005; a stored displacement of 0xFFFFFF00
  // (minus 0x100) then gives 0x00400F05.
  const HostAddr previous = end + HostMem::Read32(site.site + 1);
  // Chaining onto our own trampoline would make RunChain call itself without end.
  if (previous == trampoline || !Host::IsSafeChainTarget(previous)) return {Status::UnsafeTarget, opcode, previous};

  // All the trampoline needs is in place before the call can reach it.
  SwapCallbacks(site, before, after);
  site.previous.store(previous, std::memory_order_release);
  uint32_t oldProtect = 0;
  if (!HostMem::Protect(site.site + 1, kDisplacementSize, HostMem::PageExecuteReadWrite, oldProtect)) {
    // The call still leads to its old target, so the record returns to its uninstalled values and
    // a later Install can start over.
    SwapCallbacks(site, nullptr, nullptr);
    site.previous.store(0, std::memory_order_release);
    return {Status::NotWritable, opcode, previous};
  }
  // One locked store: the game thread may be executing this very call.
  HostMem::AtomicWrite32(site.site + 1, trampoline - end);
  uint32_t ignored = 0;
  HostMem::Protect(site.site + 1, kDisplacementSize, oldProtect, ignored);
  HostMem::FlushCode(site.site + 1, kDisplacementSize);

  site.slot.store(InstrumentBlock::RegisterHook(site.description, site.site, trampoline), std::memory_order_release);
  // Stored last, so whoever sees it true finds the rest of the record filled in.
  site.installed.store(true, std::memory_order_release);
  return {Status::Installed, opcode, previous};
}

void RunChain(const Site& site) {
  // The call goes live before Install has stored the slot, so the first passes may count with -1.
  InstrumentBlock::CountCall(site.slot.load(std::memory_order_relaxed));
  if (HookCallback before = site.before.load(std::memory_order_acquire)) before();
  // A zero target is skipped, and the game's own function with it; that is why Install stores
  // previous before it rewrites the call.
  if (HostAddr previous = site.previous.load(std::memory_order_acquire)) HostCall::Cdecl<void>(previous);
  if (HookCallback after = site.after.load(std::memory_order_acquire)) after();
}

bool Report(const Outcome& outcome, const OutcomeLines& lines) {
  // Here safe means that the target passed the chain test, and known adds the target that was
  // worked out but refused. For the other outcomes previous is still 0, and comparing it with
  // usualTarget would report a mismatch nobody found.
  const bool safe = outcome.status == Status::Installed || outcome.status == Status::NotWritable;
  const bool known = safe || outcome.status == Status::UnsafeTarget;
  if (lines.otherTarget && (lines.otherTargetOnlyWhenSafe ? safe : known) && outcome.previous != lines.usualTarget) {
    Log::Print(lines.otherTarget, AsPointer(outcome.previous));
  }
  switch (outcome.status) {
    case Status::Installed:
      if (lines.installed) Log::Print(lines.installed, AsPointer(outcome.previous));
      return true;
    // Nothing is logged, as the install that patched the site has already reported its target.
    case Status::CallbacksSwapped:
      return true;
    case Status::MutexNotOwned:
      if (lines.timedOut) Log::Print("%s", lines.timedOut);
      return false;
    case Status::NotACall:
      if (lines.notACall) Log::Print(lines.notACall, static_cast<unsigned>(outcome.opcode));
      return false;
    case Status::UnsafeTarget:
      if (lines.unsafeTarget) Log::Print(lines.unsafeTarget, AsPointer(outcome.previous));
      return false;
    case Status::NotWritable:
      if (lines.notWritable) Log::Print("%s", lines.notWritable);
      return false;
  }
  return false;
}

// Only the record is reset; the game's code is not written. If the call still led to the
// trampoline, RunChain would find no previous target and the game's function would no longer run.
void Forget(Site& site) {
  site.previous.store(0);
  site.before.store(nullptr);
  site.after.store(nullptr);
  site.slot.store(-1);
  site.installed.store(false);
}

}  // namespace CooperativeCallHook

// [SECTION] The phone's frame and HUD hooks

namespace Host {
namespace {

// The mutex name is a contract with the sibling modules: under a different name, two of them could
// patch this call at the same time.
CooperativeCallHook::Site g_frame{HostAddress::CallSiteGameProcess, "Local\\HOLTMERE.FrameHook",
                                  "the frame (CGame::Process)"};
CooperativeCallHook::Site g_hud{HostAddress::CallSiteDrawFonts, "Local\\HOLTMERE.HudDrawHook", "the HUD text flush"};

constexpr CooperativeCallHook::OutcomeLines kFrameLines{
    .installed = "game: cooperative frame hook installed; previous target %p",
    .timedOut = "game: timed out waiting to install the cooperative frame hook",
    .notACall = "game: the frame call site does not look like a call (%02X) - not hooking",
    .unsafeTarget = "game: frame call target %p is not a safe chain target - not hooking",
    .notWritable = "game: could not make the frame call site writable",
};

// otherTargetOnlyWhenSafe stays false, so an unsafe target that is not the usual one gets two
// lines: first otherTarget, then unsafeTarget.
constexpr CooperativeCallHook::OutcomeLines kHudLines{
    .installed = "game: cooperative HUD hook installed; previous target %p",
    .timedOut = "game: timed out waiting to install the cooperative HUD hook",
    .notACall = "game: the HUD draw call site does not look like a call (%02X) - nothing will be drawn over the HUD "
                "this session",
    .unsafeTarget = "game: HUD call target %p is not a safe chain target - no HUD overlay",
    .notWritable = "game: could not make the HUD draw call site writable",
    // Said as soon as the target is known, before whatever the install made of it.
    .usualTarget = HostAddress::FontDrawFonts,
    .otherTarget = "game: the HUD flush call points at %p rather than CFont::DrawFonts - chaining onto it anyway",
};

}  // namespace

// The rewritten call passes no context, so each site needs a trampoline of its own that names its
// record.
void FrameTrampoline() { CooperativeCallHook::RunChain(g_frame); }

void HudTrampoline() { CooperativeCallHook::RunChain(g_hud); }

const CooperativeCallHook::Site& FrameHookSite() { return g_frame; }

const CooperativeCallHook::Site& HudHookSite() { return g_hud; }

bool InstallFrameHook(HookCallback before, HookCallback after) {
  // The site's address is only meaningful in an executable that passed the check, so nothing is
  // read or written before then. This refusal logs nothing.
  if (!IsChecked()) return false;
  return CooperativeCallHook::Report(
      CooperativeCallHook::Install(g_frame, HostMem::CodeAddress(FrameTrampoline), before, after), kFrameLines);
}

// With no before-callback, RunChain goes straight to the text flush, and what after draws lands on
// top of the text.
bool InstallHudHook(HookCallback after) {
  if (!IsChecked()) return false;
  return CooperativeCallHook::Report(
      CooperativeCallHook::Install(g_hud, HostMem::CodeAddress(HudTrampoline), nullptr, after), kHudLines);
}

void ForgetHooks() {
  CooperativeCallHook::Forget(g_frame);
  CooperativeCallHook::Forget(g_hud);
}

}  // namespace Host
