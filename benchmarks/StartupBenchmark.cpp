// What the plug-in does once per game process, each measured in a fresh process of its own
// (benchmarks/FreshProcess.h), one call an iteration:
//   Startup    its own start-up as the loader and the game run it: ProcessAttach (the
//              trainer's start and the phone's start-up thread), the thread run to its end -
//              the asset pack unpacked, the settings read (a fresh folder: written whole
//              first), the tones found and the hooks installed; the maps thread started and
//              asleep in its wait. Processor time of the whole process: under 100 ms.
//              Startup/first is the game's first start with this build (every file of the
//              pack written out), Startup/again every start after it (the files there).
//   MadeReady  the phone's frame update on the first frame with a player, which makes it
//              ready: the data file, the texture sets, the page pack, the signal grid, the
//              hand-held model, the 3D handset and its shaders (the shipped settings: the 3D
//              handset on), the model streamed and the radio's calls redirected. Processor
//              time of the game's thread: under 50 ms, a hitch the player feels at every load.
// Startup counts the simulated game's own work on its behalf too (its file reads and writes).
// MadeReady times the game's routines it calls as it runs (its texture dictionaries and
// models loaded, its files read: sim/SimCallTime.h), which the table takes off its figure
// and prints beside it: the whole, which a player feels as a hitch, and the plug-in's own.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

#include "benchmarks/BenchWorld.h"
#include "benchmarks/FreshProcess.h"
#include "benchmarks/Goals.h"
#include "data/AssetBundle.h"
#include "phone/shell/PhoneFrame.h"
#include "phone/shell/PhoneState.h"
#include "sim/SimCallTime.h"

namespace {

// The log's text so far, to tell a start-up that stood down from one that ran.
std::string LogText(sim::SimGame& game) {
  std::ifstream in(game.Process().GameDir() + "ostrelle-phone.log");
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The first start writes every file of the asset pack into the temporary folder; a start
// after it finds them there, of the right sizes, and writes none.
void MeasureStartup(bool unpackedBefore, FreshProcess::Figures& figures) {
  sim::SimGame& game = BenchWorld::Lay(false);
  if (unpackedBefore && !AssetBundle::Extract()) {
    figures.error = "the asset pack was not unpacked";
    return;
  }
  const double start = FreshProcess::ProcessSeconds(), startHere = FreshProcess::ThreadSeconds();
  BenchWorld::Start();
  figures.seconds = FreshProcess::ProcessSeconds() - start;
  // The part the game's own thread pays inside the loader's call (the trainer's start).
  figures.counters.emplace_back("on the game's thread_ms", (FreshProcess::ThreadSeconds() - startHere) * 1e3);
  if (LogText(game).find("game: cooperative HUD hook installed") == std::string::npos) {
    figures.error = "the start-up did not install the phone's hooks";
  }
}
const bool kStartup = FreshProcess::Register("startup", [](uint64_t, FreshProcess::Figures& figures) {
  MeasureStartup(false, figures);
});
const bool kStartupAgain = FreshProcess::Register("startup-again", [](uint64_t, FreshProcess::Figures& figures) {
  MeasureStartup(true, figures);
});

void MeasureMadeReady(uint64_t, FreshProcess::Figures& figures) {
  sim::SimGame& game = BenchWorld::Lay(false);
  BenchWorld::Start();
  game.Draw().BeginFrame();
  sim::CallTime::Count(true);
  const uint64_t inGameBefore = sim::CallTime::ThisThreadNanoseconds();
  const double start = FreshProcess::ThreadSeconds();
  PhoneFrame::Update();
  const double took = FreshProcess::ThreadSeconds() - start;
  const double inGame = static_cast<double>(sim::CallTime::ThisThreadNanoseconds() - inGameBefore) * 1e-9;
  sim::CallTime::Count(false);
  figures.seconds = took;
  figures.counters.emplace_back(benchsupport::kGameRoutinesCounter, inGame * 1e6);
  if (!g_phone.madeReady) figures.error = "the first frame with a player did not make the phone ready";
}
const bool kMadeReady = FreshProcess::Register("made-ready", MeasureMadeReady);

// One fresh process an iteration, one iteration a run: laying out a fresh world takes far
// longer than what it measures, so the spread comes from repetitions.
void OncePerProcess(benchmark::State& state, const char* measurement, double goalUs) {
  benchsupport::Goal(state, goalUs);
  for (auto _ : state) {
    const FreshProcess::Figures figures = FreshProcess::Run(measurement, 1);
    if (!figures.error.empty()) {
      state.SkipWithError(figures.error.c_str());
      break;
    }
    state.SetIterationTime(figures.seconds);
    for (const auto& [name, value] : figures.counters) state.counters[name] = value;
  }
}

void Startup(benchmark::State& state) { OncePerProcess(state, "startup", 100000); }
BENCHMARK(Startup)->Name("Startup/first")->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void StartupAgain(benchmark::State& state) { OncePerProcess(state, "startup-again", 100000); }
BENCHMARK(StartupAgain)->Name("Startup/again")->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void MadeReady(benchmark::State& state) { OncePerProcess(state, "made-ready", 50000); }
BENCHMARK(MadeReady)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
