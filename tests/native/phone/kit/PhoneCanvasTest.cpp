// The phone's canvas: points mapped to the game's pixels, drawing cut to the band, colours
// of a cut gradient, the rotated bar, sprites and the sprite cache, text in points; and the
// pointer, frame by frame - the 7-point drag threshold, where a click lands, scrolling,
// blocked input and the hit tests.
//
// Index
//   [SECTION] Drawing on the canvas
//   [SECTION] The sprite cache
//   [SECTION] The pointer
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "phone/kit/PhoneCanvas.h"
#include "phone/kit/SpriteCache.h"
#include "phone/kit/SpriteSlots.h"
#include "tests/native/GameFixtures.h"
#include "tests/native/ProcessState.h"
#include "tests/native/phone/shell/PhoneSession.h"

using testsupport::CheckedGame;
using testsupport::TempDir;

namespace {

// The bar's angles are in radians: zero points up the screen and a growing angle turns clockwise.
constexpr float kPhoneCanvasPi = 3.14159265f;

// The folder is declared before the game because members are built in the order they are declared
// and the game's options are made from it. It also outlives the game on the way down.
struct CanvasGame {
  TempDir dir;
  sim::SimGame game{testsupport::InFolder(dir)};
  // Points at twice their size, from (10, 20) on the screen, with no band.
  CanvasGame() {
    PhoneCanvas::SetTransform(10, 20, 2);
    PhoneCanvas::ClearClip();
  }
  // Hands back a copy, so a list taken earlier does not grow with later drawing; a test that draws
  // again has to ask again.
  std::vector<sim::DrawItem> Items() { return game.Draw().List().items; }
};

// Flattens the first count corners into x, y, x, y so one comparison covers them all. A fill or a
// sprite needs two, its left-top and right-bottom; a turned quad needs all four.
std::vector<float> PhoneCanvasCorners(const sim::DrawItem& item, int count) {
  std::vector<float> corners;
  for (int i = 0; i < count; ++i) {
    corners.push_back(item.x[i]);
    corners.push_back(item.y[i]);
  }
  return corners;
}

// [SECTION] Drawing on the canvas

TEST(Canvas, MapsPointsToPixelsWithOneOriginAndScale) {
  PhoneCanvas::SetTransform(100, 50, 1.5f);
  EXPECT_FLOAT_EQ(PhoneCanvas::Scale(), 1.5f);
  // 100 + 320 * 1.5 = 580 across, and 50 + 480 * 1.5 = 770 down: the scale applies to the point
  // before the origin is added.
  EXPECT_FLOAT_EQ(PhoneCanvas::ToScreenX(320), 580);
  EXPECT_FLOAT_EQ(PhoneCanvas::ToScreenY(480), 770);
}

TEST(Canvas, TheBandCutsAFillToTheRowsItLetsThrough) {
  CanvasGame g;
  // The band is given in points like the drawing. At this scale and origin its rows 100 and 300
  // are the pixels 20 + 200 = 220 and 20 + 600 = 620.
  PhoneCanvas::SetClipBand(100, 300);
  PhoneCanvas::FillRect(0, 50, 10, 100, 0xFF102030);   // 100 .. 150 are shown
  PhoneCanvas::FillRect(0, 310, 10, 50, 0xFF102030);   // below the band: nothing
  PhoneCanvas::FillRect(0, 250, 10, 100, 0xFF102030);  // 250 .. 300
  const std::vector<sim::DrawItem> items = g.Items();
  ASSERT_EQ(items.size(), 2u);
  // The fill spans points 50 to 150 and loses everything above 100, which leaves pixels 220 to
  // 320. Its sides stay at 10 and 10 + 10 * 2 = 30, since the band cuts rows only.
  EXPECT_EQ(PhoneCanvasCorners(items[0], 2), (std::vector<float>{10, 220, 30, 320}));
  EXPECT_EQ(PhoneCanvasCorners(items[1], 2), (std::vector<float>{10, 520, 30, 620}));
  // With the band off the bounds are kept but nothing is cut; a fill of no height is nothing.
  PhoneCanvas::ClearClip();
  PhoneCanvas::FillRect(0, 310, 10, 50, 0xFF102030);
  PhoneCanvas::FillRect(0, 10, 10, 0, 0xFF102030);
  // One more than before: the fill at 310 that the band had swallowed is now drawn, and the fill
  // of no height adds no item.
  ASSERT_EQ(g.Items().size(), 3u);
  EXPECT_EQ(PhoneCanvasCorners(g.Items()[2], 2), (std::vector<float>{10, 640, 30, 740}));
}

TEST(Canvas, ACutGradientKeepsTheColoursTheWholeHasAtItsEdges) {
  CanvasGame g;
  PhoneCanvas::SetTransform(0, 0, 1);
  // The cut falls halfway down the gradient, so the colour at the new top edge has to be mixed at
  // 50 / 100. Keeping the original top colour would squeeze the whole gradient into the visible
  // half.
  PhoneCanvas::SetClipBand(50, 480);
  PhoneCanvas::GradientRect(0, 0, 10, 100, 0xFF000000, 0xFFFFFFFF);
  // The kit is handed 50 .. 100 from 0xFF808080 to white: 25 bands, coloured at their middles.
  const std::vector<sim::DrawItem> items = g.Items();
  ASSERT_EQ(items.size(), 25u);
  EXPECT_FLOAT_EQ(items.front().y[0], 50);
  EXPECT_FLOAT_EQ(items.back().y[1], 100);
  // Each band is 2 pixels high, so the first one's middle lies 1 / 50 of the way from 0x80 to
  // 0xFF: 128 + 127 * 0.02 = 130.54, rounded to 0x83. The last one's lies at 49 / 50: 252.46,
  // rounded to 0xFC.
  EXPECT_EQ(items.front().colour, 0xFF838383u);
  EXPECT_EQ(items.back().colour, 0xFFFCFCFCu);
}

// One mix: t is the share of the way from the first colour to the second, and alpha is mixed like
// the other three channels.
struct Lerp {
  const char* name;
  uint32_t from, to;
  float t;
  uint32_t colour;
};

const Lerp kLerps[] = {
    {"halfway, a half rounds up", 0xFF000000, 0xFFFFFFFF, 0.5f, 0xFF808080},
    {"halfway down, a half rounds away from zero too", 0xFFFFFFFF, 0x00000000, 0.5f, 0x80808080},
    {"the start", 0x11223344, 0x55667788, 0.0f, 0x11223344},
    {"the end", 0x11223344, 0x55667788, 1.0f, 0x55667788},
    {"each channel on its own", 0x00FF0010, 0xFF00FF30, 0.25f, 0x40BF4018},
};

class LerpColour : public ::testing::TestWithParam<Lerp> {};

TEST_P(LerpColour, MixesEachChannel) {
  const Lerp& c = GetParam();
  EXPECT_EQ(PhoneCanvas::LerpColour(c.from, c.to, c.t), c.colour);
}

// Runs the test once for each row. The last argument supplies the names of the generated tests,
// which GoogleTest needs to be unique within the suite.
INSTANTIATE_TEST_SUITE_P(Table, LerpColour, ::testing::ValuesIn(kLerps), testsupport::RowName<Lerp>);

TEST(Canvas, AnOutlineIsFourFillsInsideTheRectangle) {
  CanvasGame g;
  PhoneCanvas::SetTransform(0, 0, 1);
  PhoneCanvas::OutlineRect(0, 0, 100, 50, 2, 0xFFFFFFFF);
  const std::vector<sim::DrawItem> items = g.Items();
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(PhoneCanvasCorners(items[0], 2), (std::vector<float>{0, 0, 100, 2}));
  EXPECT_EQ(PhoneCanvasCorners(items[1], 2), (std::vector<float>{0, 48, 100, 50}));
  // The side bars start below the top bar and end above the bottom one, from 2 to 48. No corner is
  // covered twice, which would show as a darker spot in a translucent colour.
  EXPECT_EQ(PhoneCanvasCorners(items[2], 2), (std::vector<float>{0, 2, 2, 48}));
  EXPECT_EQ(PhoneCanvasCorners(items[3], 2), (std::vector<float>{98, 2, 100, 48}));
}

TEST(Canvas, ALineOfTextIsDrawnOnlyWhenTheBandHoldsAllOfIt) {
  OSTRELLE_IN_RESET_PROCESS([] {
    CheckedGame g;
    PhoneCanvas::SetTransform(0, 0, 1);
    TextStyle style;
    style.size = 14;
    // With a size of 14, the text at 286 ends exactly at 300 and still counts as inside, while 295
    // would end at 309 and 95 starts above the band. Text is dropped whole where a fill would be
    // trimmed.
    PhoneCanvas::SetClipBand(100, 300);
    PhoneCanvas::Text(0, 295, "cut off by the band's bottom", style);
    PhoneCanvas::Text(0, 95, "cut off by its top", style);
    PhoneCanvas::Text(0, 200, "inside", style);
    PhoneCanvas::Text(0, 286, "touching the bottom", style);
    // An empty text inside the band leaves no item either, so the expected list has no empty
    // string in it.
    PhoneCanvas::Text(0, 150, "", style);
    PhoneCanvas::ClearClip();
    PhoneCanvas::Text(0, 400, "no band", style);
    // Texts wait in a queue until they are flushed; without this call the list read below would
    // not hold them yet.
    PhoneCanvas::FlushText();
    const sim::DisplayList list = g.game.Draw().List();
    std::vector<std::string> shown;
    for (const sim::DrawItem& item : list.items) shown.emplace_back(list.Text(item));
    EXPECT_EQ(shown, (std::vector<std::string>{"inside", "touching the bottom", "no band"}));
  });
}

TEST(Canvas, TextIsScaledToPixelsAndMeasuredBackInPoints) {
  CanvasGame g;
  TextStyle style;
  style.size = 18;
  PhoneCanvas::Text(5, 6, "ab", style);
  // The text is counted in the queue because nothing has flushed it. The font checked next is the
  // one this call set.
  ASSERT_EQ(g.game.Draw().QueuedTexts(), 1u);
  EXPECT_FLOAT_EQ(g.game.Draw().Font().scaleY, 2.0f);  // 18 points at 2 pixels a point
  // "ab" is 19.5 pixels at 18 pixels high: 39 pixels at 36, 19.5 points.
  EXPECT_FLOAT_EQ(PhoneCanvas::TextWidth("ab", style), 19.5f);
  // "aaa..." is 87 pixels at 36 pixels high: 43.5 points.
  EXPECT_EQ(PhoneCanvas::Ellipsize("aaaaaa", 43.5f, style), "aaa...");
}

// [SECTION] The sprite cache

// A game whose phone slot holds the small phone dictionary, the canvas drawing from it.
struct SpriteGame {
  CheckedGame g;
  int32_t slot = -1;
  // The order matters: the dictionary must be on disk before the slot is loaded from it, and the
  // canvas can be pointed at the slot only once its number is known.
  SpriteGame() {
    const std::string path = g.dir / "phone.txd";
    testsupport::WritePhoneDictionary(path);
    slot = SpriteSlots::Load("ostrelle_phone", path);
    PhoneCanvas::SetTextureSlot(slot);
    PhoneCanvas::SetTransform(10, 20, 2);
  }
  // The number of calls made into the simulated game so far. Two equal readings around a lookup
  // show that it was answered without asking the game.
  uint64_t Calls() { return g.game.SeamStats().calls; }
};

TEST(SpriteCache, ANameIsLookedUpOnceThenServedFromTheCache) {
  OSTRELLE_IN_RESET_PROCESS([] {
    SpriteGame s;
    const HostAddr white = s.g.game.Textures().TextureAddress(s.slot, "white");
    EXPECT_EQ(SpriteCache::Get("white"), white);
    // Read after the first lookup, so that lookup's own calls are not counted against the second
    // one.
    const uint64_t calls = s.Calls();
    EXPECT_EQ(SpriteCache::Get("white"), white);
    EXPECT_EQ(s.Calls(), calls);
    // The same slot again keeps the cache; another slot looks every name up again.
    PhoneCanvas::SetTextureSlot(s.slot);
    EXPECT_EQ(SpriteCache::Get("white"), white);
    EXPECT_EQ(s.Calls(), calls);
    // The new slot has no dictionary, so the right answer is zero. A cache that survived the
    // change of slot would still hand out the old slot's address.
    const int32_t other = s.g.game.Textures().AddSlot("other");
    PhoneCanvas::SetTextureSlot(other);
    EXPECT_EQ(SpriteCache::Get("white"), 0u);
  });
}

TEST(SpriteCache, AMissingNameIsLookedUpAgainUntilItsDictionaryIsThere) {
  OSTRELLE_IN_RESET_PROCESS([] {
    CheckedGame g;
    sim::SimTextures& store = g.game.Textures();
    const int32_t slot = store.AddSlot("ostrelle_phone");
    PhoneCanvas::SetTextureSlot(slot);
    // Zero means not found. Both caches are asked before the dictionary exists, to show that they
    // treat a miss differently once it has been loaded.
    EXPECT_EQ(SpriteCache::Get("white"), 0u);
    EXPECT_EQ(SpriteCache::GetFromSlot(slot, "white"), 0u);
    const std::string path = g.dir / "phone.txd";
    testsupport::WritePhoneDictionary(path);
    // The dictionary goes into the same slot, so the slot number never changes and cannot be what
    // makes the name get looked up again.
    ASSERT_TRUE(store.LoadTxd(slot, path));
    EXPECT_EQ(SpriteCache::Get("white"), store.TextureAddress(slot, "white"));
    // The slot-sprite cache keeps its first answer for good.
    EXPECT_EQ(SpriteCache::GetFromSlot(slot, "white"), 0u);
    // This name was not asked for before the load, so its first answer is the real one. Code using
    // the slot lookup must therefore wait until the dictionary is loaded, or the miss stays.
    EXPECT_EQ(SpriteCache::GetFromSlot(slot, "body"), store.TextureAddress(slot, "body"));
  });
}

// The hash of an empty name is the starting value itself. The other two pin the order of the
// steps: each byte is mixed in by exclusive or first, then the 32-bit value is multiplied; the
// reverse order gives other results.
TEST(SpriteCache, HashesNamesWithFnv1a) {
  EXPECT_EQ(SpriteCache::Hash(""), 0x811C9DC5u);
  EXPECT_EQ(SpriteCache::Hash("a"), 0xE40C292Cu);
  EXPECT_EQ(SpriteCache::Hash("foobar"), 0xBF9CF968u);
}

TEST(SpriteCache, AMissingOrHiddenSpriteDrawsNothing) {
  OSTRELLE_IN_RESET_PROCESS([] {
    SpriteGame s;
    PhoneCanvas::SetClipBand(100, 300);
    PhoneCanvas::Sprite("nothing", 0, 150, 10, 10, 0xFFFFFFFF);
    // The result tells whether the texture exists, not whether anything was drawn. The rows 350 to
    // 360 lie below the band, yet the caller learns that the sprite is there.
    EXPECT_TRUE(PhoneCanvas::SlotSprite(s.slot, "body", 0, 350, 10, 10, 0xFFFFFFFF));  // hidden: still true
    EXPECT_FALSE(PhoneCanvas::SlotSprite(s.slot, "nothing", 0, 150, 10, 10, 0xFFFFFFFF));
    PhoneCanvas::ClearClip();
    EXPECT_TRUE(s.g.game.Draw().List().items.empty());
  });
}

// A sprite the band cuts is drawn whole under a clip of the rows the band lets through, so
// it shows as the uncut sprite would there; the clip goes again after it. Without the game's
// device there is no clip, and the whole texture is squeezed into the cut rectangle.
struct CutSprite {
  const char* name;
  bool device;
  float y, h;                   // in points, band 100 to 300, points at twice their size from (10, 20)
  std::vector<float> corners;   // the sprite's rectangle in pixels
  bool clipped;
  std::vector<int32_t> clip;    // left, top, right, bottom in pixels
};

// In the first row the sprite runs from 20 + 50 * 2 = 120 to 320 and keeps those corners, while
// the clip starts at the band's top, 220. The row without a device expects 220 in the corners
// themselves. A sprite wholly inside the band sets no clip.
const CutSprite kCutSprites[] = {
    {"crossing the band's top", true, 50, 100, {10, 120, 30, 320}, true, {10, 220, 30, 320}},
    {"crossing the band's bottom", true, 250, 100, {10, 520, 30, 720}, true, {10, 520, 30, 620}},
    {"crossing both edges", true, 50, 300, {10, 120, 30, 720}, true, {10, 220, 30, 620}},
    {"inside the band", true, 150, 20, {10, 320, 30, 360}, false, {}},
    {"without a device, crossing the top", false, 50, 100, {10, 220, 30, 320}, false, {}},
};

class CutSprites : public ::testing::TestWithParam<CutSprite> {};

TEST_P(CutSprites, ShowWhatTheUncutSpriteShowsThere) {
  const CutSprite c = GetParam();
  OSTRELLE_IN_RESET_PROCESS([c] {
    TempDir dir;
    sim::Options options = testsupport::InFolder(dir);
    // The device has to be chosen before the game is built, because the game takes its options
    // when it is constructed.
    options.device = c.device;
    sim::SimGame game(options);
    Log::Open("ostrelle-phone.log", "Ostrelle phone");
    ASSERT_TRUE(Host::CheckExecutable());
    const std::string path = dir / "phone.txd";
    testsupport::WritePhoneDictionary(path);
    PhoneCanvas::SetTextureSlot(SpriteSlots::Load("ostrelle_phone", path));
    PhoneCanvas::SetTransform(10, 20, 2);
    PhoneCanvas::SetClipBand(100, 300);
    PhoneCanvas::Sprite("white", 0, c.y, 10, c.h, 0x80FFFFFF);
    // Drawn while the band is still on but wholly inside it, so a clip on this item could only be
    // left over from the sprite before.
    PhoneCanvas::Sprite("white", 0, 150, 10, 10, 0xFF102030);  // after it: no clip left behind
    PhoneCanvas::ClearClip();
    const std::vector<sim::DrawItem> items = game.Draw().List().items;
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].op, sim::DrawOp::Sprite);
    EXPECT_STREQ(items[0].textureName, "white");
    EXPECT_EQ(PhoneCanvasCorners(items[0], 2), c.corners);
    EXPECT_EQ(items[0].colour, 0x80FFFFFFu);
    EXPECT_EQ(items[0].scissorOn, c.clipped);
    // The clip's rectangle is compared only when a clip is expected; otherwise just its being off
    // matters.
    if (c.clipped) {
      const render::Rect& r = items[0].scissor;
      EXPECT_EQ((std::vector<int32_t>{r.left, r.top, r.right, r.bottom}), c.clip);
    }
    EXPECT_FALSE(items[1].scissorOn);
  });
}

INSTANTIATE_TEST_SUITE_P(Table, CutSprites, ::testing::ValuesIn(kCutSprites), testsupport::RowName<CutSprite>);

struct PhoneCanvasBar {
  const char* name;
  float angle;
  std::vector<float> corners;  // in points: the texture's bottom-left, bottom-right, top-left, top-right
};

// The call below reaches 50 ahead of (100, 100), 10 behind it and 2 to either side. Pointing up,
// that is y from 110 to 50 and x from 98 to 102. After a quarter turn the bottom-left corner lands
// at 100 - 10 = 90 across and 100 - 2 = 98 down.
const PhoneCanvasBar kBars[] = {
    {"pointing up", 0, {98, 110, 102, 110, 98, 50, 102, 50}},
    {"a quarter turn clockwise points right", kPhoneCanvasPi / 2, {90, 98, 90, 102, 150, 98, 150, 102}},
    {"half a turn points down", kPhoneCanvasPi, {102, 90, 98, 90, 102, 150, 98, 150}},
};

class RotatedBar : public ::testing::TestWithParam<PhoneCanvasBar> {};

TEST_P(RotatedBar, RunsFromBehindThePointToAheadOfItAcrossItsThickness) {
  OSTRELLE_IN_RESET_PROCESS([] {
    SpriteGame s;
    PhoneCanvas::SetTransform(0, 0, 1);
    // This band covers one row far above the bar, so a fill or a text here would vanish.
    PhoneCanvas::SetClipBand(0, 1);  // a bar is not cut by the band
    PhoneCanvas::RotatedBar(100, 100, GetParam().angle, 50, 10, 4, 0xFF112233);
    PhoneCanvas::ClearClip();
    const std::vector<sim::DrawItem> items = s.g.game.Draw().List().items;
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].op, sim::DrawOp::Quad);
    EXPECT_STREQ(items[0].textureName, "white");
    const std::vector<float> corners = PhoneCanvasCorners(items[0], 4);
    // The corners come from a sine and a cosine of a rounded pi, so they can miss whole numbers by
    // a little and are compared with a tolerance.
    for (size_t i = 0; i < 8; ++i) EXPECT_NEAR(corners[i], GetParam().corners[i], 1e-4) << "corner value " << i;
  });
}

INSTANTIATE_TEST_SUITE_P(Table, RotatedBar, ::testing::ValuesIn(kBars), testsupport::RowName<PhoneCanvasBar>);

// [SECTION] The pointer

// One frame's input, in canvas points (the canvas maps them from pixels).
struct PhoneCanvasInput {
  float x, y;
  // Held is the button's state during the frame; down and up mark the frame in which it changed. A
  // quick click can have down and up together.
  bool held = false, down = false, up = false;
  int wheel = 0;
};
PhoneCanvasInput PhoneCanvasPress(float x, float y) { return {x, y, true, true, false, 0}; }
PhoneCanvasInput PhoneCanvasHold(float x, float y) { return {x, y, true, false, false, 0}; }
PhoneCanvasInput PhoneCanvasRelease(float x, float y) { return {x, y, false, false, true, 0}; }
PhoneCanvasInput PhoneCanvasIdle(float x, float y, int wheel = 0) { return {x, y, false, false, false, wheel}; }

// Origin (100, 50), 2 pixels a point: the input is handed over in pixels as the HUD does.
void PhoneCanvasPlay(const std::vector<PhoneCanvasInput>& frames) {
  PhoneCanvas::SetTransform(100, 50, 2);
  PhoneCanvas::ClearClip();
  // Pointer state lives in the canvas and not in a test's object, so a press or a click left by an
  // earlier sequence has to be dropped first.
  PhoneCanvas::ResetPointer();
  PhoneCanvas::UpdatePointer(-10000, -10000, false, false, false, 0);  // a quiet frame first
  for (const PhoneCanvasInput& f : frames) {
    // Undoes the canvas's mapping: the point (10, 20) is handed over as the pixel (120, 90).
    PhoneCanvas::UpdatePointer(100 + f.x * 2, 50 + f.y * 2, f.held, f.down, f.up, f.wheel);
  }
}

// The defaults describe a quiet end: no click, no drag, no scrolling. A short row therefore still
// checks that none of these happened.
struct PointerCase {
  const char* name;
  std::vector<PhoneCanvasInput> frames;
  bool clicked = false;
  float clickX = 0, clickY = 0;
  bool dragging = false;
  float scrollX = 0, scrollY = 0;
};

// Scrolling is the previous position less the present one, taken from the last frame alone: moving
// from (10, 90) to (15, 80) gives -5 and 10. The frame that starts a drag reports its whole step,
// 20 - 27.5 = -7.5, with no threshold taken off. The threshold is tested while the button is held,
// so a jump seen only on release stays a click at the press.
const PointerCase kPointerCases[] = {
    {"a press and release within one frame is a click", {{10, 20, false, true, true}}, true, 10, 20},
    {"a press held still is a click where it began", {PhoneCanvasPress(10, 20), PhoneCanvasHold(10, 20), PhoneCanvasRelease(10, 20)}, true, 10, 20},
    {"seven points away while held is still a click at the press",
     {PhoneCanvasPress(10, 20), PhoneCanvasHold(17, 20), PhoneCanvasHold(10, 27), PhoneCanvasRelease(17, 20)},
     true, 10, 20},
    {"more than seven points away while held is a drag", {PhoneCanvasPress(10, 20), PhoneCanvasHold(10, 27.5f)}, false, 0, 0, true, 0, -7.5f},
    {"a drag let go is no click", {PhoneCanvasPress(10, 20), PhoneCanvasHold(10, 28), PhoneCanvasRelease(10, 28)}},
    {"a move seen only in the frame of the release does not count", {PhoneCanvasPress(10, 20), PhoneCanvasRelease(60, 90)}, true, 10, 20},
    {"each drag frame reports its own movement", {PhoneCanvasPress(10, 100), PhoneCanvasHold(10, 90), PhoneCanvasHold(15, 80)}, false, 0, 0, true, -5,
     10},
    {"one wheel step away from the player scrolls 44 points towards the top", {PhoneCanvasIdle(10, 10, 1)}, false, 0, 0, false, 0,
     -44},
    {"the wheel adds to a drag", {PhoneCanvasPress(10, 100), PhoneCanvasHold(10, 90), {10, 90, true, false, false, -1}}, false, 0, 0, true, 0,
     44},
    {"without a press the pointer only moves", {PhoneCanvasIdle(50, 60)}},
};

class PointerFrames : public ::testing::TestWithParam<PointerCase> {};

TEST_P(PointerFrames, EndInThisState) {
  const PointerCase& c = GetParam();
  PhoneCanvasPlay(c.frames);
  const PointerState& p = PhoneCanvas::Pointer();
  EXPECT_FLOAT_EQ(PhoneCanvas::PointerX(), c.frames.back().x);
  EXPECT_FLOAT_EQ(PhoneCanvas::PointerY(), c.frames.back().y);
  // Asking whether a click is pending does not use it up, so the position can still be read
  // afterwards.
  EXPECT_EQ(PhoneCanvas::ClickPending(), c.clicked);
  if (c.clicked) {
    EXPECT_FLOAT_EQ(p.clickX, c.clickX);
    EXPECT_FLOAT_EQ(p.clickY, c.clickY);
  }
  EXPECT_EQ(PhoneCanvas::IsDragging(), c.dragging);
  EXPECT_FLOAT_EQ(PhoneCanvas::ScrollX(), c.scrollX);
  EXPECT_FLOAT_EQ(PhoneCanvas::ScrollY(), c.scrollY);
}

INSTANTIATE_TEST_SUITE_P(Table, PointerFrames, ::testing::ValuesIn(kPointerCases), testsupport::RowName<PointerCase>);

TEST(PointerHits, OnlyTheFirstOfTwoOverlappingRectanglesTakesTheClick) {
  PhoneCanvasPlay({PhoneCanvasPress(50, 50), PhoneCanvasRelease(50, 50)});
  // The first hit takes the click away, so overlapping controls must be asked from the topmost
  // down. The larger rectangle also contains (50, 50) and would have matched.
  EXPECT_TRUE(PhoneCanvas::Clicked({40, 40, 20, 20}));
  EXPECT_FALSE(PhoneCanvas::Clicked({0, 0, 100, 100}));
  EXPECT_FALSE(PhoneCanvas::ClickPending());
}

TEST(PointerHits, AClickLandsWhereThePressBeganAndAtTellsWhere) {
  PhoneCanvasPlay({PhoneCanvasPress(10, 20), PhoneCanvasRelease(60, 90)});
  EXPECT_FALSE(PhoneCanvas::ClickedIn(55, 85, 10, 10));  // where it was let go
  float x = 0, y = 0;
  // The click at (10, 20) lies exactly on this rectangle's right and bottom edges. The miss leaves
  // the click pending, so the next rectangle can still take it.
  EXPECT_FALSE(PhoneCanvas::ClickedAt({0, 0, 10, 20}, x, y));  // right and bottom edges are outside
  EXPECT_TRUE(PhoneCanvas::ClickedAt({5, 15, 10, 10}, x, y));
  EXPECT_FLOAT_EQ(x, 10);
  EXPECT_FLOAT_EQ(y, 20);
}

TEST(PointerHits, APressShowsWhileHeldOnItsRectangleAndNotOnceItDrags) {
  const CanvasRect button{0, 0, 40, 40};
  // A move of two points each way stays under the drag threshold, so the press goes on showing.
  PhoneCanvasPlay({PhoneCanvasPress(10, 10), PhoneCanvasHold(12, 12)});
  EXPECT_TRUE(PhoneCanvas::IsPressed(button));
  PhoneCanvasPlay({PhoneCanvasPress(10, 10), PhoneCanvasHold(45, 10)});  // dragged off it
  EXPECT_FALSE(PhoneCanvas::IsPressed(button));
  // Four points are too few for a drag and the pointer now lies between 45 and 49, so only the
  // press having begun at 50, outside, can refuse it.
  PhoneCanvasPlay({PhoneCanvasPress(50, 10), PhoneCanvasHold(46, 10)});  // began beside it, held on it
  EXPECT_FALSE(PhoneCanvas::IsPressed({45, 0, 4, 40}));
}

TEST(PointerHits, WithTheBandOnAClickOutsideItHitsNothing) {
  PhoneCanvasPlay({PhoneCanvasPress(10, 350), PhoneCanvasRelease(10, 350)});
  // The band is set after the frames are played because playing them clears it. The hit tests read
  // the band at the moment they are asked, not the one in force when the press began.
  PhoneCanvas::SetClipBand(100, 300);
  EXPECT_FALSE(PhoneCanvas::Clicked({0, 0, 320, 480}));
  PhoneCanvasPlay({PhoneCanvasPress(10, 200), PhoneCanvasHold(10, 200)});
  PhoneCanvas::SetClipBand(100, 300);
  EXPECT_TRUE(PhoneCanvas::IsPressed({0, 0, 320, 480}));
  // Only the band has changed: the pointer at 200 is now above it, and the same press stops
  // showing.
  PhoneCanvas::SetClipBand(250, 300);
  EXPECT_FALSE(PhoneCanvas::IsPressed({0, 0, 320, 480}));
  // The band is shared canvas state, so it is taken off again for whatever runs next in this
  // process.
  PhoneCanvas::ClearClip();
}

TEST(PointerHits, BlockedInputHidesEverythingUntilTheNextUpdate) {
  PhoneCanvasPlay({PhoneCanvasPress(10, 100), PhoneCanvasHold(10, 80), PhoneCanvasRelease(10, 80)});
  PhoneCanvasPlay({PhoneCanvasPress(10, 20), PhoneCanvasRelease(10, 20)});
  PhoneCanvas::BlockInput();
  EXPECT_FALSE(PhoneCanvas::ClickPending());
  EXPECT_FALSE(PhoneCanvas::Clicked({0, 0, 320, 480}));
  EXPECT_FALSE(PhoneCanvas::IsPressed({0, 0, 320, 480}));
  PhoneCanvasPlay({PhoneCanvasPress(10, 100), PhoneCanvasHold(10, 80)});
  // Blocking hides the drag but does not end it. The next frame, still held and moved on to the
  // point (10, 70), is a drag again without a new press.
  PhoneCanvas::BlockInput();
  EXPECT_FALSE(PhoneCanvas::IsDragging());
  EXPECT_EQ(PhoneCanvas::ScrollY(), 0.0f);
  PhoneCanvas::UpdatePointer(100 + 20, 50 + 140, true, false, false, 0);
  EXPECT_TRUE(PhoneCanvas::IsDragging());
}

TEST(PointerHits, AfterAResetNothingIsHitAndNothingScrolls) {
  PhoneCanvasPlay({PhoneCanvasPress(10, 100), PhoneCanvasHold(10, 80)});
  PhoneCanvas::ResetPointer();
  // The rectangle is large enough to contain the place where a reset parks the pointer, so the
  // miss comes from there being no press and not from the position.
  EXPECT_FALSE(PhoneCanvas::IsPressed({-20000, -20000, 40000, 40000}));
  EXPECT_FALSE(PhoneCanvas::Clicked({-20000, -20000, 40000, 40000}));
  EXPECT_FALSE(PhoneCanvas::IsDragging());
  EXPECT_EQ(PhoneCanvas::ScrollY(), 0.0f);
  // The parked position is kept in points. Mapped from pixels with the transform still set, -10000
  // would read as -5050.
  EXPECT_EQ(PhoneCanvas::PointerX(), -10000.0f);
}

}  // namespace
