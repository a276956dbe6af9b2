// The fault guard on real Windows structured exceptions (x86_64, under wine64): a table of
// faults, each with its code and the address of the instruction that faulted; an inner
// handler keeps its own fault; the registers the guard's caller keeps survive; ten
// thousand faults leave the stack where it was; a stack overflow is caught again and again
// (in a child process); and a fault inside the log's formatting leaves its lock free.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "host/FaultGuard.h"
#include "host/Log.h"
#include "tests/win/ChildProcess.h"
#include "tests/win/WinTestSupport.h"

// [SECTION] Faulting instructions with names
// Each function faults at the instruction its _at label names.
extern "C" {
void fault_null_write(void*);
extern char fault_null_write_at[];
void fault_divide(void*);
extern char fault_divide_at[];
void fault_ud2(void*);
extern char fault_ud2_at[];
void fault_int3(void*);
extern char fault_int3_at[];
// Loads known values into every callee-saved register, runs body under the guard and
// answers how many of those registers came back changed.
int check_callee_saved(void (*body)(void*));
// Saves the callee-saved registers as a function must, writes junk into all of them and
// faults.
void clobber_and_fault(void*);
uint32_t guarded_run(void (*body)(void*)) { return FaultGuard::Run(body, nullptr).code; }
}

asm(R"(
  .text
  .globl fault_null_write
  .globl fault_null_write_at
  .def fault_null_write; .scl 2; .type 32; .endef
  .seh_proc fault_null_write
fault_null_write:
  .seh_endprologue
fault_null_write_at:
  movl $1, 0
  ret
  .seh_endproc

  .globl fault_divide
  .globl fault_divide_at
  .def fault_divide; .scl 2; .type 32; .endef
  .seh_proc fault_divide
fault_divide:
  .seh_endprologue
  xorl %edx, %edx
  xorl %ecx, %ecx
  movl $1, %eax
fault_divide_at:
  divl %ecx
  ret
  .seh_endproc

  .globl fault_ud2
  .globl fault_ud2_at
  .def fault_ud2; .scl 2; .type 32; .endef
  .seh_proc fault_ud2
fault_ud2:
  .seh_endprologue
fault_ud2_at:
  ud2
  ret
  .seh_endproc

  .globl fault_int3
  .globl fault_int3_at
  .def fault_int3; .scl 2; .type 32; .endef
  .seh_proc fault_int3
fault_int3:
  .seh_endprologue
fault_int3_at:
  int3
  ret
  .seh_endproc

  .macro push_callee_saved
  pushq %rbx
  .seh_pushreg %rbx
  pushq %rbp
  .seh_pushreg %rbp
  pushq %rsi
  .seh_pushreg %rsi
  pushq %rdi
  .seh_pushreg %rdi
  pushq %r12
  .seh_pushreg %r12
  pushq %r13
  .seh_pushreg %r13
  pushq %r14
  .seh_pushreg %r14
  pushq %r15
  .seh_pushreg %r15
  .endm

  .macro pop_callee_saved
  popq %r15
  popq %r14
  popq %r13
  popq %r12
  popq %rdi
  popq %rsi
  popq %rbp
  popq %rbx
  .endm

  # eax += (reg != value)
  .macro count_changed reg, value
  movabsq $\value, %rdx
  cmpq %rdx, \reg
  setne %cl
  movzbl %cl, %ecx
  addl %ecx, %eax
  .endm

  .globl check_callee_saved
  .def check_callee_saved; .scl 2; .type 32; .endef
  .seh_proc check_callee_saved
check_callee_saved:
  push_callee_saved
  subq $40, %rsp
  .seh_stackalloc 40
  .seh_endprologue
  movabsq $0x1111111111111111, %rbx
  movabsq $0x2222222222222222, %rbp
  movabsq $0x3333333333333333, %rsi
  movabsq $0x4444444444444444, %rdi
  movabsq $0x5555555555555555, %r12
  movabsq $0x6666666666666666, %r13
  movabsq $0x7777777777777777, %r14
  movabsq $0x0888888888888888, %r15
  call guarded_run
  xorl %eax, %eax
  count_changed %rbx, 0x1111111111111111
  count_changed %rbp, 0x2222222222222222
  count_changed %rsi, 0x3333333333333333
  count_changed %rdi, 0x4444444444444444
  count_changed %r12, 0x5555555555555555
  count_changed %r13, 0x6666666666666666
  count_changed %r14, 0x7777777777777777
  count_changed %r15, 0x0888888888888888
  addq $40, %rsp
  pop_callee_saved
  ret
  .seh_endproc

  .globl clobber_and_fault
  .def clobber_and_fault; .scl 2; .type 32; .endef
  .seh_proc clobber_and_fault
clobber_and_fault:
  push_callee_saved
  subq $8, %rsp
  .seh_stackalloc 8
  .seh_endprologue
  movq $-1, %rbx
  movq $-1, %rbp
  movq $-1, %rsi
  movq $-1, %rdi
  movq $-1, %r12
  movq $-1, %r13
  movq $-1, %r14
  movq $-1, %r15
  movl $1, 0
  addq $8, %rsp
  pop_callee_saved
  ret
  .seh_endproc
)");

namespace {

HostWord Address(const char* label) { return reinterpret_cast<HostWord>(label); }

void Raise(void*) { RaiseException(0xE0000001, 0, 0, nullptr); }
void Throw(void*) { throw std::runtime_error("from a stage"); }
void RunsToItsEnd(void* ran) { *static_cast<bool*>(ran) = true; }

struct FaultCase {
  const char* name;
  void (*body)(void*);
  uint32_t code;
  const char* at;  // the faulting instruction, when the test knows it
};

const FaultCase kFaults[] = {
    {"a null write", fault_null_write, FaultGuard::kAccessViolation, fault_null_write_at},
    {"a division by zero", fault_divide, 0xC0000094, fault_divide_at},
    {"ud2", fault_ud2, 0xC000001D, fault_ud2_at},
    {"int3", fault_int3, 0x80000003, fault_int3_at},
    {"RaiseException", Raise, 0xE0000001, nullptr},
    {"a C++ throw", Throw, FaultGuard::kCppException, nullptr},
};

TEST(FaultGuardOnWindows, EachFaultComesBackWithItsCodeAndAddress) {
  for (const FaultCase& c : kFaults) {
    const FaultGuard::Fault fault = FaultGuard::Run(c.body, nullptr);
    EXPECT_EQ(fault.code, c.code) << c.name;
    if (c.at) {
      EXPECT_EQ(fault.address, Address(c.at)) << c.name;
    } else if (c.code == FaultGuard::kCppException) {
      EXPECT_EQ(fault.address, 0u) << c.name;
    } else {
      EXPECT_NE(fault.address, 0u) << c.name;
    }
  }
  bool ran = false;
  EXPECT_FALSE(FaultGuard::Run(RunsToItsEnd, &ran));
  EXPECT_TRUE(ran);
}

FaultGuard::Fault g_inner;
bool g_afterInner = false;
void GuardsItsOwnFault(void*) {
  g_inner = FaultGuard::Run(fault_null_write, nullptr);
  g_afterInner = true;
}
void CatchesItsOwnThrow(void*) {
  try {
    throw std::runtime_error("caught below the guard");
  } catch (const std::exception&) {
    g_afterInner = true;
  }
}

TEST(FaultGuardOnWindows, AnInnerHandlerKeepsItsFault) {
  g_afterInner = false;
  EXPECT_FALSE(FaultGuard::Run(GuardsItsOwnFault, nullptr));
  EXPECT_EQ(g_inner.code, FaultGuard::kAccessViolation);
  EXPECT_TRUE(g_afterInner);
  g_afterInner = false;
  EXPECT_FALSE(FaultGuard::Run(CatchesItsOwnThrow, nullptr));
  EXPECT_TRUE(g_afterInner);
}

TEST(FaultGuardOnWindows, TheCallersCalleeSavedRegistersSurviveAFault) {
  EXPECT_EQ(check_callee_saved(clobber_and_fault), 0);
}

uintptr_t g_bodyStack = 0;
void NotesItsStackAndFaults(void*) {
  volatile char here = 0;
  g_bodyStack = reinterpret_cast<uintptr_t>(&here);
  fault_null_write(nullptr);
}

TEST(FaultGuardOnWindows, TenThousandFaultsLeaveTheStackWhereItWas) {
  FaultGuard::Run(NotesItsStackAndFaults, nullptr);
  const uintptr_t first = g_bodyStack;
  int caught = 0;
  bool sameStack = true;
  for (int i = 0; i < 10000; ++i) {
    caught += FaultGuard::Run(NotesItsStackAndFaults, nullptr).code == FaultGuard::kAccessViolation;
    sameStack &= g_bodyStack == first;
  }
  EXPECT_EQ(caught, 10000);
  EXPECT_TRUE(sameStack);
}

TEST(FaultGuardOnWindows, AStackOverflowIsCaughtAgainOnceTheGuardPageIsBack) {
  EXPECT_EQ(wintest::RunChild(wintest::kStackOverflowChild), 0);
}

TEST(FaultGuardOnWindows, AFaultInsideTheLogsFormattingLeavesItsLockFree) {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string log = path;
  log = log.substr(0, log.find_last_of('\\') + 1) + "fault-guard-child.log";
  DeleteFileA(log.c_str());
  EXPECT_EQ(wintest::RunChild(wintest::kLogFaultChild), 0);
  EXPECT_NE(wintest::Slurp(log).find("after the fault"), std::string::npos);
  DeleteFileA(log.c_str());
}

volatile bool g_deeper = true;
void Recurse(void* depth) {
  volatile char frame[2048];
  frame[0] = static_cast<char>(reinterpret_cast<uintptr_t>(depth));
  if (g_deeper) Recurse(static_cast<char*>(depth) + 1);
  frame[1] = frame[0];
}

}  // namespace

namespace wintest {

int StackOverflowChild() {
  for (int round = 0; round < 3; ++round) {
    if (FaultGuard::Run(Recurse, nullptr).code != FaultGuard::kStackOverflow) return 10 + round;
  }
  return 0;
}

void PrintsThroughABadPointer(void*) { Log::Print("%s", reinterpret_cast<const char*>(1)); }

int LogFaultChild() {
  Log::Open("fault-guard-child.log", "Fault guard child");
  if (FaultGuard::Run(PrintsThroughABadPointer, nullptr).code != FaultGuard::kAccessViolation) return 2;
  // Had the first line faulted while holding the log's lock, this would wait for ever.
  Log::Print("after the fault");
  return 0;
}

}  // namespace wintest
