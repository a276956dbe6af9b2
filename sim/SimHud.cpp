/*
 * Plays the game's message queue of one: the routine defined by Install stores the request, and
 * Show, run each frame, expires it, checks its text and records it once.
 */
#include "sim/SimHud.h"

#include "sim/SimGame.h"

namespace sim {

void SimHud::Install() {
  game_.DefineFunction(
      HostAddress::ShowHudMessage, CallConv::Cdecl,
      [this](const CallArgs& a) {
        ++requests_;
        current_ = {a.Addr(0), a.Word(1), static_cast<uint16_t>(a.Word(2)), a.Bool(3), game_.Clock().Ticks(), false};
        showing_ = true;
        return CallResult{};
      },
      "CMessages::AddMessageJumpQ");
}

void SimHud::Show() {
  if (!showing_) return;
  // Expiry is tested first, so text released after its time is no fault. A duration of 0 never
  // shows.
  if (game_.Clock().Ticks() - current_.since >= current_.durationMs) {
    showing_ = false;
    return;
  }
  if (game_.IsReleasedScratch(current_.text)) {
    game_.Fault("the message showing reads its text at %08X, which the plug-in gave back", current_.text);
    showing_ = false;
    return;
  }
  const std::string text = game_.PeekString(current_.text);
  if (!current_.shown) {
    shown_.push_back({text, current_.durationMs, current_.flag, current_.previousBrief, game_.FrameCount()});
    current_.shown = true;
  }
}

}  // namespace sim
