// The trainer menu's frame at the game's end of scene, closed (an empty ImGui frame, as the
// game pays every frame), open (the window, its tabs and the first page, Player), open on
// the busiest pages: Controls listing 416 actions, Player and Weapons, Vehicles and Skin with
// the model preview, and open on the Animations page over 20,000 animations (and its list
// filtered anew). An open page must take under 500 us. Run per frame on the game's thread, a
// steady frame must allocate nothing: neither through operator new nor through ImGui's own
// allocator, whose buffers only grow in the first frames. Each case checks that every call
// made an ImGui frame and that the last one drew what a warm frame of its page drew: as
// many triangles' items, of the same corners' count.
#include <benchmark/benchmark.h>

#include "imgui.h"

#include "benchmarks/AllocationCounter.h"
#include "benchmarks/BenchWorld.h"
#include "benchmarks/Goals.h"
#include "host/WindowMessages.h"
#include "sim/SimMenuItems.h"
#include "trainer/TrainerWindow.h"
#include "trainer/actions/ActionRegistry.h"
#include "trainer/animation/AnimationSettings.h"
#include "trainer/menu/TrainerHooks.h"
#include "trainer/menu/TrainerMenu.h"
#include "trainer/pages/AnimationsPage.h"
#include "trainer/pages/ControlsPage.h"
#include "trainer/pages/MenuPages.h"

namespace {

constexpr double kPageGoalUs = 500;

// What a menu frame drew on the game's device: its triangles' items and their corners.
struct MenuDraws {
  size_t items = 0, corners = 0;
  bool operator==(const MenuDraws&) const = default;
};

MenuDraws DrawsOf(const sim::DisplayList& list) { return {list.items.size(), list.corners.size()}; }

void MenuFrame(benchmark::State& state, bool open) {
  sim::SimGame& game = BenchWorld::Game();
  if (!BenchWorld::Problem().empty()) return state.SkipWithError(BenchWorld::Problem().c_str());
  if (open) benchsupport::Goal(state, kPageGoalUs);
  if (open != TrainerMenu::IsOpen() && TrainerMenu::Open() != open) TrainerMenu::Close();
  const HostWord device = game.Device().Address();
  for (int i = 0; i < 10; ++i) {  // ImGui's buffers grow to their size
    game.Draw().BeginFrame();
    TrainerEndScene(device);
  }
  const MenuDraws warm = DrawsOf(game.Draw().List());
  const int framesBefore = ImGui::GetFrameCount();
  // The game's frame starts before each call: the simulated game records the menu's
  // triangles for its pictures, and a list never started again would grow without end. Its
  // copy of those triangles stays inside the figure: a few microseconds beside the page's.
  benchsupport::Bookkeeping(state, [&game] { game.Draw().BeginFrame(); });
  uint64_t allocations = 0, imgui = 0;
  for (auto _ : state) {
    game.Draw().BeginFrame();
    const uint64_t before = AllocationCounter::Count();
    const uint64_t imguiBefore = BenchWorld::ImGuiAllocations();
    TrainerEndScene(device);
    allocations += AllocationCounter::Count() - before;
    imgui += BenchWorld::ImGuiAllocations() - imguiBefore;
  }
  const MenuDraws drawn = DrawsOf(game.Draw().List());
  const bool everyFrame = ImGui::GetFrameCount() - framesBefore == static_cast<int>(state.iterations());
  TrainerMenu::Close();
  state.counters["imgui allocations"] = static_cast<double>(imgui);
  state.counters["items"] = static_cast<double>(drawn.items);
  // ImGui's allocator is malloc, which the counter counts too: its own count is only said.
  benchsupport::SteadyAllocations(state, allocations, static_cast<uint64_t>(state.iterations()),
                                  "a steady menu frame allocated");
  if (!everyFrame) state.SkipWithError("a call made no ImGui frame");
  if (drawn != warm || (open && drawn.items == 0)) state.SkipWithError("the last frame did not draw what a warm frame drew");
}

void MenuFrameClosed(benchmark::State& state) { MenuFrame(state, false); }
void MenuFrameOpen(benchmark::State& state) { MenuFrame(state, true); }
BENCHMARK(MenuFrameClosed)->Unit(benchmark::kMicrosecond);
BENCHMARK(MenuFrameOpen)->Unit(benchmark::kMicrosecond);

// The player opens the menu and clicks a tab, as the tests do; false when it was not taken.
bool OpenTab(sim::SimGame& game, const char* label, void (*page)()) {
  if (!TrainerMenu::IsOpen()) TrainerMenu::Open();
  game.RunFrame();
  sim::SimMenuItems::Item tab;
  if (!sim::SimMenuItems::Find(label, tab)) return false;
  game.User32().MoveCursor(static_cast<int32_t>(tab.CentreX()), static_cast<int32_t>(tab.CentreY()));
  game.Input().Send(WindowMessage::MouseMove);
  game.RunFrame();
  game.Input().Send(WindowMessage::LButtonDown);
  game.RunFrame();
  game.Input().Send(WindowMessage::LButtonUp);
  game.RunFrame();
  return TrainerWindow::TabAt(TrainerWindow::SelectedTab()).page == page;
}

void MenuFrameOnTab(benchmark::State& state, const char* label, void (*page)()) {
  sim::SimGame& game = BenchWorld::Game();
  if (!BenchWorld::Problem().empty()) return state.SkipWithError(BenchWorld::Problem().c_str());
  if (!OpenTab(game, label, page)) return state.SkipWithError("the tab was not selected");
  MenuFrame(state, true);
}

void MenuFrameControls(benchmark::State& state) {
  BenchWorld::Game();
  if (ActionRegistry::Count() != 416) return state.SkipWithError("the action table does not hold 416 actions");
  MenuFrameOnTab(state, "Controls", ControlsPage::Draw);
}
BENCHMARK(MenuFrameControls)->Unit(benchmark::kMicrosecond);

// The Player page with its money field, and the Weapons page listing its 29 weapons with
// their icons.
void MenuFramePlayer(benchmark::State& state) { MenuFrameOnTab(state, "Player", MenuPages::PlayerPage); }
void MenuFrameWeapons(benchmark::State& state) { MenuFrameOnTab(state, "Weapons", MenuPages::WeaponsPage); }
BENCHMARK(MenuFramePlayer)->Unit(benchmark::kMicrosecond);
BENCHMARK(MenuFrameWeapons)->Unit(benchmark::kMicrosecond);

// The Vehicles and Skin pages: their model lists and the model preview's panel.
void MenuFrameVehicles(benchmark::State& state) { MenuFrameOnTab(state, "Vehicles", MenuPages::VehiclesPage); }
void MenuFrameSkin(benchmark::State& state) { MenuFrameOnTab(state, "Skin", MenuPages::SkinPage); }
BENCHMARK(MenuFrameVehicles)->Unit(benchmark::kMicrosecond);
BENCHMARK(MenuFrameSkin)->Unit(benchmark::kMicrosecond);

void MenuFrameAnimations(benchmark::State& state) { MenuFrameOnTab(state, "Animations", AnimationsPage::Draw); }
BENCHMARK(MenuFrameAnimations)->Unit(benchmark::kMicrosecond);

// Each frame with a search other than the last one's: the 20,000 rows filtered anew.
void MenuFrameAnimationsFiltered(benchmark::State& state) {
  sim::SimGame& game = BenchWorld::Game();
  if (!BenchWorld::Problem().empty()) return state.SkipWithError(BenchWorld::Problem().c_str());
  benchsupport::Goal(state, kPageGoalUs);
  if (!OpenTab(game, "Animations", AnimationsPage::Draw)) return state.SkipWithError("the Animations tab was not selected");
  const HostWord device = game.Device().Address();
  char* filter = AnimationSettings::Get().filter;
  int frame = 0;
  const auto search = [filter, &frame] {
    filter[0] = 'a';
    filter[1] = static_cast<char>('1' + frame++ % 2);
    filter[2] = '\0';
  };
  // What a frame of each search draws, warm: the one of an even frame, then of an odd one.
  MenuDraws warm[2];
  for (int i = 0; i < 10; ++i) {
    game.Draw().BeginFrame();
    search();
    TrainerEndScene(device);
    warm[i % 2] = DrawsOf(game.Draw().List());
  }
  const int framesBefore = ImGui::GetFrameCount();
  const uint64_t before = AllocationCounter::Count();
  benchsupport::Bookkeeping(state, [&game] { game.Draw().BeginFrame(); });
  for (auto _ : state) {
    game.Draw().BeginFrame();
    search();
    TrainerEndScene(device);
  }
  const MenuDraws drawn = DrawsOf(game.Draw().List());
  const bool everyFrame = ImGui::GetFrameCount() - framesBefore == static_cast<int>(state.iterations());
  // Not a steady frame (the search changes with each), so its allocations are only said.
  state.counters["allocations"] = benchmark::Counter(static_cast<double>(AllocationCounter::Count() - before),
                                                     benchmark::Counter::kAvgIterations);
  state.counters["items"] = static_cast<double>(drawn.items);
  filter[0] = '\0';
  TrainerMenu::Close();
  if (!everyFrame) state.SkipWithError("a call made no ImGui frame");
  if (drawn.items == 0 || drawn != warm[(frame - 1) % 2]) {
    state.SkipWithError("the last frame did not draw what a warm frame of its search drew");
  }
}
BENCHMARK(MenuFrameAnimationsFiltered)->Unit(benchmark::kMicrosecond);

}  // namespace
