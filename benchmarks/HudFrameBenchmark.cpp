// One game frame of the phone, out and focused, as the game's thread pays for it: the frame
// update (PhoneFrame::Update) and the HUD draw (PhoneHud::Draw), with the phone's own texture
// set, the flat handset lit by its shader on the game's recording device and the mouse
// resting over the screen. Two screens:
//   HudFrame/home - the home screen (its placeholder until the home screen exists): under
//     50 us a frame;
//   HudFrame/busiest - the busiest screen there is, the widget kit's (fifty rows of every
//     kind under the navigation, tab and status bars): under 150 us a frame.
// Both must allocate nothing once warm. The recording device keeps no records here (it would
// grow with every frame, which the game's device does not); what it still costs - a state
// block's capture is a copy of every state it keeps - is in the figures.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "benchmarks/AllocationCounter.h"
#include "data/PhoneStore.h"
#include "host/ExecutableCheck.h"
#include "phone/shell/PhoneFrame.h"
#include "phone/shell/PhoneHud.h"
#include "phone/shell/PhoneScreens.h"
#include "phone/shell/PhoneState.h"
#include "phone/shell/WidgetScreen.h"
#include "plugin/Startup.h"
#include "render/GameDevice.h"
#include "render/RenderDevice.h"
#include "sim/SimGame.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kFrameMs = 33;

// One simulated game for the program with the phone made ready and out; never destroyed,
// like the plug-in's own globals.
struct HudWorld {
  sim::SimGame* game = nullptr;
  bool ready = false;

  HudWorld() {
    const fs::path folder = fs::temp_directory_path() / ("ostrelle-hud-benchmark-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "user");
    fs::copy_file(OSTRELLE_ASSET_DIR "/ostrelle-phone.txd", folder / "ostrelle-phone.txd");
    sim::Options options;
    options.gameDir = folder.string() + "/";
    game = new sim::SimGame(options);
    if (!Host::CheckExecutable()) return;
    ApplyStartupConfig(options.gameDir);
    RenderDevice::Judge(GameDevice::Bind(game->Device().Address()));
    game->Device().Render().KeepRecords(false);
    PhoneFrame::Update();  // the first frame with a player makes the phone ready
    // Held in the hand for minutes of frames: the player's phone locks itself after two idle
    // ones, so this one never does.
    const StoreValues never{{"autolock", "0"}};
    PhoneStore::Get().values.insert(never.begin(), never.end());
    PhoneFrame::Open();
    g_phone.screen = ScreenId::Home;
    for (int i = 0; i < 60; ++i) Frame();  // up, and every list and buffer grown
    ready = g_phone.out && g_phone.focused && g_phone.raise == 1.0f;
  }

  // One frame 33 ms after the last: the phone's two callbacks.
  void Frame() {
    game->Clock().AdvanceClock(kFrameMs);
    game->Draw().BeginFrame();
    PhoneFrame::Update();
    PhoneHud::Draw();
  }
};

HudWorld& World() {
  static HudWorld& world = *new HudWorld;
  return world;
}

void HudFrame(benchmark::State& state, ScreenId screen) {
  HudWorld& world = World();
  if (!world.ready) return state.SkipWithError("the phone did not come out");
  g_phone.screen = screen;
  // A few frames first: the screen's lists and buffers grow to their size.
  for (int i = 0; i < 30; ++i) world.Frame();
  uint64_t allocations = 0, frames = 0;
  for (auto _ : state) {
    const uint64_t before = AllocationCounter::Count();
    world.Frame();
    allocations += AllocationCounter::Count() - before;
    ++frames;
  }
  state.counters["items"] = static_cast<double>(world.game->Draw().List().items.size());
  state.counters["allocations/frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
  if (allocations) state.SkipWithError("a steady frame allocated");
  if (!g_phone.out || g_phone.screen != screen) state.SkipWithError("the phone left the screen");
}

void HudFrameHome(benchmark::State& state) { HudFrame(state, ScreenId::Home); }
BENCHMARK(HudFrameHome)->Name("HudFrame/home")->Unit(benchmark::kMicrosecond);

void HudFrameBusiest(benchmark::State& state) {
  PhoneScreens::Set(ScreenId::Settings, WidgetScreen::Draw);
  HudFrame(state, ScreenId::Settings);
}
BENCHMARK(HudFrameBusiest)->Name("HudFrame/busiest")->Unit(benchmark::kMicrosecond);

}  // namespace
