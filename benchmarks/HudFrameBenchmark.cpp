// One game frame of the phone, out and focused, as the game's thread pays for it: the frame
// update (PhoneFrame::Update) and the HUD draw (PhoneHud::Draw), with the phone's own texture
// set, the flat handset lit by its shader on the game's recording device and the mouse
// resting over the screen. Two screens:
//   HudFrame/home - the home screen (its placeholder until the home screen exists): under
//     50 us a frame;
//   HudFrame/busiest - the busiest screen there is, the widget kit's (fifty rows of every
//     kind under the navigation, tab and status bars): under 150 us a frame.
// And the home screen on the 3D handset (its model and textures in the game folder, its
// screen, glass and bend targets, the model pass and the outline):
//   HudFrame/3d - the 3D handset is set up once a run, so its world is made for it alone:
//     run it on its own (--benchmark_filter=HudFrame/3d); beside the flat cases it reports
//     that instead of a figure.
// All must allocate nothing once warm. The recording device keeps no records here (it would
// grow with every frame, which the game's device does not); what it still costs - a state
// block's capture is a copy of every state it keeps - is in the figures.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "benchmarks/AllocationCounter.h"
#include "data/PhoneStore.h"
#include "host/ExecutableCheck.h"
#include "host/GameState.h"
#include "phone/shell/Handset.h"
#include "phone/shell/Phone3DRenderer.h"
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
  bool handset3D = false;

  explicit HudWorld(bool with3D) : handset3D(with3D) {
    const fs::path folder = fs::temp_directory_path() / ("ostrelle-hud-benchmark-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "user");
    fs::copy_file(OSTRELLE_ASSET_DIR "/ostrelle-phone.txd", folder / "ostrelle-phone.txd");
    if (with3D) {
      for (const char* file : {"ostrelle-phone-model.dff", "ostrelle-phone-model.txd"}) {
        fs::copy_file(fs::path(OSTRELLE_ASSET_DIR) / file, folder / file);
      }
    }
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

// The first case run decides which handset the run's world has.
HudWorld& World(bool with3D) {
  static HudWorld& world = *new HudWorld(with3D);
  return world;
}

void HudFrame(benchmark::State& state, ScreenId screen, bool with3D = false) {
  HudWorld& world = World(with3D);
  if (world.handset3D != with3D) {
    return state.SkipWithError(with3D ? "the flat handset's run: run HudFrame/3d on its own"
                                      : "the 3D handset's run: run the flat cases without HudFrame/3d");
  }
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

void HudFrame3D(benchmark::State& state) {
  HudFrame(state, ScreenId::Home, true);
  float corners[6];
  if (!Handset::Load3D(Host::GameDevice()) || !Phone3DRenderer::ScreenCorners(corners)) {
    state.SkipWithError("the 3D handset was not drawn");
  }
}
BENCHMARK(HudFrame3D)->Name("HudFrame/3d")->Unit(benchmark::kMicrosecond);

}  // namespace
