// A full phone screen's worth of drawing through the draw kit, recorded by the simulated
// game: 300 rectangles, 40 textured quads and 60 texts, then the text flush. And the widget
// kit's screen: its list of fifty rows scrolled by the wheel under the navigation, tab and
// status bars, with the phone's own texture set. What it costs here is the kits' own work
// plus the simulated game's recording (the seam into it and the display list); in the game
// the routines behind it are the game's. Allocations are counted around each frame: once
// the display list has grown to a frame, a frame allocates nothing.
#include <benchmark/benchmark.h>

#include <vector>

#include "benchmarks/AllocationCounter.h"
#include "host/ExecutableCheck.h"
#include "phone/shell/PhoneCanvas.h"
#include "phone/shell/PhoneDraw.h"
#include "phone/shell/PhoneState.h"
#include "phone/shell/SpriteSlots.h"
#include "phone/shell/WidgetScreen.h"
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

// One frame of the widget screen, 33 ms after the last: the wheel turns a step every fourth
// frame, down the list for 120 frames and back up for as many.
void WidgetFrame(sim::SimGame& game, uint64_t frame) {
  game.Clock().AdvanceClock(33);
  game.Draw().BeginFrame();
  const int wheel = frame % 4 ? 0 : frame % 240 < 120 ? -1 : 1;
  PhoneCanvas::UpdatePointer(900, 500, false, false, false, wheel);
  WidgetScreen::Draw();
}

// Without the game's device (the list's caption then skips its clip): the simulated device
// logs every call as text, which the game's does not.
void BM_WidgetListWithStatusBar(benchmark::State& state) {
  sim::Options options;
  options.device = false;
  sim::SimGame game(options);
  Host::CheckExecutable();
  g_phone.phoneSlot = SpriteSlots::Load("ostrelle_phone", OSTRELLE_ASSET_DIR "/ostrelle-phone.txd");
  if (g_phone.phoneSlot < 0) state.SkipWithError("the phone's texture set is missing");
  PhoneCanvas::SetTextureSlot(g_phone.phoneSlot);
  PhoneCanvas::SetTransform(700, 200, 1.25f);
  g_phone.frameDelta = 0.033f;
  // A whole scroll down and up first: the lists and the kits' buffers grow to their largest.
  uint64_t frame = 0;
  for (; frame < 240; ++frame) WidgetFrame(game, frame);
  uint64_t frames = 0, allocations = 0;
  for (auto _ : state) {
    const uint64_t before = AllocationCounter::Count();
    WidgetFrame(game, frame++);
    allocations += AllocationCounter::Count() - before;
    ++frames;
  }
  state.counters["rows"] = WidgetScreen::kRows;
  state.counters["allocations/frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
}
BENCHMARK(BM_WidgetListWithStatusBar)->Unit(benchmark::kMicrosecond);

}  // namespace
