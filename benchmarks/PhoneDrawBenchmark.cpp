// A full phone screen's worth of drawing through the draw kit as the HUD draw paints it (in
// a font batch), recorded by the simulated game: 300 rectangles, 40 textured quads and 60
// texts, then the text flush. And the widget kit's screen: its list of fifty rows scrolled
// by the wheel under the navigation, tab and status bars, with the phone's own texture set.
// What it costs here is the kits' own work plus the simulated game's recording (the seam
// into it and the display list); in the game the routines behind it are the game's. For the
// kit's screen that side is measured apart: the same frame made as the game's calls alone,
// with the arguments the kit gives them, its display list checked to be the kit's item for
// item, and taken off the figure with the start of the game's frame. The two are timed
// alternately, a block of frames of each in turn all through each repetition (which goes
// first turning every block), so that both meet the machine alike and their difference is
// the kit's own part. For the widget kit's screen only the start of the game's frame (its
// display list emptied) is taken off. The kit's screen must take under 20 us, the widget
// kit's, a phone screen, under 150 us. Allocations are counted around each frame: once the
// display list has grown to a frame, a frame allocates nothing. Each case checks that its
// frames drew what a frame draws.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "benchmarks/AllocationCounter.h"
#include "benchmarks/BenchWorld.h"
#include "benchmarks/Goals.h"
#include "host/Draw2D.h"
#include "phone/kit/PhoneCanvas.h"
#include "phone/kit/PhoneDraw.h"
#include "phone/shell/PhoneState.h"
#include "phone/shell/WidgetScreen.h"
#include "sim/SimGame.h"

namespace {

constexpr int kRects = 300;
constexpr int kQuads = 40;
constexpr int kTextRuns = 60;

// As the HUD draw paints a screen: inside a font batch.
void DrawScreen(HostAddr texture) {
  PhoneDraw::BeginFontBatch();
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
  for (int i = 0; i < kTextRuns; ++i) {
    PhoneDraw::PrintText(20.0f, 10.0f + static_cast<float>(i) * 18.0f, "Row of a list, 12:45 PM", style);
  }
  PhoneDraw::FlushText();
  PhoneDraw::EndFontBatch();
}

// The game's side of DrawScreen: the calls the kit makes into the game, in its order and with
// its arguments, made straight. One rectangle per gradient of one colour; the font's setters
// once, as the batch applies the one style of every text; each text as it is, since none
// holds a byte the kit would change; then the flush.
void GameCallsOfScreen(HostAddr texture) {
  for (int i = 0; i < kRects; ++i) {
    const float x = static_cast<float>(i % 20) * 20.0f, y = static_cast<float>(i / 20) * 30.0f;
    Host::FillRect(x, y, x + 18.0f, y + 28.0f, 0xC0202830);
  }
  for (int i = 0; i < kQuads; ++i) {
    const float x = static_cast<float>(i % 8) * 60.0f, y = 500.0f + static_cast<float>(i / 8) * 60.0f;
    const float corners[8] = {x, y + 57, x + 57, y + 57, x, y, x + 57, y};
    Host::DrawSpriteQuad(texture, corners, 0xFFFFFFFF);
  }
  TextStyle style;
  style.size = 17.0f;
  const float scale = style.size / 18.0f, noWrap = 4.0f * Host::ScreenSize().width;
  Host::FontSetStyle(style.font);
  Host::FontSetScale(scale * style.widthFactor, scale);
  Host::FontSetProportional(true);
  Host::FontSetBackground(false, false);
  Host::FontSetJustify(false);
  Host::FontSetOrientation(style.align);
  Host::FontSetDropShadow(0);
  Host::FontSetEdge(0);
  Host::FontSetDropColour(style.dropColour);
  Host::FontSetColour(style.colour);
  Host::FontSetWrapx(noWrap);
  Host::FontSetCentreSize(noWrap);
  Host::FontSetRightWrap(0.0f);
  for (int i = 0; i < kTextRuns; ++i) Host::FontPrint(20.0f, 10.0f + static_cast<float>(i) * 18.0f, "Row of a list, 12:45 PM");
  Host::DrawFonts();
}

bool SameFont(const sim::FontState& a, const sim::FontState& b) {
  return a.style == b.style && a.scaleX == b.scaleX && a.scaleY == b.scaleY && a.proportional == b.proportional &&
         a.background == b.background && a.backgroundWrap == b.backgroundWrap && a.justify == b.justify &&
         a.orientation == b.orientation && a.dropShadow == b.dropShadow && a.edge == b.edge &&
         a.dropColour == b.dropColour && a.colour == b.colour && a.wrapx == b.wrapx &&
         a.centreSize == b.centreSize && a.rightWrap == b.rightWrap;
}

// Whether the game was asked the same in both frames: every item's kind, corners, colour,
// texture, scissor, font state and text.
bool SameList(const sim::DisplayList& a, const sim::DisplayList& b) {
  if (a.items.size() != b.items.size()) return false;
  for (size_t i = 0; i < a.items.size(); ++i) {
    const sim::DrawItem &p = a.items[i], &q = b.items[i];
    for (int k = 0; k < 4; ++k) {
      if (p.x[k] != q.x[k] || p.y[k] != q.y[k]) return false;
    }
    if (p.op != q.op || p.colour != q.colour || p.texture != q.texture || p.scissorOn != q.scissorOn ||
        !SameFont(p.font, q.font) || a.Text(p) != b.Text(q)) {
      return false;
    }
  }
  return true;
}

// Frames of each side an iteration: enough that the clock read around a block (a call into
// the kernel) is lost in it, few enough that the two sides take turns many times a second.
constexpr uint64_t kBlock = 16;

void BM_PhoneScreenThroughTheKit(benchmark::State& state) {
  sim::SimGame& game = BenchWorld::Game();
  if (!BenchWorld::Problem().empty()) return state.SkipWithError(BenchWorld::Problem().c_str());
  benchsupport::Goal(state, 20);
  const std::vector<uint32_t> pixels(64 * 64, 0xFF4F86C6);
  const HostAddr texture = PhoneDraw::TextureFromPixels(64, 64, pixels.data(), 64);
  // One frame first: the display list and the kit's text buffer grow to a frame's size.
  game.Draw().BeginFrame();
  DrawScreen(texture);
  const sim::DisplayList kit = game.Draw().List();
  game.Draw().BeginFrame();
  GameCallsOfScreen(texture);
  const bool sameCalls = SameList(kit, game.Draw().List());
  const auto kitFrame = [&game, texture] {
    game.Draw().BeginFrame();
    DrawScreen(texture);
  };
  // The game's side of a frame, its start included, as the kit's frame runs it.
  const auto gameFrame = [&game, texture] {
    game.Draw().BeginFrame();
    GameCallsOfScreen(texture);
  };
  constexpr size_t kFrameItems = kRects + kQuads + kTextRuns;
  uint64_t blocks = 0, allocations = 0;
  double gameUs = 0;
  bool kitDrew = true, gameDrew = true;
  const auto gameBlock = [&] {
    gameUs += benchsupport::MicrosecondsPerRun(kBlock, gameFrame);
    gameDrew &= game.Draw().List().items.size() == kFrameItems;
  };
  for (auto _ : state) {
    const bool gameFirst = blocks % 2 == 1;
    if (gameFirst) gameBlock();
    const uint64_t before = AllocationCounter::Count();
    const double kitUs = benchsupport::MicrosecondsPerRun(kBlock, kitFrame);
    allocations += AllocationCounter::Count() - before;
    kitDrew &= game.Draw().List().items.size() == kFrameItems;
    if (!gameFirst) gameBlock();
    state.SetIterationTime(kitUs * static_cast<double>(kBlock) * 1e-6);
    ++blocks;
  }
  PhoneDraw::DestroyTexture(texture);
  state.counters[benchsupport::kCallsPerIterationCounter] = static_cast<double>(kBlock);
  state.counters[benchsupport::kGameSideCounter] = blocks ? gameUs / static_cast<double>(blocks) : 0.0;
  state.counters["items"] = static_cast<double>(kFrameItems);
  benchsupport::SteadyAllocations(state, allocations, blocks * kBlock);
  if (!kitDrew) state.SkipWithError("the kit's frames did not draw the frame");
  if (!gameDrew) state.SkipWithError("the game's side did not draw the frame");
  if (!sameCalls) state.SkipWithError("the game's side asked the game other than the kit did");
}
BENCHMARK(BM_PhoneScreenThroughTheKit)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The game's side of a frame: its clock 33 ms on, its display list emptied.
void NextDrawFrame(sim::SimGame& game) {
  game.Clock().AdvanceClock(33);
  game.Draw().BeginFrame();
}

// One frame of the widget screen: the wheel turns a step every fourth frame, down the list
// for 120 frames and back up for as many.
void WidgetFrame(uint64_t frame) {
  const int wheel = frame % 4 ? 0 : frame % 240 < 120 ? -1 : 1;
  PhoneCanvas::UpdatePointer(900, 500, false, false, false, wheel);
  WidgetScreen::Draw();
}

// With the phone's own texture set, as the world's made-ready phone has it in its slot.
void BM_WidgetListWithStatusBar(benchmark::State& state) {
  sim::SimGame& game = BenchWorld::Game();
  if (!BenchWorld::Problem().empty()) return state.SkipWithError(BenchWorld::Problem().c_str());
  benchsupport::Goal(state, 150);
  PhoneCanvas::SetTextureSlot(g_phone.phoneSlot);
  PhoneCanvas::SetTransform(700, 200, 1.25f);
  g_phone.frameDelta = 0.033f;
  // Two whole scrolls down and up first: the lists and the kits' buffers grow to their largest
  // in the first, and the second notes what each frame of a scroll draws once the list is back
  // where every later scroll starts.
  constexpr uint64_t kScroll = 240;
  uint64_t frame = 0;
  std::vector<size_t> scrollItems(kScroll);  // what each frame of a whole scroll drew
  for (; frame < 2 * kScroll; ++frame) {
    NextDrawFrame(game);
    WidgetFrame(frame);
    scrollItems[frame % kScroll] = game.Draw().List().items.size();
  }
  benchsupport::Bookkeeping(state, [&game] { NextDrawFrame(game); });
  uint64_t frames = 0, allocations = 0;
  for (auto _ : state) {
    NextDrawFrame(game);
    const uint64_t before = AllocationCounter::Count();
    WidgetFrame(frame++);
    allocations += AllocationCounter::Count() - before;
    ++frames;
  }
  // Where the timing stopped depends on how many frames it took, so the frames are held against
  // the noted ones over a whole scroll of their own: the one begun is played out, then every
  // frame of the next must draw as many items as the same frame of the noted scroll.
  while (frame % kScroll != 0) {
    NextDrawFrame(game);
    WidgetFrame(frame++);
  }
  bool drew = true;
  size_t drawn = 0;
  for (uint64_t i = 0; i < kScroll; ++i, ++frame) {
    NextDrawFrame(game);
    WidgetFrame(frame);
    drawn = game.Draw().List().items.size();
    // A frame that drew nothing vouches for nothing, even against a warm one that did not.
    drew &= drawn != 0 && drawn == scrollItems[i];
  }
  state.counters["rows"] = WidgetScreen::kRows;
  state.counters["items"] = static_cast<double>(drawn);
  benchsupport::SteadyAllocations(state, allocations, frames);
  if (!drew) state.SkipWithError("a scroll after the timing did not draw what the warm scroll drew");
}
BENCHMARK(BM_WidgetListWithStatusBar)->Unit(benchmark::kMicrosecond);

}  // namespace
