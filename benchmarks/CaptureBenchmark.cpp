// The radar capture's processor cost on recording devices, which draw nothing: what one
// look costs the game's thread besides the drawing itself. The render over our tile set's
// 2 x 2 tiles around the simulated player (tiles loaded, camera, occlusion and fade tests,
// the draws handed over), in the benchmarks' world, should stay under 0.5 ms; judging,
// uploading and building the mip chain of an accepted 584 x 456 picture under 2 ms. The
// recording devices keep no records of the calls (they would grow with every call, which a
// real device does not); the allocations a call makes are counted. Every call must have made
// its picture: rendered (as many draws over as many tiles as a warm one), or judged,
// accepted and uploaded.
#include <benchmark/benchmark.h>

#include <vector>

#include "benchmarks/AllocationCounter.h"
#include "benchmarks/BenchWorld.h"
#include "benchmarks/Goals.h"
#include "radar3d/Capture.h"
#include "radar3d/CaptureRender.h"
#include "radar3d/IsolatedRenderer.h"
#include "render/GameDevice.h"
#include "render/PixelLock.h"
#include "render/RenderDevice.h"
#include "sim/SimGame.h"

namespace {

constexpr uint32_t kWidth = 584, kHeight = 456;

void CaptureRender(benchmark::State& state) {
  sim::SimGame& world = BenchWorld::Game();
  if (!BenchWorld::Problem().empty()) return state.SkipWithError(BenchWorld::Problem().c_str());
  benchsupport::Goal(state, 500);
  render::Device& game = GameDevice::Bind(world.Device().Address());
  // The size the default panel gives on a 640 x 448 screen.
  radar3d::IsolatedRenderer::Current().captureWidth = kWidth;
  radar3d::IsolatedRenderer::Current().captureHeight = kHeight;
  const radar3d::ViewSample view{2495, -1687, 13.5f, 180, 0.4f};
  // The first picture loads the tiles; the ones after are what a look costs.
  if (!radar3d::Capture::Render(game, view, 12, 0)) return state.SkipWithError("no picture");
  sim::SimRender::Of(radar3d::IsolatedRenderer::Current().device).KeepRecords(false);
  radar3d::Capture::Render(game, view, 12, 0);
  const auto warm = radar3d::CaptureState::Get().last;
  radar3d::CaptureState::Get().last = {};
  uint64_t allocations = 0, pictures = 0;
  for (auto _ : state) {
    const uint64_t before = AllocationCounter::Count();
    pictures += radar3d::Capture::Render(game, view, 12, 0);
    allocations += AllocationCounter::Count() - before;
  }
  const auto& last = radar3d::CaptureState::Get().last;
  state.counters["allocations"] = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
  state.counters["draws"] = last.draws;
  state.counters["tiles"] = last.tileCount;
  if (pictures != static_cast<uint64_t>(state.iterations())) return state.SkipWithError("a call made no picture");
  if (last.draws == 0 || last.draws != warm.draws || last.tileCount != warm.tileCount) {
    state.SkipWithError("the last picture did not draw what a warm one drew");
  }
}
BENCHMARK(CaptureRender)->Unit(benchmark::kMillisecond);

void CaptureAcceptAndUpload(benchmark::State& state) {
  benchsupport::Goal(state, 2000);
  render::Device game;
  RenderDevice::CreateOwn(game, 64, 64);
  sim::SimRender::Of(game).KeepRecords(false);
  render::Com<render::Texture> texture(render::CreateTexture(game, kWidth, kHeight, 0, render::Usage::None,
                                                                     render::Format::A8R8G8B8, render::Pool::Managed));
  render::Com<render::Surface> readBack(
      render::CreateOffscreenPlain(game, kWidth, kHeight, render::Format::A8R8G8B8, render::Pool::SystemMem));
  std::vector<uint32_t> picture(static_cast<size_t>(kWidth) * kHeight);
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = 0xFF000000 | static_cast<uint32_t>(i * 2654435761u >> 8);
  sim::SimRender::SetPixels(readBack.Get(), picture);
  uint64_t allocations = 0, uploaded = 0;
  for (auto _ : state) {
    const uint64_t before = AllocationCounter::Count();
    PixelLock lock;
    lock.Whole(readBack.Get(), render::Format::A8R8G8B8, render::LockFlag::ReadOnly);
    const radar3d::PixelRows rows{lock.Row(0), lock.Pitch(), lock.Width(), lock.Height()};
    const radar3d::PictureVerdict verdict = radar3d::Capture::Judge(rows, 0xFFD9D9DE);
    if (radar3d::Capture::Accepts(verdict, false)) uploaded += radar3d::Capture::Upload(texture.Get(), rows);
    lock.Unlock();
    allocations += AllocationCounter::Count() - before;
  }
  state.counters["allocations"] = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
  if (uploaded != static_cast<uint64_t>(state.iterations())) state.SkipWithError("a picture was not accepted and uploaded");
  texture.Reset();
  readBack.Reset();
  RenderDevice::DestroyOwn(game);
}
BENCHMARK(CaptureAcceptAndUpload)->Unit(benchmark::kMillisecond);

}  // namespace
