// What a test resets so that it runs in the test process as in a game process of its own:
// the plug-in's module state back to how loading left it. A test resets before it starts and
// after it ends, so the next one finds the state unused whatever ran before it. The modules
// and their order are the product's (plugin/ProcessResets.cpp).
#pragma once

#include <cstdlib>

#include "tests/native/TestSupport.h"

namespace testsupport {

// The phone (its shell, every app, the screens a test put in), the mini-games' kit, the
// settings, store and log, and the hooks the plug-in remembers in a game that has ended.
void ResetPhoneProcess();

// Runs body with the process's state reset before and after.
template <class Body>
void WithResetState(Body body) {
  ResetPhoneProcess();
  body();
  ResetPhoneProcess();
}

// With OSTRELLE_FRESH_PROCESS_ALWAYS=1 a body that runs in the test process runs in a fresh
// game process instead, as every body once did: the way to tell whether a failure comes from
// state a reset missed, and to compare the suite's cost with and without the processes.
template <class Body>
void InResetProcess(Body body) {
  if (const char* fresh = std::getenv("OSTRELLE_FRESH_PROCESS_ALWAYS"); fresh && *fresh == '1') {
    OSTRELLE_EXPECT_IN_FRESH_PROCESS(body);
    return;
  }
  WithResetState(body);
}

}  // namespace testsupport

// In place of a fresh game process: the body in this one, its state reset around it.
#define OSTRELLE_IN_RESET_PROCESS(...) ::testsupport::InResetProcess(__VA_ARGS__)
