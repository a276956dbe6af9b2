// What a test resets so that it runs in the test process as in a game process of its own:
// the plug-in's module state back to how loading left it. A test resets before it starts and
// after it ends, so the next one finds the state unused whatever ran before it. The modules
// reset are named where the reset is defined (ProcessStateTest.cpp).
#pragma once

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

}  // namespace testsupport

// In place of a fresh game process: the body in this one, its state reset around it.
#define IN_RESET_PROCESS(...) ::testsupport::WithResetState(__VA_ARGS__)
