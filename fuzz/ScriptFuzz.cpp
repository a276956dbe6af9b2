// The runner's input scripts (sim/scripts/*.script) read from any text: a script that does
// not read names its line and keeps nothing of itself, and one that reads plays its events
// in the order of their frames.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "sim/SimGame.h"

namespace {

bool Same(const std::vector<sim::InputEvent>& a, const std::vector<sim::InputEvent>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].frame != b[i].frame || a[i].kind != b[i].kind || a[i].text != b[i].text) return false;
  }
  return true;
}

bool Ordered(const std::vector<sim::InputEvent>& events) {
  for (size_t i = 1; i < events.size(); ++i) {
    if (events[i].frame < events[i - 1].frame) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One game for the run: reading a script changes nothing else of it.
  static sim::SimGame* const game = new sim::SimGame;
  sim::SimInput& input = game->Input();
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::vector<sim::InputEvent> before = input.ScriptEvents();
  std::string error;
  if (!input.LoadScript(text, error)) {
    fuzz::Require(error.rfind("line ", 0) == 0, "a script that does not read names its line");
    fuzz::Require(Same(input.ScriptEvents(), before), "a script that does not read is not kept");
    return 0;
  }
  fuzz::Require(Ordered(input.ScriptEvents()), "a script's events play in the order of their frames");
  return 0;
}
