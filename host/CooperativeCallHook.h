// Cooperative call-site hooks. The phone runs inside the game by redirecting a few 5-byte
// near calls (E8 rel32) of the executable to trampolines of its own. Sibling plug-ins of
// the family redirect the same calls, so every installer takes a named mutex shared by all
// of them, reads what the call reaches now (the game's function or a sibling's trampoline),
// checks that it is safe to call, rewrites only the call's displacement, and its trampoline
// calls that previous target in its turn. Nothing is ever unhooked.
//
// Index
//   [SECTION] The named mutex
//   [SECTION] One hooked site
//   [SECTION] The phone's frame and HUD hooks
#pragma once

#include <atomic>
#include <cstdint>

#include "host/HostTable.h"
#include "host/Platform.h"

// [SECTION] The named mutex
// How long an installer waits for a sibling that is patching the same site.
constexpr uint32_t kHookMutexWaitMs = 5000;

// Holds one named mutex for a scope: created or opened, then waited for. An abandoned wait
// (its last owner's thread ended) counts as owned. Released when owned and closed when
// there is a handle, as the holder ends.
struct NamedMutexLock {
  explicit NamedMutexLock(const char* name, uint32_t waitMs = kHookMutexWaitMs);
  ~NamedMutexLock();
  NamedMutexLock(const NamedMutexLock&) = delete;
  NamedMutexLock& operator=(const NamedMutexLock&) = delete;

  Platform::KernelHandle handle = nullptr;
  bool owned = false;
};

// [SECTION] One hooked site
using HookCallback = void (*)();

namespace CooperativeCallHook {

// One record per hooked site, kept for the whole run. The first four fields say what the
// site is; the rest is what installing found. The trampoline runs on the game's thread
// while another thread may install, so everything it reads is atomic.
struct Site {
  HostAddr site;            // the E8 of the call
  // Shared with the siblings that patch the same site; null for a site no module of the
  // family patches, which then takes no named mutex (the checks and the locked write stay).
  const char* mutexName;
  const char* description;  // registered in the instrument block
  uint32_t mutexWaitMs = kHookMutexWaitMs;

  std::atomic<HostAddr> previous{0};  // what the call reached before; 0 while not installed
  std::atomic<HookCallback> before{nullptr};
  std::atomic<HookCallback> after{nullptr};
  std::atomic<int> slot{-1};  // the instrument block's record, or -1
  std::atomic<bool> installed{false};
};

enum class Status {
  Installed,         // the site now reaches the trampoline
  CallbacksSwapped,  // installed before: only the callbacks changed
  MutexNotOwned,     // the named mutex could not be made, or a sibling held it past the wait
  NotACall,          // the byte at the site is not E8 (opcode says what it is)
  UnsafeTarget,      // the call reaches our own trampoline, or memory that is not code
  NotWritable,       // VirtualProtect refused to open the displacement
};

// What an install found; the caller says it in the log in its own words.
struct Outcome {
  Status status;
  uint8_t opcode = 0;     // the byte at the site, once read
  HostAddr previous = 0;  // what the call reached, once worked out
};

// What one site's installer says of each outcome, in its own words; a null line says
// nothing. Lines take the previous target (%p) or the byte found at the site (%02X) as
// their names say.
struct OutcomeLines {
  const char* installed = nullptr;     // %p
  const char* timedOut = nullptr;      // MutexNotOwned
  const char* notACall = nullptr;      // %02X
  const char* unsafeTarget = nullptr;  // %p
  const char* notWritable = nullptr;
  // Said before the outcome's own line when the call reached something other than the
  // game's usual function there (%p): as soon as that target is known, or, with
  // otherTargetOnlyWhenSafe, only once it passed the safety test.
  HostAddr usualTarget = 0;
  const char* otherTarget = nullptr;
  bool otherTargetOnlyWhenSafe = false;
};

// Logs outcome as lines word it. True when the site reaches the trampoline, installed now
// or before.
bool Report(const Outcome& outcome, const OutcomeLines& lines);

// Redirects the call at site.site to trampoline, whose code must call RunChain (or, for a
// site whose game function takes arguments, do the same by hand). Every failure leaves the
// site as it was. A site installed already only takes the new callbacks.
Outcome Install(Site& site, HostAddr trampoline, HookCallback before, HookCallback after);
// The site as before any install, for a game whose code no longer holds the patch.
void Forget(Site& site);

// The body of a trampoline of a function without arguments or result: counts the pass,
// then the before-callback, the previous target and the after-callback, each when set.
void RunChain(const Site& site);

}  // namespace CooperativeCallHook

// [SECTION] The phone's frame and HUD hooks
namespace Host {

// The game's world update (CGame::Process) runs between before and after, together with
// every sibling chained ahead of us. False until the executable check has passed.
bool InstallFrameHook(HookCallback before, HookCallback after);
// after runs once the game's HUD text is flushed (CFont::DrawFonts).
bool InstallHudHook(HookCallback after);
// Both hooks as before any install (CooperativeCallHook::Forget).
void ForgetHooks();

// What the rewritten calls reach.
void FrameTrampoline();
void HudTrampoline();

// The two sites' records as installing left them: for diagnostics, read only.
const CooperativeCallHook::Site& FrameHookSite();
const CooperativeCallHook::Site& HudHookSite();

}  // namespace Host
