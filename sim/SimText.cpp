/*
 * Copies a table of texts into the simulated heap and answers the game's text lookup with their
 * addresses.
 */
#include "sim/SimText.h"

#include <memory>

namespace sim {
namespace {

HostAddr PlaceText(SimGame& game, const std::string& text) {
  const uint32_t size = static_cast<uint32_t>(text.size() + 1);
  const HostAddr at = game.AllocHeap(size);
  game.PokeBytes(at, text.c_str(), size);
  return at;
}

}  // namespace

void SetGameTexts(SimGame& game, const std::map<std::string, std::string>& texts) {
  // Shared, because the function defined below outlives this call and has to keep the map.
  auto placed = std::make_shared<std::map<std::string, HostAddr>>();
  for (const auto& [key, text] : texts) (*placed)[key] = PlaceText(game, text);
  // Placed once; a key that is not found gets this address rather than 0.
  const HostAddr empty = PlaceText(game, "");
  game.DefineFunction(
      HostAddress::TextGet, CallConv::Thiscall,
      [&game, placed, empty](const CallArgs& a) {
        if (a.self != HostAddress::TheText) game.Fault("CText::Get called on %08X, not on the game's text", a.self);
        auto found = placed->find(game.PeekString(a.Addr(0), 64));
        return CallResult::Word(found == placed->end() ? empty : found->second);
      },
      "CText::Get");
}

}  // namespace sim
