// A started trainer in a simulated game of its own, for the tests of its actions, exports,
// key bindings and quick tools. Each test that builds the action table runs in a fresh
// process: the table is built once a run and never changes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "sim/SimGame.h"
#include "sim/SimText.h"
#include "tests/native/GameFixtures.h"
#include "tests/native/TestSupport.h"
#include "tests/native/trainer/MenuGame.h"
#include "trainer/TrainerExports.h"
#include "trainer/TrainerStartup.h"
#include "trainer/actions/ActionRegistry.h"

namespace testsupport {

// Game files the catalogues read: three vehicles and two characters besides CJ.
inline void WriteCatalogueFiles(sim::SimGame& game) {
  const std::string folder = game.Process().GameDir();
  std::filesystem::create_directories(folder + "data");
  WriteFile(folder + "data/vehicles.ide", "cars\n400, landstal\n411, infernus\n560, sultan\nend\n");
  WriteFile(folder + "data/peds.ide", "peds\n0, null\n7, male01\n102, ballas1\nend\n");
}

// One travel destination for each zone label, from one zone file; the game's texts name
// them (a label without a text keeps its own name).
inline void WriteDestinations(sim::SimGame& game, const std::vector<std::string>& labels,
                              const std::map<std::string, std::string>& texts = {}) {
  sim::SetGameTexts(game, texts);
  const std::string folder = game.Process().GameDir();
  std::filesystem::create_directories(folder + "data");
  WriteFile(folder + "data/gta.dat", "IPL data/places.zon\n");
  std::string zones;
  float x = -3000.0f;
  for (const std::string& label : labels) {
    zones += label + "Z, 0, " + std::to_string(x) + ", 0, 0, " + std::to_string(x + 10) + ", 10, 10, 1, " + label + "\n";
    x += 20.0f;
  }
  WriteFile(folder + "data/places.zon", zones);
}

// The trainer started and its first tick run, which builds the action table (a player
// exists in the simulated game from the start); arrange lays out the game's files first.
struct StartedTrainer : MenuGame {
  explicit StartedTrainer(const std::function<void(sim::SimGame&)>& arrange = {}) : MenuGame(arrange) {}
  // Runs the action through the export, as another module would.
  void Run(const char* label) {
    const int32_t index = ActionRegistry::Find(label);
    ASSERT_GE(index, 0) << "no action " << label;
    OstrelleTrainerActionRun(index);
  }
  int32_t State(const char* label) { return OstrelleTrainerActionState(ActionRegistry::Find(label)); }
  // The texts the game was asked to show, in order.
  std::vector<std::string> Messages() { return game.Draw().Subtitles(); }
};

}  // namespace testsupport
