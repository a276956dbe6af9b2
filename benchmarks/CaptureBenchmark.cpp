// The radar capture's processor cost on recording devices, which draw nothing: what one
// look costs the game's thread besides the drawing itself. The render over our tile set's
// 2 x 2 tiles around the simulated player (tiles loaded, camera, occlusion and fade tests,
// the draws handed over) should stay under 0.5 ms; judging, uploading and building the mip
// chain of an accepted 584 x 456 picture under 2 ms. The recording device keeps a text of
// every call it gets, so both figures include its own book-keeping, and so do the
// allocations counted (with the device calls made, to set them against).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "benchmarks/AllocationCounter.h"
#include "host/ExecutableCheck.h"
#include "radar3d/Capture.h"
#include "radar3d/CaptureRender.h"
#include "radar3d/IsolatedRenderer.h"
#include "radar3d/MapsSetup.h"
#include "render/GameDevice.h"
#include "render/PixelLock.h"
#include "render/RenderDevice.h"
#include "sim/SimGame.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kWidth = 584, kHeight = 456;

// A simulated game with our tile set beside it and the radar's device made at the size the
// default panel gives on a 640 x 448 screen.
struct TownGame {
  std::string folder = (fs::temp_directory_path() / ("ostrelle-capture-bench-" + std::to_string(getpid()))).string();
  sim::SimGame* game = nullptr;

  TownGame() {
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::copy(OSTRELLE_TILE_SET, folder + "/Ostrelle-radar-tiles", fs::copy_options::recursive);
    sim::Options options;
    options.gameDir = folder + "/";
    game = new sim::SimGame(options);
    Host::CheckExecutable();
    radar3d::InitNavigationLock();
    radar3d::FindTileFolder();
    radar3d::IsolatedRenderer::Current().captureWidth = kWidth;
    radar3d::IsolatedRenderer::Current().captureHeight = kHeight;
  }
  ~TownGame() {
    radar3d::IsolatedRenderer::Release();
    delete game;
    fs::remove_all(folder);
  }
  render::Device& Game() { return GameDevice::Bind(game->Device().Address()); }
};

void CaptureRender(benchmark::State& state) {
  TownGame town;
  const radar3d::ViewSample view{2495, -1687, 13.5f, 180, 0.4f};
  // The first picture loads the tiles; the ones after are what a look costs.
  if (!radar3d::Capture::Render(town.Game(), view, 12, 0)) state.SkipWithError("no picture");
  sim::SimRender& radar = sim::SimRender::Of(radar3d::IsolatedRenderer::Current().device);
  radar.ClearCalls();
  uint64_t allocations = 0, calls = 0;
  for (auto _ : state) {
    const uint64_t before = AllocationCounter::Count();
    benchmark::DoNotOptimize(radar3d::Capture::Render(town.Game(), view, 12, 0));
    allocations += AllocationCounter::Count() - before;
    state.PauseTiming();
    calls += radar.Calls().size();
    radar.ClearCalls();
    state.ResumeTiming();
  }
  state.counters["allocations"] = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
  state.counters["device calls"] = benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kAvgIterations);
  state.counters["draws"] = radar3d::CaptureState::Get().last.draws;
  state.counters["tiles"] = radar3d::CaptureState::Get().last.tileCount;
}
BENCHMARK(CaptureRender)->Unit(benchmark::kMillisecond);

void CaptureAcceptAndUpload(benchmark::State& state) {
  render::Device game;
  RenderDevice::CreateOwn(game, 64, 64);
  render::Com<render::Texture> texture(Render::CreateTexture(game, kWidth, kHeight, 0, render::Usage::None,
                                                                     render::Format::A8R8G8B8, render::Pool::Managed));
  render::Com<render::Surface> readBack(
      Render::CreateOffscreenPlain(game, kWidth, kHeight, render::Format::A8R8G8B8, render::Pool::SystemMem));
  std::vector<uint32_t> picture(static_cast<size_t>(kWidth) * kHeight);
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = 0xFF000000 | static_cast<uint32_t>(i * 2654435761u >> 8);
  sim::SimRender::SetPixels(readBack.Get(), picture);
  sim::SimRender& recorder = sim::SimRender::Of(game);
  uint64_t allocations = 0, calls = 0;
  for (auto _ : state) {
    const uint64_t before = AllocationCounter::Count();
    PixelLock lock;
    lock.Whole(readBack.Get(), render::Format::A8R8G8B8, render::LockFlag::ReadOnly);
    const radar3d::PixelRows rows{lock.Row(0), lock.Pitch(), lock.Width(), lock.Height()};
    const radar3d::PictureVerdict verdict = radar3d::Capture::Judge(rows, 0xFFD9D9DE);
    if (radar3d::Capture::Accepts(verdict, false)) benchmark::DoNotOptimize(radar3d::Capture::Upload(texture.Get(), rows));
    lock.Unlock();
    allocations += AllocationCounter::Count() - before;
    state.PauseTiming();
    calls += recorder.Calls().size();
    recorder.ClearCalls();
    state.ResumeTiming();
  }
  state.counters["allocations"] = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
  state.counters["device calls"] = benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kAvgIterations);
  texture.Reset();
  readBack.Reset();
  RenderDevice::DestroyOwn(game);
}
BENCHMARK(CaptureAcceptAndUpload)->Unit(benchmark::kMillisecond);

}  // namespace
