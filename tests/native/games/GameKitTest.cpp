// The games' kit: the playfield's fit and mapping, the input pairs, rectangles, sprites and
// their corners turned, the text style, the room a line of text has, the help box, the
// texture dictionaries loaded once a run, the random numbers and the deadlines; and the game
// table. Drawing is asserted on the simulated game's display list, in the harness's fit of
// the 320 by 480 phone screen.
//
// Index
//   [SECTION] The playfield
//   [SECTION] Input
//   [SECTION] Rectangles and sprites
//   [SECTION] Text
//   [SECTION] Texture dictionaries
//   [SECTION] Random numbers and deadlines
//   [SECTION] The game table
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "games/Game.h"
#include "games/TestGame.h"
#include "host/InputCapture.h"
#include "phone/apps/GamesApp.h"
#include "phone/kit/PhoneSprites.h"
#include "phone/kit/SpriteSlots.h"
#include "tests/native/ProcessState.h"
#include "tests/native/games/GameHarness.h"

namespace {

using testsupport::GameHarness;

// Positions may differ by a thousandth. The scale is held to a tighter 1e-6, since an error in it
// is multiplied by up to 672 at the playfield's far edge.
constexpr float kNear = 1e-3f;

// [SECTION] The playfield

struct FitCase {
  const char* name;
  // The screen rectangle handed to the fit, in pixels: left, top, width and height.
  float x, y, w, h;
  // What must come out: pixels per playfield unit, and the pixel where the playfield's (0, 0)
  // lands, the rectangle's own offset included.
  float scale, originX, originY;
};

// In these rows the scale is h / 672 and the width left over is split in two. For 448 by 600 the
// scale is 600 / 672 = 0.8928571, the playfield is 400 pixels wide, and the origin is (448 - 400)
// / 2 = 24. For the wide rectangle the scale is 1 and the origin is 10 + (1000 - 448) / 2 = 286.
const FitCase kFits[] = {
    {"the phone screen is filled exactly", 0, 0, 320, 480, 0.7142857f, 0, 0},
    {"448 by 600 centres 400 pixels of width", 0, 0, 448, 600, 0.8928571f, 24, 0},
    {"a wide rectangle centres it across", 10, 20, 1000, 672, 1.0f, 286, 20},
    {"a phone screen moved and doubled", 100, 50, 640, 960, 1.4285714f, 100, 50},
};

class Fit : public ::testing::TestWithParam<FitCase> {};

// The fit is shared state: FitPlayfield sets it, and CurrentPlayfield, ToScreenX and ToScreenY
// answer from it. A row therefore sets its own fit before it reads anything.
TEST_P(Fit, CentresThePlayfieldWithOneScaleAndMapsItsCorners) {
  const FitCase c = GetParam();
  games::FitPlayfield(c.x, c.y, c.w, c.h);
  EXPECT_NEAR(games::CurrentPlayfield().scale, c.scale, 1e-6);
  EXPECT_NEAR(games::ToScreenX(0), c.originX, kNear);
  EXPECT_NEAR(games::ToScreenY(0), c.originY, kNear);
  // The far corner uses one scale for both axes, so a playfield stretched to fill its rectangle
  // fails here: the wide row must end at 286 + 448 = 734 across, not at 1010.
  EXPECT_NEAR(games::ToScreenX(448), c.originX + 448 * c.scale, kNear);
  EXPECT_NEAR(games::ToScreenY(672), c.originY + 672 * c.scale, kNear);
}

INSTANTIATE_TEST_SUITE_P(Table, Fit, ::testing::ValuesIn(kFits), testsupport::RowName<FitCase>);

// [SECTION] Input

struct PairCase {
  const char* name;
  // A pointer to the member the row is about, so one test body can set and read whichever field
  // the row names.
  bool games::GameInput::*field;
  int first, second;  // virtual keys; 0: none
};

const PairCase kPairs[] = {
    {"left is the arrow or A", &games::GameInput::left, 0x25, 'A'},
    {"right is the arrow or D", &games::GameInput::right, 0x27, 'D'},
    {"up is the arrow or W", &games::GameInput::up, 0x26, 'W'},
    {"down is the arrow or S", &games::GameInput::down, 0x28, 'S'},
    {"fire is Space or Enter", &games::GameInput::fire, 0x20, 0x0D},
    {"click is Ctrl without the mouse", &games::GameInput::click, 0x11, 0},
    {"back is Backspace", &games::GameInput::back, 0x08, 0},
    {"shift is Shift", &games::GameInput::shift, 0x10, 0},
    {"q is Q", &games::GameInput::q, 'Q', 0},
    {"e is E", &games::GameInput::e, 'E', 0},
};

class Pair : public ::testing::TestWithParam<PairCase> {};

// In the test process: the games' kit and the sprite slots' game folder have resets of their
// own.
TEST_P(Pair, EitherKeySetsItsFieldAloneWhileTheGameIsInFront) {
  const PairCase c = GetParam();
  OSTRELLE_IN_RESET_PROCESS([c] {
    testsupport::CheckedGame g;
    ASSERT_TRUE(InputCapture::Install());
    // Each read starts from a zeroed input, so a field seen true was set by that read and not left
    // over from an earlier one.
    const auto read = [] {
      games::GameInput input{};
      return games::ReadInput(input);
    };
    // The whole struct is compared as bytes with one that has just this field set. A key that also
    // sets some other field fails, without the test having to list the fields.
    const auto onlyField = [&c](const games::GameInput& input) {
      games::GameInput wanted{};
      wanted.*c.field = true;
      return std::memcmp(&input, &wanted, sizeof wanted) == 0;
    };
    // The two keys are pressed one after the other, not together, so either must be enough by
    // itself. A 0 in the second place means the row has one key.
    for (const int key : {c.first, c.second}) {
      if (!key) continue;
      g.game.Input().SetKey(key, true);
      EXPECT_TRUE(onlyField(read())) << "key " << key;
      // The key is still down here: the field must go false because the game's window is not in
      // front, not because the key came up.
      g.game.Input().SetOtherWindowInFront(true);
      EXPECT_FALSE(read().*c.field) << "another window in front";
      // The window comes back to the front before the key is released, so the second key starts
      // from the same state as the first.
      g.game.Input().SetOtherWindowInFront(false);
      g.game.Input().SetKey(key, false);
    }
    // With both keys up the field is false again: a press is not remembered from one read to the
    // next.
    EXPECT_FALSE(read().*c.field);
  });
}

INSTANTIATE_TEST_SUITE_P(Table, Pair, ::testing::ValuesIn(kPairs), testsupport::RowName<PairCase>);

// [SECTION] Rectangles and sprites

TEST(GameKit, RectanglesAreMappedFromTheirCentreOrCorners) {
  OSTRELLE_IN_RESET_PROCESS([] {
    GameHarness h;
    h.game.Draw().BeginFrame();
    // Given by its centre and size: 448 by 672 about (224, 336) is the whole playfield, so its far
    // corner must land on the phone screen's, 320 by 480.
    games::FillRectCentred(224, 336, 448, 672, 0xFF102030);
    // Given by two corners, with no colour: the shade brings its own, 0xB4000000. At the scale 320
    // / 448 the left edge 14 becomes 10 pixels and the bottom edge 56 becomes 40.
    games::ShadeRect(14, 28, 42, 56);
    const sim::DisplayList list = h.game.Draw().List();
    ASSERT_EQ(list.items.size(), 2u);
    EXPECT_NEAR(list.items[0].x[1], 320, kNear);
    EXPECT_NEAR(list.items[0].y[1], 480, kNear);
    EXPECT_EQ(list.items[0].colour, 0xFF102030u);
    EXPECT_NEAR(list.items[1].x[0], 10, kNear);
    EXPECT_NEAR(list.items[1].y[1], 40, kNear);
    EXPECT_EQ(list.items[1].colour, 0xB4000000u);
  });
}

// A 40 by 20 sprite at (200, 300), its corners in the order the game's routine takes them:
// the texture's bottom-left, bottom-right, top-left and top-right.
struct CornerCase {
  const char* name;
  // In degrees, clockwise on the screen for positive values.
  float angle;
  // The four corners in playfield units, so the rows don't depend on the screen's scale.
  float x[4], y[4];
};

// With y growing downwards, 90 degrees takes an offset (dx, dy) from the centre to (-dy, dx). The
// bottom-left corner is at (-20, +10), which becomes (-10, -20), that is (190, 280). The 40 by 20
// sprite then covers 20 units across and 40 down.
const CornerCase kCorners[] = {
    {"upright", 0, {180, 220, 180, 220}, {310, 310, 290, 290}},
    {"90 degrees: its top edge on the right", 90, {190, 190, 210, 210}, {280, 320, 280, 320}},
    {"180 degrees: upside down", 180, {220, 180, 220, 180}, {290, 290, 310, 310}},
    {"-90 degrees: its top edge on the left", -90, {210, 210, 190, 190}, {320, 280, 320, 280}},
};

class Corners : public ::testing::TestWithParam<CornerCase> {};

TEST_P(Corners, LieWhereTheTurnPutsThem) {
  const CornerCase c = GetParam();
  OSTRELLE_IN_RESET_PROCESS([c] {
    GameHarness h;
    const HostAddr ship = games::FindTexture(games::LoadGameTextures(games::kTestDictionary), games::kTestShip);
    // Stop here if the texture is missing: a null texture draws nothing, and the count below would
    // then fail for a misleading reason.
    ASSERT_NE(ship, 0u);
    h.game.Draw().BeginFrame();
    // The upright row goes through DrawSprite and the others through DrawSpriteRotated, so the
    // table also holds the two routines to the same corner order.
    if (c.angle == 0) games::DrawSprite(ship, 200, 300, 40, 20, 0xFF808080);
    else games::DrawSpriteRotated(ship, 200, 300, 40, 20, c.angle, 0xFF808080);
    // Both routines are called with a null texture in the same frame. Were either to draw, the
    // list would hold more than the one quad counted below.
    games::DrawSprite(0, 200, 300, 40, 20, 0xFFFFFFFF);
    games::DrawSpriteRotated(0, 200, 300, 40, 20, 45, 0xFFFFFFFF);
    const sim::DisplayList list = h.game.Draw().List();
    ASSERT_EQ(list.items.size(), 1u) << "a null texture draws nothing";
    const sim::DrawItem& quad = list.items[0];
    EXPECT_EQ(quad.op, sim::DrawOp::Quad);
    EXPECT_EQ(quad.colour, 0xFF808080u);
    for (int i = 0; i < 4; ++i) {
      // The drawn pixels are mapped back to playfield units before they are compared with the row.
      EXPECT_NEAR(testsupport::PlayfieldX(quad.x[i]), c.x[i], kNear) << "corner " << i;
      EXPECT_NEAR(testsupport::PlayfieldY(quad.y[i]), c.y[i], kNear) << "corner " << i;
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Table, Corners, ::testing::ValuesIn(kCorners), testsupport::RowName<CornerCase>);

// [SECTION] Text

struct StyleCase {
  const char* name;
  games::GameTextStyle style;
  float scale;  // of the playfield
  // The size is in pixels, with the playfield's scale applied; the width factor is a ratio that
  // the scale leaves alone.
  float size, widthFactor;
  bool shadow;
  uint16_t edge;
};

// First row: 9 * 3 * 0.5 = 13.5 pixels, and a width of 1 to a height of 3 gives 2 * 1 / 3 =
// 0.6666667. A height of 0 cannot be divided by, so 0.5 stands in. In the last row 0x10003 keeps
// its low 16 bits, 3, which still counts as an edge and puts the shadow out.
const StyleCase kStyles[] = {
    {"size is nine times the height at the scale", {.width = 1, .height = 3}, 0.5f, 13.5f, 0.6666667f, false, 0},
    {"no height gives the font's half width", {.width = 1, .height = 0}, 1, 0, 0.5f, false, 0},
    {"a shadow without an edge", {.height = 2, .shadow = true}, 1, 18, 0.5f, true, 0},
    {"an edge puts the shadow out", {.height = 2, .edge = 1, .shadow = true}, 1, 18, 0.5f, false, 1},
    {"an edge is cut to 16 bits", {.height = 2, .edge = 0x10003}, 1, 18, 0.5f, false, 3},
};

class Style : public ::testing::TestWithParam<StyleCase> {};

TEST_P(Style, BecomesThePhonesStyleInPixels) {
  const StyleCase c = GetParam();
  // A rectangle in the playfield's own proportions makes the fit's scale exactly the row's, with
  // no margin to account for.
  games::FitPlayfield(0, 0, 448 * c.scale, 672 * c.scale);
  const TextStyle made = games::MakeTextStyle(c.style);
  EXPECT_NEAR(made.size, c.size, 1e-4);
  EXPECT_NEAR(made.widthFactor, c.widthFactor, 1e-6);
  EXPECT_EQ(made.shadow, c.shadow);
  EXPECT_EQ(made.edge, c.edge);
  // The drop colour is the same in every row, whether or not the shadow is on; colour and
  // alignment pass through unchanged.
  EXPECT_EQ(made.dropColour, 0xB4000000u);
  EXPECT_EQ(made.colour, c.style.colour);
  EXPECT_EQ(made.align, c.style.align);
}

INSTANTIATE_TEST_SUITE_P(Table, Style, ::testing::ValuesIn(kStyles), testsupport::RowName<StyleCase>);

// A line far wider than the playfield at its size.
constexpr const char* kLongLine =
    "A LINE OF TEXT THAT IS FAR TOO WIDE FOR THE PLAYFIELD AT ITS OWN SIZE, WHICH THE KIT SHRINKS TO FIT";

struct RoomCase {
  const char* name;
  float x;
  // 0 centres the line on x, 1 starts it at x, and 2 ends it at x.
  uint8_t align;
  const char* text;
  float room;  // playfield units the line is shrunk to; 0: printed at its size
};

// The room stops 8 units short of either edge, at 8 and 440. Centred text gets twice the nearer
// distance: at 100 that is 2 * (100 - 8) = 184. From 40 it is 440 - 40 = 400, and ending at 300 it
// is 300 - 8 = 292. Where the room comes to 0 the line keeps its size instead of shrinking to
// nothing.
const RoomCase kRooms[] = {
    {"centred at 224: 432 units", 224, 0, kLongLine, 432},
    {"centred at 100: twice 92 units", 100, 0, kLongLine, 184},
    {"from 40 to the right: 400 units", 40, 1, kLongLine, 400},
    {"ending at 300: 292 units", 300, 2, kLongLine, 292},
    {"centred at 8: never shrunk", 8, 0, kLongLine, 0},
    {"from 440: never shrunk", 440, 1, kLongLine, 0},
    {"a text that fits keeps its size", 224, 0, "HI-SCORE", 0},
};

class Room : public ::testing::TestWithParam<RoomCase> {};

TEST_P(Room, AWiderLineIsShrunkToFitExactly) {
  const RoomCase c = GetParam();
  OSTRELLE_IN_RESET_PROCESS([c] {
    GameHarness h;
    const games::GameTextStyle style{.font = 1, .width = 1.0f, .height = 3.0f, .align = c.align};
    const float scale = games::CurrentPlayfield().scale;
    h.game.Draw().BeginFrame();
    games::DrawText(c.x, 50, c.text, style);
    // Text is flushed before the list is read; rectangles and sprites need no such step.
    PhoneDraw::FlushText();
    const sim::DisplayList list = h.game.Draw().List();
    // One item: a line that is too wide is shrunk, not broken into several.
    ASSERT_EQ(list.items.size(), 1u);
    const sim::DrawItem& text = list.items[0];
    // The item's position is the anchor given to DrawText, whatever the alignment, and shrinking
    // does not move it.
    EXPECT_NEAR(text.x[0], games::ToScreenX(c.x), kNear);
    EXPECT_NEAR(text.y[0], games::ToScreenY(50), kNear);
    const float drawnWidth = sim::SimDraw::StringWidth(text.font, list.Text(text));
    if (c.room > 0) {
      EXPECT_NEAR(drawnWidth, c.room * scale, 0.01f);
      EXPECT_NEAR(text.font.scaleX / text.font.scaleY, 2.0f / 3.0f, 1e-4) << "its proportions kept";
    } else {
      // A height of 3 is 27 units, and a vertical font scale of 1 stands for 18 pixels: 27 *
      // 0.7142857 / 18 is about 1.0714.
      EXPECT_NEAR(text.font.scaleY, 27 * scale / 18, 1e-5) << "printed at its own size";
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Table, Room, ::testing::ValuesIn(kRooms), testsupport::RowName<RoomCase>);

struct HelpCase {
  const char* name;
  const char* text;
  // Pieces between the ~n~ separators, empty ones included. This sets the height of the shade, so
  // it can be larger than the number of lines printed.
  int pieces;
  std::vector<std::string> printed;  // the pieces that print, in order (an empty one does not)
};

const HelpCase kHelps[] = {
    {"one line", "Space Select", 1, {"Space Select"}},
    {"three lines", "Up Down Navigate~n~Space Select~n~Backspace Back", 3,
     {"Up Down Navigate", "Space Select", "Backspace Back"}},
    {"a separator at the end leaves an empty last line", "Backspace Back~n~", 2, {"Backspace Back"}},
    {"an empty text is one empty line", "", 1, {}},
};

class Help : public ::testing::TestWithParam<HelpCase> {};

TEST_P(Help, ShadesOneLineAPieceAndPrintsThemSeventeenUnitsApart) {
  const HelpCase c = GetParam();
  OSTRELLE_IN_RESET_PROCESS([c] {
    GameHarness h;
    const float scale = games::CurrentPlayfield().scale;
    h.game.Draw().BeginFrame();
    games::DrawTextLines(c.text);
    PhoneDraw::FlushText();
    const sim::DisplayList list = h.game.Draw().List();
    // The shade comes first in the list, so that the text lies over it; after it comes one item
    // for each piece that prints.
    ASSERT_EQ(list.items.size(), 1 + c.printed.size());
    const sim::DrawItem& shade = list.items[0];
    EXPECT_EQ(shade.colour, 0xB4000000u);
    EXPECT_NEAR(shade.x[0], games::ToScreenX(33.8609f), kNear);
    EXPECT_NEAR(shade.x[1], games::ToScreenX(230), kNear);
    EXPECT_NEAR(shade.y[0], games::ToScreenY(18.1114f), kNear);
    // The bottom is 26.1114 plus 17 for each piece: 43.1114 for one, 77.1114 for three. An empty
    // last piece still takes its 17 units.
    EXPECT_NEAR(shade.y[1], games::ToScreenY(26.1114f + 17.0f * static_cast<float>(c.pieces)), kNear);
    // The index among the printed lines also serves as the line's place in the box. That holds
    // because the table's empty pieces come last; a row with an empty piece in the middle would
    // need its own positions.
    for (size_t i = 0; i < c.printed.size(); ++i) {
      const sim::DrawItem& line = list.items[1 + i];
      EXPECT_EQ(list.Text(line), c.printed[i]);
      EXPECT_NEAR(line.x[0], games::ToScreenX(38.1753f), kNear);
      EXPECT_NEAR(line.y[0], games::ToScreenY(20.4681f + 17.0f * static_cast<float>(i)), kNear);
      EXPECT_NEAR(line.font.scaleY * 18, 17.0001f * scale, 1e-3) << "17 units high";
      EXPECT_NEAR(line.font.scaleX / line.font.scaleY, 0.530891f, 1e-5);
      EXPECT_EQ(line.font.colour, 0xFFE1E1E1u);
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Table, Help, ::testing::ValuesIn(kHelps), testsupport::RowName<HelpCase>);

// The same layout as the table above, but checked against numbers written out in playfield units
// rather than computed by the row's formula.
TEST(GameKit, ThreeHelpLinesShadeDownTo77AndPrintAt20_37And54) {
  OSTRELLE_IN_RESET_PROCESS([] {
    GameHarness h;
    h.game.Draw().BeginFrame();
    games::DrawTextLines("a~n~b~n~c");
    PhoneDraw::FlushText();
    const sim::DisplayList list = h.game.Draw().List();
    ASSERT_EQ(list.items.size(), 4u);
    EXPECT_NEAR(testsupport::PlayfieldY(list.items[0].y[1]), 77.1114f, kNear);
    const float lines[] = {20.4681f, 37.4681f, 54.4681f};
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(testsupport::PlayfieldY(list.items[1 + i].y[0]), lines[i], kNear);
  });
}

// [SECTION] Texture dictionaries

TEST(GameKit, ADictionaryLoadsOnceFromTheGamesModelsFolder) {
  OSTRELLE_IN_RESET_PROCESS([] {
    GameHarness h;
    const int32_t slot = games::LoadGameTextures(games::kTestDictionary);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(games::LoadGameTextures(games::kTestDictionary), slot);
    // Asking for the slot by its full name finds the one already loaded, although the path
    // differs: the name decides, and the games' dictionaries carry this prefix.
    EXPECT_EQ(SpriteSlots::Load("ostrelle_phone_arcade_test", "elsewhere.txd"), slot) << "the slot's name";
    // One line in the log after three loads shows that the file was read once; it also fixes the
    // folder and extension built from the dictionary's name.
    EXPECT_EQ(h.Lines(), (std::vector<std::string>{"sprite: loaded " + h.dir.Path() + "models\\txd\\arcade_test.txd into slot " +
                                                   std::to_string(slot)}));
    EXPECT_NE(games::FindTexture(slot, games::kTestShip), 0u);
    EXPECT_NE(games::FindTexture(slot, games::kTestCoin), 0u);
    EXPECT_EQ(games::FindTexture(slot, "sky"), 0u) << "a name the dictionary lacks";
    // -1 is what a failed load returns, so a game may pass it on: the lookup gives 0, and a sprite
    // with texture 0 draws nothing.
    EXPECT_EQ(games::FindTexture(-1, games::kTestShip), 0u);
    EXPECT_EQ(games::FindTexture(slot + 1, games::kTestShip), 0u) << "an empty slot";
  });
}

TEST(GameKit, AFailedLoadIsKeptAndNotTriedAgain) {
  OSTRELLE_IN_RESET_PROCESS([] {
    GameHarness h;
    EXPECT_EQ(games::LoadGameTextures("no_such_game"), -1);
    // A good dictionary now lies at the path that failed, so a second try would succeed. The -1
    // below shows that the failure itself was remembered.
    std::filesystem::copy_file(h.dir / "models/txd/arcade_test.txd", h.dir / "models/txd/no_such_game.txd");
    EXPECT_EQ(games::LoadGameTextures("no_such_game"), -1);
    EXPECT_EQ(h.Lines(), (std::vector<std::string>{"sprite: " + h.dir.Path() + "models\\txd\\no_such_game.txd is not there"}));
  });
}

// [SECTION] Random numbers and deadlines

struct RangeCase {
  const char* name;
  // lo is included and hi is not: a die is 1 to 7.
  int32_t lo, hi;
  bool draws;
};

// A range of one value still takes a draw, though the answer is known. From INT_MIN to INT_MAX the
// width is 4294967295, which does not fit a signed 32-bit integer.
const RangeCase kRanges[] = {
    {"a single value", 0, 1, true},
    {"a die", 1, 7, true},
    {"across zero", -5, 5, true},
    {"the whole 32 bits but the top", INT_MIN, INT_MAX, true},
    {"lo equal to hi gives lo without a draw", 3, 3, false},
    {"lo above hi gives lo without a draw", 5, 2, false},
};

class Range : public ::testing::TestWithParam<RangeCase> {};

TEST_P(Range, EveryValueOfTheRangeComesAndNoOther) {
  const RangeCase c = GetParam();
  games::Random random(1234);
  // A copy of the generator's state, to tell afterwards whether a draw was taken.
  const games::Random untouched = random;
  std::set<int32_t> seen;
  for (int i = 0; i < 2000; ++i) {
    const int32_t n = games::RandomInt(random, c.lo, c.hi);
    if (!c.draws) {
      EXPECT_EQ(n, c.lo);
      continue;
    }
    EXPECT_GE(n, c.lo);
    EXPECT_LT(n, c.hi);
    seen.insert(n);
  }
  EXPECT_EQ(random == untouched, !c.draws);
  // The difference is widened first, as INT_MAX - INT_MIN would overflow. Only narrow ranges can
  // show all their values in 2000 draws, and for those the 32-bit subtraction below is in range.
  if (c.draws && static_cast<int64_t>(c.hi) - c.lo <= 20) {
    EXPECT_EQ(seen.size(), static_cast<size_t>(c.hi - c.lo)) << "every value comes";
  }
}

INSTANTIATE_TEST_SUITE_P(Table, Range, ::testing::ValuesIn(kRanges), testsupport::RowName<RangeCase>);

TEST(GameKit, ASeedGivesTheSameNumbersInEveryBuild) {
  // The standard generator's default seed: its first draws are fixed by the standard, and
  // our integers and units are fixed algorithms over them.
  games::Random random;
  std::vector<int32_t> dice;
  for (int i = 0; i < 6; ++i) dice.push_back(games::RandomInt(random, 0, 10));
  // The first draw is 3499211612, whose remainder by 10 is the first 2 here.
  EXPECT_EQ(dice, (std::vector<int32_t>{2, 2, 4, 5, 4, 1}));
  // A second generator at the same seed, so that the unit is made from the first draw and not the
  // seventh: 3499211612 / 2^32 is about 0.8147.
  games::Random units;
  EXPECT_NEAR(games::RandomUnit(units), 3499211612.0 / 4294967296.0, 1e-7);
  for (int i = 0; i < 2000; ++i) {
    const float u = games::RandomUnit(units);
    EXPECT_GE(u, 0.0f);
    EXPECT_LT(u, 1.0f);
  }
}

struct DeadlineCase {
  const char* name;
  uint32_t now, deadline;
  // Reached is true at the deadline itself; passed is true only after it.
  bool reached, passed;
};

// At 0x10 a deadline of 0xFFFFFF00 lies 0x110 = 272 ticks back, since the subtraction wraps.
// Swapped, the difference is -272 and the deadline is still to come. A plain comparison of the two
// numbers would get both rows wrong.
const DeadlineCase kDeadlines[] = {
    {"before", 99, 100, false, false},
    {"at", 100, 100, true, false},
    {"after", 101, 100, true, true},
    {"set before the clock wraps, come after", 0x10, 0xFFFFFF00u, true, true},
    {"far behind across the wrap", 0xFFFFFF00u, 0x10, false, false},
};

class Deadline : public ::testing::TestWithParam<DeadlineCase> {};

TEST_P(Deadline, ComparesByTheSignedDifference) {
  const DeadlineCase c = GetParam();
  EXPECT_EQ(games::Reached(c.now, c.deadline), c.reached);
  EXPECT_EQ(games::Passed(c.now, c.deadline), c.passed);
}

INSTANTIATE_TEST_SUITE_P(Table, Deadline, ::testing::ValuesIn(kDeadlines), testsupport::RowName<DeadlineCase>);

// [SECTION] The game table

TEST(GameTable, FourGamesInTheGamesScreensOrderWithIconsOfThePhonesSet) {
  const char* const titles[] = {"Zarozir", "Red'e Dad Ivude De Rirori", "Vevi Zavovoz Edad Averad", "Va Vi Viviz Ivarov"};
  const char* const names[] = {"Zarozir", "Bumble", "Uranus", "Space Monkey"};
  const char* const icons[] = {"game_duality", "game_bumble", "game_uranus", "game_spacemonkey"};
  // The three arrays run parallel to the table, and the loop goes to the table's size: a row added
  // there needs an entry in each array.
  for (size_t i = 0; i < games::GameTable.size(); ++i) {
    const games::GameEntry& row = games::GameTable[i];
    EXPECT_STREQ(row.title, titles[i]);
    EXPECT_STREQ(row.shortName, names[i]);
    EXPECT_STREQ(row.icon, icons[i]);
    EXPECT_NE(row.factory, nullptr);
    // The icon is looked up by name among the phone's sprites, so a name in the table that matches
    // no sprite shows up here.
    EXPECT_TRUE(std::any_of(std::begin(PhoneSprites::kSprites), std::end(PhoneSprites::kSprites),
                            [&](const PhoneSprites::Sprite& s) { return s.name == row.icon; }))
        << row.icon;
  }
}

TEST(GameTable, AGameNotOnThePhoneYetStartsNothing) {
  OSTRELLE_IN_RESET_PROCESS([] {
    GameHarness h;
    ASSERT_TRUE(GamesApp::Launch(games::kTestGameEntry));
    games::Game* running = g_phone.overlay;
    // A mark that a new launch would disturb: finding 5 afterwards shows that the refused launch
    // left the running game's clock alone.
    g_phone.overlayLastTick = 5;
    // A row whose game has not joined the phone: its factory is null (every row of the
    // table may have its game by now).
    const games::GameEntry notYet{"Not Yet", "Not Yet", "app_games", nullptr};
    EXPECT_FALSE(GamesApp::Launch(notYet));
    EXPECT_EQ(g_phone.overlay, running) << "the running game goes on";
    EXPECT_EQ(g_phone.overlayLastTick, 5u);
    EXPECT_EQ(games::TestGame::Counts().destroyed, 0);
    const std::vector<std::string> lines = h.Lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "phone: playing Test Game");
    EXPECT_EQ(lines.back(), "phone: Not Yet cannot be played on this phone yet");
  });
}

}  // namespace
