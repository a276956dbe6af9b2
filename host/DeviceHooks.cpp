/*
 * Patches three entries of the game device's virtual table and runs registered steps around the
 * calls that come through them. Install saves the old entries and the device before it writes the
 * hooks; a hook compares the device, runs the steps of its moment and chains through the saved
 * entry. Steps can be added before or after installing, because the hooks read them without a
 * lock. The status leaves NotYet once, for Installed or Refused, and then stays.
 */
#include "host/DeviceHooks.h"

#include <atomic>
#include <mutex>

#include "host/ExecutableCheck.h"
#include "host/Log.h"

namespace DeviceHooks {
namespace {

// [SECTION] Steps
// Filled slot first, count after: the game's thread reads the count and then the slots,
// so a step added while the game renders is either seen whole or not yet.
struct Steps {
  std::atomic<Step> slots[kMaxSteps] = {};
  std::atomic<uint32_t> count{0};
};
// Indexed by the numeric value of Moment, so kMoments has to grow with the enum.
Steps g_steps[kMoments];
std::mutex g_addMutex;  // registrations only; never held while a step runs

void Run(Moment moment, HostWord device) {
  Steps& steps = g_steps[static_cast<uint32_t>(moment)];
  // Read once per pass: a step added while this loop runs waits for the next pass. The acquire
  // pairs with the release in Add, which is why relaxed loads are enough for the slots. Steps run
  // in the order they were registered.
  const uint32_t count = steps.count.load(std::memory_order_acquire);
  for (uint32_t i = 0; i < count; ++i) steps.slots[i].load(std::memory_order_relaxed)(device);
}

// [SECTION] The table
struct Entry {
  uint32_t index;
  HostWord hook;
};

// The entries as they were, written before the table leads to our hooks.
std::atomic<HostWord> g_previousReset{0};
std::atomic<HostWord> g_previousPresent{0};
std::atomic<HostWord> g_previousEndScene{0};
std::atomic<HostWord> g_gameDevice{0};
std::atomic<Status> g_status{Status::NotYet};
std::mutex g_installMutex;

HostWord EntryAddress(HostWord table, uint32_t index) { return table + sizeof(HostWord) * index; }

// The test for zero keeps a null device from matching while no game device has been stored.
bool IsGameDevice(HostWord device) { return device != 0 && device == g_gameDevice.load(std::memory_order_acquire); }

Status Refuse(const char* why) {
  Log::Print("game: device hooks not installed - %s", why);
  // Final for the run, since Install answers at once for any status but NotYet.
  g_status.store(Status::Refused);
  return Status::Refused;
}

}  // namespace

bool Add(Moment moment, Step step) {
  if (!step) return false;
  std::lock_guard<std::mutex> lock(g_addMutex);
  // Checked under the lock, so two threads adding the same step cannot both miss it.
  if (Has(moment, step)) return true;
  Steps& steps = g_steps[static_cast<uint32_t>(moment)];
  const uint32_t count = steps.count.load(std::memory_order_relaxed);
  // With room for 8, the eighth step goes into slot 7 and a ninth is turned away.
  if (count == kMaxSteps) {
    Log::Print("game: no room for another device step - %u are taken", kMaxSteps);
    return false;
  }
  steps.slots[count].store(step, std::memory_order_relaxed);
  steps.count.store(count + 1, std::memory_order_release);
  return true;
}

bool Has(Moment moment, Step step) {
  const Steps& steps = g_steps[static_cast<uint32_t>(moment)];
  const uint32_t count = steps.count.load(std::memory_order_acquire);
  for (uint32_t i = 0; i < count; ++i) {
    if (steps.slots[i].load(std::memory_order_relaxed) == step) return true;
  }
  return false;
}

Status CurrentStatus() { return g_status.load(); }

// [SECTION] Installing
Status Install(HostWord gameDevice) {
  std::lock_guard<std::mutex> lock(g_installMutex);
  if (g_status.load() != Status::NotYet) return g_status.load();
  // The status is left at NotYet and nothing is logged, so this can be called again until the
  // device exists.
  if (!gameDevice) return Status::NotYet;
  const HostWord table = HostMem::ReadWord(gameDevice);
  if (!table) return Refuse("the game's device has no table");

  const HostWord reset = HostMem::ReadWord(EntryAddress(table, HostAddress::DeviceVtableReset));
  const HostWord present = HostMem::ReadWord(EntryAddress(table, HostAddress::DeviceVtablePresent));
  const HostWord endScene = HostMem::ReadWord(EntryAddress(table, HostAddress::DeviceVtableEndScene));
  // All three are tested before anything is stored or written, so a refusal leaves the table as it
  // was.
  if (!Host::IsSafeChainTarget(reset) || !Host::IsSafeChainTarget(present) || !Host::IsSafeChainTarget(endScene)) {
    return Refuse("its table leads out of code");
  }
  g_previousReset.store(reset);
  g_previousPresent.store(present);
  g_previousEndScene.store(endScene);
  // Stored before the table changes, because a hook may run as soon as its entry is written and
  // would otherwise skip its steps.
  g_gameDevice.store(gameDevice, std::memory_order_release);

  // One change of protection covers the span from Reset to EndScene.
  static_assert(HostAddress::DeviceVtableReset < HostAddress::DeviceVtablePresent &&
                HostAddress::DeviceVtablePresent < HostAddress::DeviceVtableEndScene);
  const HostWord first = EntryAddress(table, HostAddress::DeviceVtableReset);
  // The extra one takes in EndScene's own entry: indexes 10 and 14, for example, would span five
  // entries, not four.
  const uint32_t span = static_cast<uint32_t>(sizeof(HostWord)) *
                        (HostAddress::DeviceVtableEndScene - HostAddress::DeviceVtableReset + 1);
  uint32_t oldProtect = 0;
  if (!HostMem::Protect(first, span, HostMem::PageExecuteReadWrite, oldProtect)) {
    return Refuse("its table cannot be opened");
  }
  const Entry entries[] = {
      {HostAddress::DeviceVtableReset, HostMem::CodeAddressStdcall(ResetHook)},
      {HostAddress::DeviceVtablePresent, HostMem::CodeAddressStdcall(PresentHook)},
      {HostAddress::DeviceVtableEndScene, HostMem::CodeAddressStdcall(EndSceneHook)},
  };
  // The game renders on while this runs: each entry changes in one aligned store.
  for (const Entry& entry : entries) HostMem::AtomicWriteWord(EntryAddress(table, entry.index), entry.hook);
  HostMem::Protect(first, span, oldProtect, oldProtect);
  g_status.store(Status::Installed);
  Log::Print("game: device hooks installed (end of scene, present, reset)");
  return Status::Installed;
}

Status InstallForGame() {
  // Spares reading the game's pointer once the status is settled; Install tests again under its
  // lock.
  if (g_status.load() != Status::NotYet) return g_status.load();
  return Install(HostMem::Read32(HostAddress::D3DDevicePtr));
}

// [SECTION] The hooks

int32_t OSTRELLE_STDCALL PresentHook(HostWord device, HostWord source, HostWord destination, HostWord window,
                                 HostWord dirty) {
  // The steps run before the game's Present, so they come ahead of the frame being shown.
  if (IsGameDevice(device)) Run(Moment::Present, device);
  return HostCall::Stdcall<int32_t>(g_previousPresent.load(), device, source, destination, window, dirty);
}

int32_t OSTRELLE_STDCALL EndSceneHook(HostWord device) {
  // Run before the real EndScene, while the scene is still open for drawing.
  if (IsGameDevice(device)) Run(Moment::EndScene, device);
  return HostCall::Stdcall<int32_t>(g_previousEndScene.load(), device);
}

int32_t OSTRELLE_STDCALL ResetHook(HostWord device, HostWord parameters) {
  const bool game = IsGameDevice(device);
  // Runs before the result is known. After a failed Reset the next attempt runs these steps again
  // with no Restored between, so a Lost step must cope with objects it has already released.
  if (game) Run(Moment::Lost, device);
  const int32_t result = HostCall::Stdcall<int32_t>(g_previousReset.load(), device, parameters);
  // A failed Reset leaves the device lost: nothing is restored until one succeeds.
  if (game && result >= 0) Run(Moment::Restored, device);
  return result;
}

}  // namespace DeviceHooks
