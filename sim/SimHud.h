// The game's on-screen messages in the simulated game. The game's routine keeps the text's
// pointer, not the text, and reads it every frame the message shows: a text that was gone
// by then (a HostText given back) is a fault, and what is recorded is what was there when
// the message first showed. A new message replaces the one showing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/HostTable.h"

namespace sim {

class SimGame;

struct HudMessage {
  std::string text;     // as read the first frame it showed
  uint32_t durationMs;  // as asked
  uint16_t flag;
  bool previousBrief;
  uint64_t frame;       // the frame it first showed in
};

class SimHud {
 public:
  explicit SimHud(SimGame& game) : game_(game) {}
  SimHud(const SimHud&) = delete;
  SimHud& operator=(const SimHud&) = delete;

  // Defines the game's message routine.
  void Install();
  // Once per frame, while the HUD is drawn: the message showing now reads its text.
  void Show();

  // Every message that showed, in order.
  std::vector<HudMessage> Shown() const { return shown_; }
  // How often the routine was called.
  int Requests() const { return requests_; }

 private:
  struct Pending {
    HostAddr text;
    uint32_t durationMs;
    uint16_t flag;
    bool previousBrief;
    uint64_t since;  // the clock when it was asked for
    bool shown;
  };

  SimGame& game_;
  bool showing_ = false;
  Pending current_{};
  std::vector<HudMessage> shown_;
  int requests_ = 0;
};

}  // namespace sim
