// Mutations of good key-binding and quick-state files: whatever either reader takes keeps
// its rules (no reserved or doubled combination; a loadout of real weapons within the
// clamp, a location only when in range) and writes back to a file that reads the same, and
// a quick-state file it refuses changes nothing.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <utility>

#include "trainer/actions/KeyBindings.h"
#include "trainer/actions/QuickState.h"
#include "trainer/actions/TravelState.h"
#include "trainer/catalogues/WeaponTable.h"

namespace {

constexpr int kRounds = 4000;

// One to four changes of the kinds a hand edit or a cut-off write leaves, biased towards
// the characters the readers give a meaning to.
std::string Mutate(std::string text, std::mt19937& random) {
  static const char kTelling[] = "\"\\ \t\r\n-+.0123456789eEx";
  const auto character = [&] {
    return random() % 4 ? kTelling[random() % (sizeof kTelling - 1)] : static_cast<char>(random());
  };
  const int changes = 1 + static_cast<int>(random() % 4);
  for (int c = 0; c < changes && !text.empty(); ++c) {
    const size_t at = random() % text.size();
    switch (random() % 4) {
      case 0: text[at] = character(); break;
      case 1: text.resize(at); break;
      case 2: text.erase(at, 1 + random() % 3); break;
      default: text.insert(at, 1, character()); break;
    }
  }
  return text;
}

TEST(TrainerFilesFuzz, BindingsReadFromAnyTextKeepTheirRulesAndReadBackTheSame) {
  const std::string good =
      "\"God Mode\" 71 1\r\n\"Say \\\"hi\\\"\" 72 3\r\n\"C:\\\\path\" 112 4\r\nPlain 65 0\r\n\"Fat\" 70 7\r\n";
  std::mt19937 random(20261215);
  size_t taken = 0;
  for (int round = 0; round < kRounds; ++round) {
    const std::string text = Mutate(good, random);
    KeyBindings::Load(text);
    std::set<std::pair<int32_t, int32_t>> combinations;
    for (const auto& [label, binding] : KeyBindings::All()) {
      ASSERT_FALSE(KeyBindings::IsReserved(binding.key, binding.modifiers)) << text;
      ASSERT_TRUE(combinations.insert({binding.key, binding.modifiers}).second) << text;
    }
    taken += KeyBindings::All().size();
    const std::string saved = KeyBindings::Save();
    KeyBindings::Load(saved);
    ASSERT_EQ(KeyBindings::Save(), saved) << text;
  }
  // Most mutations leave some lines readable: the rules above were tested on something.
  EXPECT_GT(taken, static_cast<size_t>(kRounds));
  KeyBindings::Load("");
}

TEST(TrainerFilesFuzz, AQuickStateIsTakenWholeWithinItsRulesOrNotAtAll) {
  const std::string good = "1 2488.56201 -1666.8645 13.34375 3\r\n411 1 3\r\n22 120\r\n31 999999\r\n46 1\r\n";
  QuickState before;
  before.location = {true, {1.0f, 2.0f, 3.0f}, 7};
  before.rideModel = 522;
  before.loadoutSaved = true;
  before.loadout = {{4, 1}};
  const std::string beforeText = QuickState::Format(before);
  std::mt19937 random(20261216);
  int accepted = 0;
  for (int round = 0; round < kRounds; ++round) {
    const std::string text = Mutate(good, random);
    QuickState state = before;
    if (!QuickState::Parse(text, state)) {
      ASSERT_EQ(QuickState::Format(state), beforeText) << text;
      continue;
    }
    ++accepted;
    ASSERT_LE(state.loadout.size(), QuickState::kMaxLoadout) << text;
    for (const LoadoutEntry& entry : state.loadout) {
      ASSERT_TRUE(entry.type >= 1 && entry.type <= 46) << text;
      ASSERT_LE(entry.ammo, static_cast<uint32_t>(WeaponTable::MaxAmmo)) << text;
    }
    if (state.location.valid) {
      const GameVector& at = state.location.position;
      ASSERT_LE(state.location.interior, 255u) << text;
      ASSERT_TRUE(TravelState::IsValidPosition(at.x, at.y, at.z)) << text;
    }
    const std::string written = QuickState::Format(state);
    QuickState again;
    ASSERT_TRUE(QuickState::Parse(written, again)) << text;
    ASSERT_EQ(QuickState::Format(again), written) << text;
  }
  EXPECT_GT(accepted, kRounds / 20);
}

}  // namespace
