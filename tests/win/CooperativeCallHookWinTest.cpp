// The cooperative hook on real code: a 5-byte call in this program's own text section,
// already redirected by "another module", is chained onto and run. And the named mutex
// as Windows keeps it.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "host/CooperativeCallHook.h"
#include "host/HostMemory.h"
#include "host/InstrumentBlock.h"

extern "C" void ChainedGameFunction();
extern "C" void CallerOfTheHookedCall();
extern "C" const uint8_t HookedCallSite[];

// A caller with a plain E8 call at a label we can find: the stand-in for the game's code.
asm(R"(
    .text
    .p2align 4
    .globl CallerOfTheHookedCall
CallerOfTheHookedCall:
    subq $40, %rsp
    .globl HookedCallSite
HookedCallSite:
    call ChainedGameFunction
    addq $40, %rsp
    ret
)");

namespace {

std::vector<std::string> g_order;
void (*g_siblingPrevious)() = nullptr;

void Before() { g_order.push_back("before"); }
void After() { g_order.push_back("after"); }
void SiblingTrampoline() {
  g_order.push_back("sibling");
  g_siblingPrevious();
}

CooperativeCallHook::Site g_site{0, "Local\\OSTRELLE.WinTestHook", "a call in the test program"};
void OurTrampoline() { CooperativeCallHook::RunChain(g_site); }

HostAddr Addr(const void* pointer) { return HostMem::ToHost(pointer); }

HostAddr CallTarget(HostAddr site) {
  int32_t displacement = 0;
  std::memcpy(&displacement, HostMem::ToPointer(site + 1), 4);
  return site + 5 + static_cast<uint32_t>(displacement);
}

// What another plug-in did before us: its own patch, the Windows way.
void PatchAsSibling(HostAddr site, HostAddr target) {
  DWORD old = 0;
  ASSERT_TRUE(VirtualProtect(HostMem::ToPointer(site + 1), 4, PAGE_EXECUTE_READWRITE, &old));
  const uint32_t displacement = target - (site + 5);
  std::memcpy(HostMem::ToPointer(site + 1), &displacement, 4);
  VirtualProtect(HostMem::ToPointer(site + 1), 4, old, &old);
  FlushInstructionCache(GetCurrentProcess(), HostMem::ToPointer(site + 1), 4);
}

}  // namespace

extern "C" void ChainedGameFunction() { g_order.push_back("game"); }

namespace {

TEST(CooperativeCallHookOnWindows, ChainsOntoARealPatchedCall) {
  const HostAddr site = Addr(HookedCallSite);
  ASSERT_EQ(HookedCallSite[0], HostAddress::OpcodeCallRel32);
  ASSERT_EQ(CallTarget(site), Addr(reinterpret_cast<const void*>(ChainedGameFunction)));
  CallerOfTheHookedCall();
  ASSERT_EQ(g_order, std::vector<std::string>{"game"});

  g_siblingPrevious = ChainedGameFunction;
  PatchAsSibling(site, Addr(reinterpret_cast<const void*>(SiblingTrampoline)));
  g_site.site = site;
  const HostAddr trampoline = HostMem::CodeAddress(OurTrampoline);
  const CooperativeCallHook::Outcome outcome = CooperativeCallHook::Install(g_site, trampoline, Before, After);
  ASSERT_EQ(outcome.status, CooperativeCallHook::Status::Installed);
  EXPECT_EQ(outcome.previous, Addr(reinterpret_cast<const void*>(SiblingTrampoline)));

  // Only the displacement changed, and the page is execute-read again.
  EXPECT_EQ(HookedCallSite[0], HostAddress::OpcodeCallRel32);
  EXPECT_EQ(CallTarget(site), trampoline);
  MEMORY_BASIC_INFORMATION info{};
  ASSERT_NE(VirtualQuery(HookedCallSite + 1, &info, sizeof info), 0u);
  EXPECT_EQ(info.Protect, static_cast<DWORD>(PAGE_EXECUTE_READ));

  g_order.clear();
  CallerOfTheHookedCall();
  EXPECT_EQ(g_order, (std::vector<std::string>{"before", "sibling", "game", "after"}));
  ASSERT_GE(g_site.slot.load(), 0);
  EXPECT_EQ(InstrumentBlock::Attach()->hooks[g_site.slot.load()].calls, 1u);
}

TEST(NamedMutexLockOnWindows, OwnedWhenFreeOrAbandonedNotWhileAnotherThreadHoldsIt) {
  const char* name = "Local\\OSTRELLE.WinTestLock";
  // Another thread takes the mutex and keeps it until told.
  HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE taken = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::thread holder([&] {
    HANDLE mutex = CreateMutexA(nullptr, FALSE, name);
    WaitForSingleObject(mutex, INFINITE);
    SetEvent(taken);
    WaitForSingleObject(release, INFINITE);
    ReleaseMutex(mutex);
    CloseHandle(mutex);
  });
  WaitForSingleObject(taken, INFINITE);
  const ULONGLONG start = GetTickCount64();
  {
    NamedMutexLock lock(name, 100);
    EXPECT_NE(lock.handle, nullptr);
    EXPECT_FALSE(lock.owned);
  }
  EXPECT_GE(GetTickCount64() - start, 90u);
  SetEvent(release);
  holder.join();
  {
    NamedMutexLock lock(name, 1000);
    EXPECT_TRUE(lock.owned) << "released by its holder";
  }

  // A holder whose thread ends without releasing leaves the mutex abandoned: the platform
  // layer says so, and the lock counts it as owned.
  HANDLE left[2] = {};
  auto quit = [&](int i) {
    std::thread([&, i] {
      left[i] = CreateMutexA(nullptr, FALSE, name);  // kept open: the mutex outlives the thread
      WaitForSingleObject(left[i], INFINITE);
    }).join();
  };
  quit(0);
  Platform::KernelHandle mutex = Platform::OpenNamedMutex(name);
  EXPECT_EQ(Platform::WaitNamedMutex(mutex, 1000), Platform::MutexWait::Abandoned);
  Platform::ReleaseNamedMutex(mutex);
  Platform::CloseNamedMutex(mutex);
  quit(1);
  {
    NamedMutexLock lock(name, 1000);
    EXPECT_TRUE(lock.owned) << "abandoned";
  }
  // Released as the lock ended: another thread takes it at once.
  bool free = false;
  std::thread checker([&] {
    HANDLE mutex = CreateMutexA(nullptr, FALSE, name);
    free = WaitForSingleObject(mutex, 0) == WAIT_OBJECT_0;
    if (free) ReleaseMutex(mutex);
    CloseHandle(mutex);
  });
  checker.join();
  EXPECT_TRUE(free);
  for (HANDLE handle : left) CloseHandle(handle);
  CloseHandle(release);
  CloseHandle(taken);
}

}  // namespace
