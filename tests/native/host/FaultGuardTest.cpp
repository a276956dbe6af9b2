// The fault guard natively: the simulated game's faults end the guarded function and come
// back as the code and address the real process would report; outside a guard they are
// recorded as crashes, as before.
#include <gtest/gtest.h>

#include <stdexcept>

#include "host/FaultGuard.h"
#include "host/HostMemory.h"
#include "sim/SimGame.h"

namespace {

// Each body that should be cut short sets this right after its faulting call, so true means
// execution went on past that point. It keeps its value between runs, so a test clears it before
// it starts a body.
bool g_after = false;

void CallsTheFaultingFunction(void*) {
  HostCall::Cdecl<void>(sim::Layout::FaultingFunction);
  g_after = true;
}

// The fault is reported at the reading instruction, so the table expects
// sim::Layout::OurInstruction and not the data address 0x70000000.
void ReadsUnmappedMemory(void*) {
  HostMem::Read32(0x70000000);
  g_after = true;
}

// Here the call itself fails, so the expected fault address is the call's target, 0x00401234.
void CallsWhereNoFunctionIs(void*) {
  HostCall::Cdecl<void>(0x00401234);
  g_after = true;
}

// A C++ exception has a code of its own and no faulting instruction to name, hence the address 0
// in the table.
void Throws(void*) { throw std::runtime_error("a C++ exception"); }

void RunsToItsEnd(void* ran) { *static_cast<bool*>(ran) = true; }

struct FaultCase {
  const char* name;
  void (*body)(void*);
  uint32_t code;
  HostAddr address;
};

const FaultCase kFaults[] = {
    {"the game's faulting function", CallsTheFaultingFunction, FaultGuard::kAccessViolation,
     sim::Layout::FaultingInstruction},
    {"a read of unmapped memory by our code", ReadsUnmappedMemory, FaultGuard::kAccessViolation,
     sim::Layout::OurInstruction},
    {"a call where no function is", CallsWhereNoFunctionIs, FaultGuard::kAccessViolation, 0x00401234},
    {"a C++ exception", Throws, FaultGuard::kCppException, 0},
};

TEST(FaultGuardNatively, AFaultEndsTheFunctionWithTheCodeAndAddressTheGameWouldGive) {
  for (const FaultCase& c : kFaults) {
    // A new game for each row keeps the list of faults empty at the start, so a crash recorded by
    // one row cannot fail the next.
    sim::SimGame game;
    g_after = false;
    const FaultGuard::Fault fault = FaultGuard::Run(c.body, nullptr);
    EXPECT_EQ(fault.code, c.code) << c.name;
    EXPECT_EQ(fault.address, c.address) << c.name;
    EXPECT_FALSE(g_after) << c.name << ": nothing after the fault runs";
    EXPECT_TRUE(game.Faults().empty()) << c.name << ": caught, not a crash";
  }
}

TEST(FaultGuardNatively, AFunctionThatRunsToItsEndReportsNothing) {
  sim::SimGame game;
  bool ran = false;
  const FaultGuard::Fault fault = FaultGuard::Run(RunsToItsEnd, &ran);
  EXPECT_TRUE(ran);
  EXPECT_FALSE(fault);
  EXPECT_EQ(fault.address, 0u);
}

// Run takes a plain function pointer, which cannot capture, so the inner result leaves the body
// through this global.
FaultGuard::Fault g_inner;
void GuardsItsOwnFault(void*) {
  g_inner = FaultGuard::Run(CallsTheFaultingFunction, nullptr);
  g_after = true;
}

TEST(FaultGuardNatively, AnInnerGuardKeepsItsFault) {
  sim::SimGame game;
  g_after = false;
  const FaultGuard::Fault outer = FaultGuard::Run(GuardsItsOwnFault, nullptr);
  // The inner guard used up the fault and returned normally, so the outer one has nothing to
  // report. g_after then shows that the outer body continued after the inner guard.
  EXPECT_FALSE(outer);
  EXPECT_EQ(g_inner.code, FaultGuard::kAccessViolation);
  EXPECT_TRUE(g_after);
}

TEST(FaultGuardNatively, OutsideAGuardAFaultIsACrashAsBefore) {
  sim::SimGame game;
  g_after = false;
  // With no guard around it the simulated crash is only recorded and control comes back here,
  // which lets the test read the fault's text.
  CallsTheFaultingFunction(nullptr);
  ASSERT_EQ(game.Faults().size(), 1u);
  EXPECT_NE(game.Faults()[0].find("null pointer"), std::string::npos);
}

}  // namespace
