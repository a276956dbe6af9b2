// The mini-games' harness: a game stepped on its own in a simulated game, as the phone's
// router steps it but on a fixed 20 ms step. The playfield is fitted as the router fits it
// into the 320 by 480 phone screen drawn one point to a pixel; the game folder holds the
// simulated game's stand-in arcade dictionaries; the phone store writes into the test's
// folder. A game made by Start is seeded with the simulated clock's tick count, which only
// the steps move, so Seed() says what its generator started from.
//
// Input is scripted: Hold and Release change what the next steps see held, Press holds a key
// for one step, Wait runs steps with the keys as they are. Each step keeps its display list
// (texts flushed) and its answer. A game's state lives in a plain record a test may set
// between steps; assert on outcomes and on positions within a tolerance.
//
// The kit's mapping and dictionary cache and the phone store are globals: run each test in a
// game process of its own (OSTRELLE_EXPECT_IN_FRESH_PROCESS).
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "benchmarks/AllocationCounter.h"
#include "data/PhoneStore.h"
#include "games/Game.h"
#include "host/Platform.h"
#include "phone/kit/PhoneDraw.h"
#include "phone/kit/SpriteSlots.h"
#include "phone/shell/ShellGlobals.h"
#include "sim/SimArcadeTextures.h"
#include "tests/native/GameFixtures.h"

namespace testsupport {

constexpr uint32_t kGameStepMs = 20;

using GameKey = bool games::GameInput::*;

struct GameHarness : CheckedGame {
  games::GameInput held{};
  std::unique_ptr<games::Game> subject;
  std::vector<sim::DisplayList> lists;  // one a step
  std::vector<bool> answers;            // what each step returned

  GameHarness() {
    Shell().gameFolder = dir.Path();
    SpriteSlots::SetGameFolder(dir.Path());
    std::string error;
    EXPECT_TRUE(sim::SimArcadeTextures::Write(dir.Path(), error)) << error;
    PhoneStore::SetPath(dir / "ostrelle-phone.dat");
    games::FitPlayfield(0, 0, 320, 480);
  }

  uint32_t Seed() const { return Platform::TickCount(); }

  template <class Game>
  Game& Start() {
    subject = std::make_unique<Game>();
    return static_cast<Game&>(*subject);
  }

  void Hold(GameKey key) { held.*key = true; }
  void Release(GameKey key) { held.*key = false; }

  // One step 20 ms after the last, clipped to the phone screen as the router clips it.
  bool Step() {
    game.Clock().AdvanceClock(kGameStepMs);
    game.Draw().BeginFrame();
    PhoneDraw::PushClip(0, 0, 320, 480);
    const bool answer = subject->Frame(held, Platform::TickCount(), static_cast<float>(kGameStepMs));
    PhoneDraw::FlushText();
    PhoneDraw::PopClip();
    lists.push_back(game.Draw().List());
    answers.push_back(answer);
    return answer;
  }
  bool Press(GameKey key) {
    Hold(key);
    const bool answer = Step();
    Release(key);
    return answer;
  }
  // steps steps; false when one of them answered false (the steps after it are not run).
  bool Wait(int steps) {
    for (int i = 0; i < steps; ++i) {
      if (!Step()) return false;
    }
    return true;
  }
  const sim::DisplayList& Last() const { return lists.back(); }
};

// Whether a text of the list reads so.
inline bool Printed(const sim::DisplayList& list, std::string_view text) {
  for (const sim::DrawItem& item : list.items) {
    if (item.op == sim::DrawOp::Text && list.Text(item) == text) return true;
  }
  return false;
}

// Steps the game on its own, as the harness steps it but keeping no list, and gives what
// each step allocated (the kit's and the phone's text queue included). The simulated
// device's own notes of the calls (a game's clips) are not kept meanwhile: they are the
// simulation's, not the game's.
inline std::vector<uint64_t> AllocationsOfSteps(GameHarness& h, games::Game& game, int steps) {
  std::vector<uint64_t> allocations;
  allocations.reserve(static_cast<size_t>(steps));
  h.game.Device().Render().KeepRecords(false);
  for (int i = 0; i < steps; ++i) {
    h.game.Clock().AdvanceClock(kGameStepMs);
    h.game.Draw().BeginFrame();
    const uint64_t before = AllocationCounter::Count();
    const bool on = game.Frame(h.held, Platform::TickCount(), static_cast<float>(kGameStepMs));
    PhoneDraw::FlushText();
    allocations.push_back(AllocationCounter::Count() - before);
    if (!on) break;
  }
  h.game.Device().Render().KeepRecords(true);
  return allocations;
}

// Playfield units to the harness's screen pixels and back.
inline float ScreenX(float x) { return games::ToScreenX(x); }
inline float ScreenY(float y) { return games::ToScreenY(y); }
inline float PlayfieldX(float pixels) { return (pixels - games::CurrentPlayfield().originX) / games::CurrentPlayfield().scale; }
inline float PlayfieldY(float pixels) { return (pixels - games::CurrentPlayfield().originY) / games::CurrentPlayfield().scale; }

// The first item drawn with a texture of that name, or null.
inline const sim::DrawItem* FindSprite(const sim::DisplayList& list, const std::string& name) {
  for (const sim::DrawItem& item : list.items) {
    if (item.op == sim::DrawOp::Quad && name == item.textureName) return &item;
  }
  return nullptr;
}

// A quad's centre, in playfield units.
inline float QuadCentreX(const sim::DrawItem& quad) { return PlayfieldX((quad.x[0] + quad.x[1] + quad.x[2] + quad.x[3]) / 4); }
inline float QuadCentreY(const sim::DrawItem& quad) { return PlayfieldY((quad.y[0] + quad.y[1] + quad.y[2] + quad.y[3]) / 4); }

}  // namespace testsupport
