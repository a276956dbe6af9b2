// Every module's state back to how loading left it: the one ordered list of the modules'
// resets, each declared in its module's own header. A game process is never reused, so the
// plug-in itself never calls it; the tests do, between two simulated games in one test
// process, so that a test runs in the test process as in a game process of its own.
#pragma once

#include <string_view>

namespace ProcessResets {

// An app of the home screen and the reset of its working values (null: it keeps none).
struct AppReset {
  std::string_view app;
  void (*reset)();
};

// For a simulated game that ended (its threads ended and its code and device went with it):
// the phone (its shell, every app, the kit, the mini-games' kit), the settings, the store,
// the modules below the phone and the hooks remembered, and last the log.
void ResetAll();
// The row of the list's apps for an app of KnownAppNames; null for an app the list lacks
// (the tests hold every app of the table against it).
const AppReset* AppResetOf(std::string_view app);

}  // namespace ProcessResets
