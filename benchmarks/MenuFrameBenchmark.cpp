// The trainer menu's frame at the game's end of scene, closed (an empty ImGui frame, as the
// game pays every frame) and open (the window, its tabs and the selected page; the pages
// are still to come and will add theirs). Run per frame on the game's thread, a steady
// frame must allocate nothing: neither through operator new nor through ImGui's own
// allocator, whose buffers only grow in the first frames.
#include <benchmark/benchmark.h>

#include "benchmarks/AllocationCounter.h"
#include "benchmarks/StartedTrainer.h"
#include "trainer/TrainerHooks.h"
#include "trainer/TrainerMenu.h"

namespace {

void MenuFrame(benchmark::State& state, bool open) {
  sim::SimGame& game = StartedTrainer::Game();
  if (!TrainerMenu::IsReady()) state.SkipWithError("the menu was not set up");
  if (open != TrainerMenu::IsOpen() && TrainerMenu::Open() != open) TrainerMenu::Close();
  const HostWord device = game.Device().Address();
  for (int i = 0; i < 10; ++i) TrainerEndScene(device);  // ImGui's buffers grow to their size
  const uint64_t before = AllocationCounter::Count();
  const uint64_t imguiBefore = StartedTrainer::ImGuiAllocations();
  for (auto _ : state) TrainerEndScene(device);
  const uint64_t allocations = AllocationCounter::Count() - before;
  const uint64_t imgui = StartedTrainer::ImGuiAllocations() - imguiBefore;
  state.counters["allocations"] = static_cast<double>(allocations);
  state.counters["imgui allocations"] = static_cast<double>(imgui);
  if (allocations + imgui != 0) state.SkipWithError("a steady menu frame allocated");
  TrainerMenu::Close();
}

void MenuFrameClosed(benchmark::State& state) { MenuFrame(state, false); }
void MenuFrameOpen(benchmark::State& state) { MenuFrame(state, true); }
BENCHMARK(MenuFrameClosed)->Unit(benchmark::kMicrosecond);
BENCHMARK(MenuFrameOpen)->Unit(benchmark::kMicrosecond);

}  // namespace
