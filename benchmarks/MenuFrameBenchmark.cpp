// The trainer menu's frame at the game's end of scene, closed (an empty ImGui frame, as the
// game pays every frame), open (the window, its tabs and the first page; the pages still to
// come will add theirs) and open on the busiest page, Controls, listing 416 actions. Run
// per frame on the game's thread, a steady frame must allocate nothing: neither through
// operator new nor through ImGui's own allocator, whose buffers only grow in the first
// frames.
#include <benchmark/benchmark.h>

#include "benchmarks/AllocationCounter.h"
#include "benchmarks/StartedTrainer.h"
#include "host/WindowMessages.h"
#include "sim/SimMenuItems.h"
#include "trainer/ActionRegistry.h"
#include "trainer/ControlsPage.h"
#include "trainer/TrainerHooks.h"
#include "trainer/TrainerMenu.h"
#include "trainer/TrainerWindow.h"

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

// The player opens the menu and clicks the Controls tab, as the tests do.
void MenuFrameControls(benchmark::State& state) {
  sim::SimGame& game = StartedTrainer::Game();
  if (ActionRegistry::Count() != 416) state.SkipWithError("the action table does not hold 416 actions");
  if (!TrainerMenu::IsOpen()) TrainerMenu::Open();
  game.RunFrame();
  sim::SimMenuItems::Item tab;
  if (!sim::SimMenuItems::Find("Controls", tab)) state.SkipWithError("no Controls tab");
  game.User32().MoveCursor(static_cast<int32_t>(tab.CentreX()), static_cast<int32_t>(tab.CentreY()));
  game.Input().Send(WindowMessage::MouseMove);
  game.RunFrame();
  game.Input().Send(WindowMessage::LButtonDown);
  game.RunFrame();
  game.Input().Send(WindowMessage::LButtonUp);
  game.RunFrame();
  if (TrainerWindow::TabAt(TrainerWindow::SelectedTab()).page != ControlsPage::Draw) {
    state.SkipWithError("the Controls tab was not selected");
  }
  MenuFrame(state, true);
}
BENCHMARK(MenuFrameControls)->Unit(benchmark::kMicrosecond);

}  // namespace
