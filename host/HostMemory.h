// The host seam: the only way product code touches the game's memory or calls its code.
//
// Index
//   [SECTION] Protection values
//   [SECTION] Reads and writes
//   [SECTION] Memory queries and code patching
//   [SECTION] Code of our own: trampolines
//   [SECTION] Host-visible blocks and texts
//   [SECTION] Calls into the game
//   [SECTION] Our code as a host address
//
// Host addresses are 32-bit values (HostAddr), never raw pointers, so the same logic runs
// inside the game (where they are plain pointers) and in native tests against the simulated
// game (where they index its sparse 32-bit address space). Two backends implement this
// header: host/HostMemory_direct.h (the DLL and the Windows test build) and
// host/HostMemory_sim.h over the simulated game (native).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "host/HostTable.h"

// A pointer of the game's process at the width of its machine words. In the game it is a
// HostAddr; in the 64-bit Windows test program it is a 64-bit pointer, which real Direct3D
// objects and their virtual tables need (the system's d3d9.dll lies above 4 GiB there).
// Used for COM objects and their tables, and for code we patch or make (the test program
// hooks its own system DLLs); the game's own memory stays HostAddr.
#if defined(OSTRELLE_HOST_SIM)
using HostWord = HostAddr;
#else
using HostWord = uintptr_t;
#endif

namespace HostMem {

// [SECTION] Protection values
// The Win32 page protection numbers, so portable code can reason about them.
constexpr uint32_t PageNoAccess = 0x01;
constexpr uint32_t PageReadOnly = 0x02;
constexpr uint32_t PageReadWrite = 0x04;
constexpr uint32_t PageWriteCopy = 0x08;
constexpr uint32_t PageExecute = 0x10;
constexpr uint32_t PageExecuteRead = 0x20;
constexpr uint32_t PageExecuteReadWrite = 0x40;
constexpr uint32_t PageExecuteWriteCopy = 0x80;
constexpr uint32_t PageGuard = 0x100;

constexpr uint32_t MemCommit = 0x1000;
constexpr uint32_t MemReserve = 0x2000;
constexpr uint32_t MemFree = 0x10000;

// The low byte of a protection is exactly one of the values above; these tell its kind.
constexpr uint32_t kReadableProtections =
    PageReadOnly | PageReadWrite | PageWriteCopy | PageExecuteRead | PageExecuteReadWrite | PageExecuteWriteCopy;
constexpr uint32_t kWritableProtections = PageReadWrite | PageWriteCopy | PageExecuteReadWrite | PageExecuteWriteCopy;
constexpr uint32_t kExecutableProtections = PageExecute | PageExecuteRead | PageExecuteReadWrite | PageExecuteWriteCopy;
inline bool IsExecutableProtection(uint32_t protect) { return (protect & 0xFF & kExecutableProtections) != 0; }

struct Region {
  HostAddr base;
  uint32_t size;
  uint32_t state;    // MemCommit, MemReserve or MemFree
  uint32_t protect;  // Page* value; 0 where the state is not committed
};

// [SECTION] Reads and writes
// Plain loads and stores. In the game an unmapped address faults, as any pointer would:
// callers only follow addresses the host table vouches for, or pointers they null-checked.
uint8_t Read8(HostAddr address);
uint16_t Read16(HostAddr address);
uint32_t Read32(HostAddr address);
float ReadFloat(HostAddr address);
void Write8(HostAddr address, uint8_t value);
void Write16(HostAddr address, uint16_t value);
void Write32(HostAddr address, uint32_t value);
void WriteFloat(HostAddr address, float value);
void ReadBytes(HostAddr address, void* out, uint32_t count);
void WriteBytes(HostWord address, const void* bytes, uint32_t count);

// [SECTION] Memory queries and code patching
// A read that fails instead of faulting (ReadProcessMemory on the current process).
// Returns the number of bytes read: the count, or 0 when any of them is unreadable.
uint32_t SafeRead(HostWord address, void* out, uint32_t count);
// VirtualQuery. False when the address cannot be queried at all. Takes any pointer of the
// process (a COM object's table too); Region::base is kept only for game addresses.
bool Query(HostWord address, Region& out);
// VirtualProtect; oldProtect receives the previous protection.
bool Protect(HostWord address, uint32_t size, uint32_t newProtect, uint32_t& oldProtect);
// FlushInstructionCache of the current process.
void FlushCode(HostWord address, uint32_t size);
// One locked 32-bit store: a call displacement is rewritten while the game thread may be
// executing the call, so it must never be seen half written.
void AtomicWrite32(HostAddr address, uint32_t value);
// A COM object's table holds machine words: one read of a word and one locked store of a
// word, which the game's thread may be calling through meanwhile.
HostWord ReadWord(HostWord address);
void AtomicWriteWord(HostWord address, HostWord value);
// GetModuleHandleA(NULL): where the process executable is mapped.
HostAddr ProcessModuleBase();

// [SECTION] Code of our own: trampolines
// Executable memory (read-write-execute) for code we make, at least size bytes; 0 when none
// can be had. 64-bit code reaches only 2 GiB with a 32-bit displacement, so there it lies
// within that distance of nearby; 32-bit code reaches everything.
HostWord AllocateCode(HostWord nearby, uint32_t size);
// Gives back what AllocateCode gave.
void FreeCode(HostWord address);

// A thread stopped at from (an instruction being overwritten) continues at to.
struct CodeMove {
  HostWord from;
  HostWord to;
};
// Writes bytes over code that other threads may be running: every other thread of the
// process is held while they change, and a held thread whose next instruction is one of
// moves' from continues at its to. The caller has opened the protection and flushes after.
void PatchCode(HostWord address, const void* bytes, uint32_t count, const CodeMove* moves, uint32_t moveCount);

}  // namespace HostMem

#if defined(OSTRELLE_HOST_SIM)
#include "host/HostMemory_sim.h"
#else
#include "host/HostMemory_direct.h"
#endif

namespace HostMem {

// [SECTION] Host-visible blocks and texts
// HostBlock<N>: N bytes of ours that the game can address, for records passed by pointer
// (out-parameters, the rectangle of a draw call, a script record). It lives on our stack
// in the game and allocates nothing. HostText: a C string the game can address.
// Both are defined by the backend: class HostBlock<N> { HostAddr Addr() const; };
//                                   class HostText  { explicit HostText(const char*); HostAddr Addr() const; };
// HostMem::LastingText(text): the address of a text that stays where it is (a literal, or a
// buffer that lives for the run), for the game routines that keep the pointer and read the
// text later. HostMem::LastingBytes(bytes, size): the same for bytes of ours that live for
// the run (a resource of the plug-in), which a game routine reads by address.

// [SECTION] Calls into the game
// HostCall::Cdecl<R>(fn, args...), HostCall::Thiscall<R>(fn, self, args...),
// HostCall::Stdcall<R>(fn, args...): arguments are 32-bit integers, HostAddr, bool or float,
// exactly as the game's function takes them; R is void, an integer type, bool or float.

// [SECTION] Our code as a host address
// HostMem::CodeAddress(fn): the address the game reaches one of our functions at, for
// writing call displacements and chaining; CodeAddressStdcall and CodeAddressThiscall for
// functions the game calls with those conventions. Defined by the backend.

}  // namespace HostMem

// Helpers built on the reads above; the same in both worlds.
namespace HostMem {

inline int32_t ReadInt32(HostAddr address) { return static_cast<int32_t>(Read32(address)); }

inline HostAddr EntityMatrix(HostAddr entity) {
  return entity ? Read32(entity + HostOffset::EntityMatrix) : 0;
}

}  // namespace HostMem
