// A full phone screen's worth of drawing through the draw kit, recorded by the simulated
// game: 300 rectangles, 40 textured quads and 60 texts, then the text flush. What it costs
// here is the kit's own work plus the simulated game's recording (the seam into it and the
// display list); in the game the routines behind it are the game's. Allocations are counted
// around each frame: once the display list has grown to a frame, a frame allocates nothing.
#include <benchmark/benchmark.h>

#include <vector>

#include "benchmarks/AllocationCounter.h"
#include "host/ExecutableCheck.h"
#include "phone/shell/PhoneDraw.h"
#include "sim/SimGame.h"

namespace {

constexpr int kRects = 300;
constexpr int kQuads = 40;
constexpr int kTexts = 60;

void DrawScreen(HostAddr texture) {
  TextStyle style;
  style.size = 17.0f;
  for (int i = 0; i < kRects; ++i) {
    const float x = static_cast<float>(i % 20) * 20.0f, y = static_cast<float>(i / 20) * 30.0f;
    PhoneDraw::GradientRect(x, y, x + 18.0f, y + 28.0f, 0xC0202830, 0xC0202830);
  }
  for (int i = 0; i < kQuads; ++i) {
    const float x = static_cast<float>(i % 8) * 60.0f, y = 500.0f + static_cast<float>(i / 8) * 60.0f;
    PhoneDraw::TexturedQuad(texture, x, y + 57, x + 57, y + 57, x, y, x + 57, y, 0xFFFFFFFF);
  }
  for (int i = 0; i < kTexts; ++i) {
    PhoneDraw::PrintText(20.0f, 10.0f + static_cast<float>(i) * 18.0f, "Row of a list, 12:45 PM", style);
  }
  PhoneDraw::FlushText();
}

void BM_PhoneScreenThroughTheKit(benchmark::State& state) {
  sim::SimGame game;
  Host::CheckExecutable();
  const std::vector<uint32_t> pixels(64 * 64, 0xFF4F86C6);
  const HostAddr texture = PhoneDraw::TextureFromPixels(64, 64, pixels.data(), 64);
  // One frame first: the display list and the kit's text buffer grow to a frame's size.
  game.Draw().BeginFrame();
  DrawScreen(texture);
  uint64_t frames = 0, allocations = 0;
  for (auto _ : state) {
    game.Draw().BeginFrame();
    const uint64_t before = AllocationCounter::Count();
    DrawScreen(texture);
    allocations += AllocationCounter::Count() - before;
    ++frames;
  }
  const size_t drawn = game.Draw().List().items.size();
  if (drawn != kRects + kQuads + kTexts) state.SkipWithError("the display list does not hold the frame");
  state.counters["items"] = static_cast<double>(drawn);
  state.counters["allocations/frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
}
BENCHMARK(BM_PhoneScreenThroughTheKit)->Unit(benchmark::kMicrosecond);

}  // namespace
