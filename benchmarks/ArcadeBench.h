// The fixture of the arcade games' frame benchmarks: a simulated game with the stand-in
// arcade dictionaries, the phone screen's fit, and frames run through one game's step with
// their cost counters (display items, sprites, allocations a frame).
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "benchmarks/AllocationCounter.h"
#include "games/Game.h"
#include "host/ExecutableCheck.h"
#include "host/Platform.h"
#include "phone/shell/PhoneDraw.h"
#include "phone/shell/ShellGlobals.h"
#include "sim/SimArcadeTextures.h"
#include "sim/SimGame.h"

namespace benchsupport {

// A simulated game with the stand-in dictionaries; frames run through one game's step.
struct ArcadeBench {
  std::filesystem::path folder;
  sim::Options options;
  std::unique_ptr<sim::SimGame> game;

  explicit ArcadeBench(benchmark::State& state, const char* name) {
    folder = std::filesystem::temp_directory_path() / (std::string("ostrelle-") + name + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    options.gameDir = folder.string() + "/";
    game = std::make_unique<sim::SimGame>(options);
    Host::CheckExecutable();
    std::string error;
    if (!sim::SimArcadeTextures::Write(options.gameDir, error)) state.SkipWithError(error.c_str());
    Shell().gameFolder = options.gameDir;
    games::FitPlayfield(0, 0, 320, 480);
  }
  ~ArcadeBench() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  // Runs the frames, each after its set-up, and reports the cost counters.
  void Run(benchmark::State& state, const std::function<void()>& setUp, games::Game& subject, const games::GameInput& input) {
    const auto frame = [&] {
      game->Clock().AdvanceClock(20);
      game->Draw().BeginFrame();
      setUp();
      const bool on = subject.Frame(input, Platform::TickCount(), 20.0f);
      PhoneDraw::FlushText();
      return on;
    };
    // The simulated device's notes of the calls (a game's clips) would grow with every frame.
    game->Device().Render().KeepRecords(false);
    for (int i = 0; i < 50; ++i) frame();
    uint64_t frames = 0, allocations = 0;
    for (auto _ : state) {
      const uint64_t before = AllocationCounter::Count();
      if (!frame()) state.SkipWithError("the game closed");
      allocations += AllocationCounter::Count() - before;
      ++frames;
    }
    const sim::DisplayList list = game->Draw().List();
    state.counters["items"] = static_cast<double>(list.items.size());
    state.counters["sprites"] = static_cast<double>(std::count_if(
        list.items.begin(), list.items.end(), [](const sim::DrawItem& item) { return item.op == sim::DrawOp::Quad; }));
    state.counters["allocations/frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
  }
};

}  // namespace benchsupport
