// Games the native tests start from, built on the simulated game.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "host/ExecutableCheck.h"
#include "host/InstrumentBlock.h"
#include "host/Log.h"
#include "sim/SimGame.h"
#include "tests/native/TestSupport.h"

namespace testsupport {

// A simulated game whose executable lives in dir.
inline sim::Options InFolder(const TempDir& dir) {
  sim::Options options;
  options.gameDir = dir.Path();
  return options;
}

// A game in a folder of its own that passed the executable check, with the log open.
// Lines() gives the log after the lines written while setting it up (the check's, and
// whatever a derived fixture logged in its constructor: setupLines).
struct CheckedGame {
  TempDir dir;
  sim::SimGame game{InFolder(dir)};
  size_t setupLines = 1;

  CheckedGame() {
    Log::Open("ostrelle-phone.log", "Ostrelle phone");
    EXPECT_TRUE(Host::CheckExecutable());
  }
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines = LogMessages(dir / "ostrelle-phone.log");
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(std::min(setupLines, lines.size())));
    return lines;
  }
};

// The game's font setters replaced by ones that only note their names ("style", "scale",
// "proportional", "background", "justify", "orientation", "shadow", "edge", "drop colour",
// "colour", "wrap", "centre size", "right wrap") in order, when they are called.
inline void NoteFontSetters(sim::SimGame& game, std::vector<std::string>& order) {
  const std::pair<HostAddr, const char*> setters[] = {
      {HostAddress::FontSetStyle, "style"},         {HostAddress::FontSetScale, "scale"},
      {HostAddress::FontSetProportional, "proportional"}, {HostAddress::FontSetBackground, "background"},
      {HostAddress::FontSetJustify, "justify"},     {HostAddress::FontSetOrientation, "orientation"},
      {HostAddress::FontSetDropShadow, "shadow"},   {HostAddress::FontSetEdge, "edge"},
      {HostAddress::FontSetDropColour, "drop colour"}, {HostAddress::FontSetColour, "colour"},
      {HostAddress::FontSetWrapx, "wrap"},          {HostAddress::FontSetCentreSize, "centre size"},
      {HostAddress::FontSetRightWrap, "right wrap"}};
  for (const auto& [address, name] : setters) {
    game.DefineFunction(address, sim::CallConv::Cdecl, [&order, name = name](const sim::CallArgs&) {
      order.push_back(name);
      return sim::CallResult{};
    });
  }
}

// The instrument block's record of the hook at site, or null.
inline const InstrumentBlock::HookRecord* RecordOf(HostAddr site) {
  InstrumentBlock::Block* block = InstrumentBlock::Attach();
  if (!block) return nullptr;
  for (const auto& record : block->hooks) {
    if (record.claim && record.site == site) return &record;
  }
  return nullptr;
}

}  // namespace testsupport
