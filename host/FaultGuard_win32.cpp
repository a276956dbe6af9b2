// The fault guard on Windows: a structured-exception frame written in assembler, because
// mingw has no __try/__except.
//
// Index
//   [SECTION] The stack's guard page
//   [SECTION] What the handler takes
//   [SECTION] The guarded call, i686
//   [SECTION] The guarded call, x86_64
//   [SECTION] Running a function under the guard
#include "host/FaultGuard.h"

#include <windows.h>

namespace {

// Where the handler leaves what it found.
struct Slot {
  uint32_t code;
  HostWord address;
};

// [SECTION] The stack's guard page
// After an overflow the system has used the stack's guard page up, and a second overflow
// would end the process without any handler running. Setting it up again below the
// guard's own frame (as the C runtime's _resetstkoflw does) makes the next overflow one
// more fault like the first.
struct GuardPages {
  uintptr_t address;
  SIZE_T size;
};

bool GuardPagesBelow(uintptr_t stackPointer, GuardPages& out) {
  MEMORY_BASIC_INFORMATION info{};
  if (!VirtualQuery(reinterpret_cast<void*>(stackPointer), &info, sizeof info)) return false;
  const uintptr_t stackBase = reinterpret_cast<uintptr_t>(info.AllocationBase);
  SYSTEM_INFO system{};
  GetSystemInfo(&system);
  const uintptr_t page = system.dwPageSize;
  // The thread's guarantee (the room the system keeps for handlers) plus a page, at least
  // two pages, so a fault midway through the first page still leaves the guarantee.
  ULONG guarantee = 0;
  SIZE_T size = 0;
  if (SetThreadStackGuarantee(&guarantee) && guarantee > 0) size = ((guarantee + page - 1) & ~(page - 1)) + page;
  if (size < 2 * page) size = 2 * page;
  const uintptr_t top = stackPointer & ~(page - 1);
  if (top < stackBase + page + size) return false;
  out = {top - size, size};
  return true;
}

bool RearmStackGuard() {
  volatile char here = 0;
  GuardPages pages{};
  if (!GuardPagesBelow(reinterpret_cast<uintptr_t>(&here), pages)) return false;
  void* at = reinterpret_cast<void*>(pages.address);
  if (!VirtualAlloc(at, pages.size, MEM_COMMIT, PAGE_READWRITE)) return false;
  DWORD previous = 0;
  return VirtualProtect(at, pages.size, PAGE_READWRITE | PAGE_GUARD, &previous) != FALSE;
}

}  // namespace

// [SECTION] What the handler takes
// Called by the handler on the faulting thread, before anything is unwound: a stack
// overflow that could not be followed by a new guard page is left to whoever is above us,
// untouched, as if the guard were not there.
extern "C" int ostrelle_guard_takes(const EXCEPTION_RECORD* record, uintptr_t guardFrame) {
  if (record->ExceptionCode != FaultGuard::kStackOverflow) return 1;
  GuardPages pages{};
  return GuardPagesBelow(guardFrame, pages) ? 1 : 0;
}

extern "C" int ostrelle_guard_call(void (*body)(void*), void* context, Slot* slot);

#if defined(__i386__)
// [SECTION] The guarded call, i686
// The registration record lives on the guard's stack, linked at fs:[0] while body runs:
//   +0 next record, +4 handler, +8 the guard's ebp, +12 the slot.
// The handler (cdecl: exception record, registration record, context, dispatcher context)
// records the code and address, has RtlUnwind run the handlers of every record above ours,
// then takes the guard's stack back and leaves through the guard's own epilogue with 1.
// Unwinding calls it again with EXCEPTION_UNWINDING or EXCEPTION_EXIT_UNWIND set: it then
// only says "continue the search".
asm(R"(
  .text
  .globl _ostrelle_guard_call
  .def _ostrelle_guard_call; .scl 2; .type 32; .endef
_ostrelle_guard_call:
  pushl %ebp
  movl %esp, %ebp
  pushl %ebx
  pushl %esi
  pushl %edi
  pushl 16(%ebp)
  pushl %ebp
  pushl $_ostrelle_guard_handler
  pushl %fs:0
  movl %esp, %fs:0
  pushl 12(%ebp)
  call *8(%ebp)
  addl $4, %esp
  xorl %eax, %eax
Lostrelle_guard_leave:
  movl (%esp), %ecx
  movl %ecx, %fs:0
  addl $16, %esp
  popl %edi
  popl %esi
  popl %ebx
  popl %ebp
  ret

  .def _ostrelle_guard_handler; .scl 3; .type 32; .endef
_ostrelle_guard_handler:
  movl 4(%esp), %eax
  testl $6, 4(%eax)
  jnz Lostrelle_guard_search
  pushl 8(%esp)
  pushl %eax
  call _ostrelle_guard_takes
  addl $8, %esp
  testl %eax, %eax
  jz Lostrelle_guard_search
  movl 4(%esp), %eax
  movl 8(%esp), %edx
  movl 12(%edx), %ecx
  movl (%eax), %ebx
  movl %ebx, (%ecx)
  movl 12(%eax), %ebx
  movl %ebx, 4(%ecx)
  pushl $0
  pushl %eax
  pushl $Lostrelle_guard_unwound
  pushl %edx
  call _RtlUnwind@16
Lostrelle_guard_unwound:
  movl 8(%esp), %esp
  movl 8(%esp), %ebp
  movl $1, %eax
  jmp Lostrelle_guard_leave
Lostrelle_guard_search:
  movl $1, %eax
  ret
)");
#elif defined(__x86_64__)
// [SECTION] The guarded call, x86_64
// The guard's frame names its handler in the unwind data (.seh_handler). With no frame
// register its establisher frame is its stack pointer after the prologue, where the slot
// is kept above the callee's home space. The handler unwinds with RtlUnwindEx to
// ostrelle_guard_resume with 1 in rax; the unwinding restores every callee-saved register
// from the frames it passes, so the guard's caller finds them as it left them.
extern "C" char ostrelle_guard_resume[];

extern "C" EXCEPTION_DISPOSITION ostrelle_guard_handler(EXCEPTION_RECORD* record, void* frame, CONTEXT* context,
                                                       DISPATCHER_CONTEXT* dispatcher) {
  if (record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND)) return ExceptionContinueSearch;
  if (!ostrelle_guard_takes(record, reinterpret_cast<uintptr_t>(frame))) return ExceptionContinueSearch;
  Slot* slot = *reinterpret_cast<Slot**>(static_cast<char*>(frame) + 32);
  slot->code = record->ExceptionCode;
  slot->address = reinterpret_cast<HostWord>(record->ExceptionAddress);
  RtlUnwindEx(frame, ostrelle_guard_resume, record, reinterpret_cast<void*>(1), context, dispatcher->HistoryTable);
  return ExceptionContinueSearch;  // not reached: the unwind resumes in the guard
}

asm(R"(
  .text
  .globl ostrelle_guard_call
  .def ostrelle_guard_call; .scl 2; .type 32; .endef
  .seh_proc ostrelle_guard_call
ostrelle_guard_call:
  .seh_handler ostrelle_guard_handler, @except
  subq $40, %rsp
  .seh_stackalloc 40
  .seh_endprologue
  movq %r8, 32(%rsp)
  movq %rcx, %rax
  movq %rdx, %rcx
  call *%rax
  xorl %eax, %eax
  nop
  .globl ostrelle_guard_resume
ostrelle_guard_resume:
  addq $40, %rsp
  ret
  .seh_endproc
)");
#else
#error "the fault guard knows i686 and x86_64"
#endif

// [SECTION] Running a function under the guard

namespace FaultGuard {
namespace {

struct Call {
  void (*body)(void*);
  void* context;
  bool threw;
};

// C++ exceptions end here: on i686 they unwind by DWARF tables, which the system's frames
// never see, and on x86_64 a throw nobody catches would reach the guard as a foreign code.
void RunCatching(void* pointer) {
  Call& call = *static_cast<Call*>(pointer);
  try {
    call.body(call.context);
  } catch (...) {
    call.threw = true;
  }
}

}  // namespace

Fault Run(void (*body)(void*), void* context) {
  Call call{body, context, false};
  Slot slot{};
  if (!ostrelle_guard_call(RunCatching, &call, &slot)) {
    return call.threw ? Fault{kCppException, 0} : Fault{};
  }
  if (slot.code == kStackOverflow && !RearmStackGuard()) {
    // Taken only because a guard page fitted; should it not go in after all, the overflow
    // goes on as if uncaught rather than leave the stack without one.
    RaiseException(kStackOverflow, EXCEPTION_NONCONTINUABLE, 0, nullptr);
  }
  return {slot.code, slot.address};
}

}  // namespace FaultGuard
