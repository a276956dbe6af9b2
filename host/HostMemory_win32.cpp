// The host seam's queries and patch helpers on a real Windows process.
//
// Index
//   [SECTION] Queries and protection
//   [SECTION] Code of our own
//   [SECTION] Patching code that may be running
#include "host/HostMemory.h"

#include <windows.h>
#include <tlhelp32.h>

#include <vector>

namespace HostMem {

// [SECTION] Queries and protection

uint32_t SafeRead(HostWord address, void* out, uint32_t count) {
  SIZE_T got = 0;
  // A read running into an unreadable page fails as a whole; callers want all or nothing.
  if (!ReadProcessMemory(GetCurrentProcess(), ToPointer(address), out, count, &got)) return 0;
  return static_cast<uint32_t>(got);
}

bool Query(HostWord address, Region& out) {
  MEMORY_BASIC_INFORMATION info{};
  if (VirtualQuery(ToPointer(address), &info, sizeof info) == 0) return false;
  // Above 4 GiB (only in the 64-bit test program) the base is no game address: cut, unused.
  out.base = static_cast<HostAddr>(reinterpret_cast<uintptr_t>(info.BaseAddress));
  out.size = static_cast<uint32_t>(info.RegionSize);
  out.state = info.State;
  out.protect = info.State == MEM_COMMIT ? info.Protect : 0;
  return true;
}

bool Protect(HostWord address, uint32_t size, uint32_t newProtect, uint32_t& oldProtect) {
  DWORD previous = 0;
  const BOOL ok = VirtualProtect(ToPointer(address), size, newProtect, &previous);
  oldProtect = previous;
  return ok != FALSE;
}

void FlushCode(HostWord address, uint32_t size) {
  FlushInstructionCache(GetCurrentProcess(), ToPointer(address), size);
}

HostAddr ProcessModuleBase() {
  return static_cast<HostAddr>(reinterpret_cast<uintptr_t>(GetModuleHandleA(nullptr)));
}

// [SECTION] Code of our own

namespace {

#if defined(__x86_64__)
// A little less than 2 GiB each way, so that every byte of the block is within reach.
constexpr uintptr_t kReach = 0x7FF00000;

// The first free stretch of address space at or after (upwards) or before (downwards)
// start, aligned to the allocation granularity, that VirtualAlloc accepts.
void* AllocateBetween(uintptr_t low, uintptr_t high, uintptr_t start, bool upwards, SIZE_T size,
                      uintptr_t granularity) {
  uintptr_t at = start & ~(granularity - 1);
  while (at >= low && at + size <= high) {
    MEMORY_BASIC_INFORMATION info{};
    if (!VirtualQuery(reinterpret_cast<void*>(at), &info, sizeof info)) return nullptr;
    if (info.State == MEM_FREE) {
      if (void* block = VirtualAlloc(reinterpret_cast<void*>(at), size, MEM_RESERVE | MEM_COMMIT,
                                     PAGE_EXECUTE_READWRITE)) {
        return block;
      }
    }
    const uintptr_t base = reinterpret_cast<uintptr_t>(info.State == MEM_FREE ? info.BaseAddress : info.AllocationBase);
    if (upwards) {
      const uintptr_t next = (reinterpret_cast<uintptr_t>(info.BaseAddress) + info.RegionSize + granularity - 1) &
                             ~(granularity - 1);
      if (next <= at) return nullptr;
      at = next;
    } else {
      const uintptr_t next = (base & ~(granularity - 1)) - granularity;
      if (next >= at || base < granularity) return nullptr;
      at = next;
    }
  }
  return nullptr;
}
#endif

}  // namespace

HostWord AllocateCode(HostWord nearby, uint32_t size) {
#if defined(__x86_64__)
  SYSTEM_INFO system{};
  GetSystemInfo(&system);
  const uintptr_t granularity = system.dwAllocationGranularity;
  const uintptr_t lowest = reinterpret_cast<uintptr_t>(system.lpMinimumApplicationAddress);
  const uintptr_t highest = reinterpret_cast<uintptr_t>(system.lpMaximumApplicationAddress);
  const uintptr_t low = nearby > lowest + kReach ? nearby - kReach : lowest;
  const uintptr_t high = nearby < highest - kReach ? nearby + kReach : highest;
  void* block = AllocateBetween(low, high, nearby, false, size, granularity);
  if (!block) block = AllocateBetween(low, high, nearby, true, size, granularity);
  return reinterpret_cast<HostWord>(block);
#else
  (void)nearby;
  return reinterpret_cast<HostWord>(VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_EXECUTE_READWRITE));
#endif
}

void FreeCode(HostWord address) {
  if (address) VirtualFree(ToPointer(address), 0, MEM_RELEASE);
}

// [SECTION] Patching code that may be running

namespace {

#if defined(__x86_64__)
DWORD64& InstructionPointer(CONTEXT& context) { return context.Rip; }
#else
DWORD& InstructionPointer(CONTEXT& context) { return context.Eip; }
#endif

// The other threads of the process, as the system lists them now.
std::vector<DWORD> OtherThreads() {
  std::vector<DWORD> ids;
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return ids;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  const DWORD process = GetCurrentProcessId();
  const DWORD self = GetCurrentThreadId();
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID == process && entry.th32ThreadID != self) ids.push_back(entry.th32ThreadID);
  }
  CloseHandle(snapshot);
  return ids;
}

}  // namespace

void PatchCode(HostWord address, const void* bytes, uint32_t count, const CodeMove* moves, uint32_t moveCount) {
  // Everything that allocates or asks the system much happens before the first thread is
  // held: a held thread may be holding the heap's lock or one of the system's own.
  const std::vector<DWORD> ids = OtherThreads();
  std::vector<HANDLE> threads;
  threads.reserve(ids.size());
  for (DWORD id : ids) {
    // A thread that ended since the list was made does not open.
    if (const HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT | THREAD_SET_CONTEXT, FALSE, id)) {
      threads.push_back(thread);
    }
  }
  std::vector<bool> held(threads.size(), false);
  for (size_t i = 0; i < threads.size(); ++i) {
    if (SuspendThread(threads[i]) == static_cast<DWORD>(-1)) continue;
    held[i] = true;
    // Reading the context waits until the thread has really stopped.
    CONTEXT context{};
    context.ContextFlags = CONTEXT_CONTROL;
    if (!GetThreadContext(threads[i], &context)) continue;
    for (uint32_t m = 0; m < moveCount; ++m) {
      if (InstructionPointer(context) == moves[m].from) {
        InstructionPointer(context) = moves[m].to;
        SetThreadContext(threads[i], &context);
        break;
      }
    }
  }
  std::memcpy(ToPointer(address), bytes, count);
  for (size_t i = 0; i < threads.size(); ++i) {
    if (held[i]) ResumeThread(threads[i]);
    CloseHandle(threads[i]);
  }
}
}  // namespace HostMem
