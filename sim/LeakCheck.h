// A process that ends with _exit or std::_Exit (the runner, as the game ends without
// unloading the plug-in; a test body forked into a game process of its own) skips the leak
// check LeakSanitizer runs at a normal exit. Under the sanitizers such a process asks for the
// check itself just before it ends: the report goes to its error output, and a leak must
// fail it. Elsewhere there is nothing to check.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define OSTRELLE_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OSTRELLE_LEAK_CHECKED 1
#endif
#endif

#ifdef OSTRELLE_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

namespace sim {

// Whether LeakSanitizer finds memory that nothing reaches any more (and reports it).
inline bool LeaksFound() {
#ifdef OSTRELLE_LEAK_CHECKED
  return __lsan_do_recoverable_leak_check() != 0;
#else
  return false;
#endif
}

}  // namespace sim
