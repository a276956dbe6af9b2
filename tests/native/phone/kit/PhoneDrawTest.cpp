// The draw kit against the simulated game: gradients in bands, the scissor stack on the
// game's device, text queued with its font state and clipped where it is flushed, word wrap,
// ellipsis and the safe text, textured rectangles and quads, textures made from pixels, and
// the texture slots with their log lines. Widths come from the simulated font: with font 1 at
// size 18 and the width factor 0.5, "a" is 9.5 pixels wide, "b" 10 and a blank 5.
//
// Index
//   [SECTION] Rectangles and textures
//   [SECTION] The scissor stack
//   [SECTION] Text
//   [SECTION] Long texts
//   [SECTION] The count of work
//   [SECTION] Textures from pixels
//   [SECTION] Texture slots
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "host/Draw2D.h"
#include "phone/kit/PhoneDraw.h"
#include "phone/kit/SpriteSlots.h"
#include "tests/native/GameFixtures.h"
#include "tests/native/ProcessState.h"
#include "tests/native/phone/shell/PhoneSession.h"

using testsupport::CheckedGame;
using testsupport::TempDir;

namespace {

TextStyle Plain() {
  TextStyle style;
  style.font = 1;
  style.size = 18.0f;
  style.widthFactor = 0.5f;
  return style;
}

std::vector<sim::DrawItem> Items(sim::SimGame& game) { return game.Draw().List().items; }

// A game for what the kit asks of it without the executable check (the check and the log
// are the process's once made: tests that need them run in a fresh process of their own).
struct KitGame {
  TempDir dir;
  sim::SimGame game{testsupport::InFolder(dir)};
};

// [SECTION] Rectangles and textures

struct Gradient {
  const char* name;
  float y1, y2;
  uint32_t top, bottom;
  size_t bands;
  uint32_t first, last;  // the colours of the first and the last band
};

const Gradient kGradients[] = {
    {"equal colours are one rectangle", 0, 100, 0xFF102030, 0xFF102030, 1, 0xFF102030, 0xFF102030},
    {"one pixel high is one band", 0, 1, 0xFF000000, 0xFFFFFFFF, 1, 0xFF808080, 0xFF808080},
    {"ten pixels high is five bands coloured at their middles", 0, 10, 0xFF000000, 0xFFFFFFFF, 5, 0xFF1A1A1A,
     0xFFE6E6E6},
    {"four hundred pixels high is 96 bands", 0, 400, 0xFF000000, 0xFFFFFFFF, 96, 0xFF010101, 0xFFFEFEFE},
    {"alpha is a channel like the others", 0, 2, 0x00FF0000, 0xFFFF0000, 1, 0x80FF0000, 0x80FF0000},
    {"upside down is one band", 10, 0, 0xFF000000, 0xFFFFFFFF, 1, 0xFF808080, 0xFF808080},
};

class GradientBands : public ::testing::TestWithParam<Gradient> {};

TEST_P(GradientBands, TileTheRectangleInTheirColours) {
  const Gradient& c = GetParam();
  KitGame g;
  PhoneDraw::GradientRect(5, c.y1, 25, c.y2, c.top, c.bottom);
  const std::vector<sim::DrawItem> items = Items(g.game);
  ASSERT_EQ(items.size(), c.bands);
  EXPECT_EQ(items.front().colour, c.first);
  EXPECT_EQ(items.back().colour, c.last);
  EXPECT_FLOAT_EQ(items.front().y[0], c.y1);
  EXPECT_FLOAT_EQ(items.back().y[1], c.y2);
  for (size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i].op, sim::DrawOp::Rect);
    EXPECT_EQ(items[i].x[0], 5.0f);
    EXPECT_EQ(items[i].x[1], 25.0f);
    if (i + 1 < items.size()) {
      EXPECT_FLOAT_EQ(items[i].y[1], items[i + 1].y[0]) << "band " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Table, GradientBands, ::testing::ValuesIn(kGradients), testsupport::RowName<Gradient>);

// A 2 x 2 texture of the kit's own, for the textured draws.
HostAddr SmallTexture() {
  const uint32_t pixels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  return PhoneDraw::TextureFromPixels(2, 2, pixels, 2);
}

TEST(TexturedDraws, ARectangleIsTheSpriteOverItAndAQuadKeepsItsCornersInOrder) {
  KitGame g;
  const HostAddr texture = SmallTexture();
  ASSERT_NE(texture, 0u);
  PhoneDraw::TexturedRect(texture, 10, 20, 50, 80, 0x80FFFFFF);
  PhoneDraw::TexturedQuad(texture, 1, 2, 3, 4, 5, 6, 7, 8, 0xFF102030);
  const std::vector<sim::DrawItem> items = Items(g.game);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].op, sim::DrawOp::Sprite);
  EXPECT_EQ(items[0].texture, texture);
  EXPECT_EQ((std::vector<float>{items[0].x[0], items[0].y[0], items[0].x[1], items[0].y[1]}),
            (std::vector<float>{10, 20, 50, 80}));
  EXPECT_EQ(items[0].colour, 0x80FFFFFFu);
  EXPECT_EQ(items[1].op, sim::DrawOp::Quad);
  EXPECT_EQ((std::vector<float>{items[1].x[0], items[1].y[0], items[1].x[1], items[1].y[1], items[1].x[2],
                                items[1].y[2], items[1].x[3], items[1].y[3]}),
            (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(items[1].colour, 0xFF102030u);
  EXPECT_TRUE(g.game.Faults().empty());
}

TEST(TexturedDraws, NothingForANullTextureOrAnEmptyRectangle) {
  KitGame g;
  const HostAddr texture = SmallTexture();
  PhoneDraw::TexturedRect(0, 10, 20, 50, 80, 0xFFFFFFFF);
  PhoneDraw::TexturedRect(texture, 50, 20, 50, 80, 0xFFFFFFFF);  // no width
  PhoneDraw::TexturedRect(texture, 10, 80, 50, 20, 0xFFFFFFFF);  // upside down
  PhoneDraw::TexturedQuad(0, 1, 2, 3, 4, 5, 6, 7, 8, 0xFFFFFFFF);
  EXPECT_TRUE(Items(g.game).empty());
}

// [SECTION] The scissor stack

render::Rect Scissor(sim::SimGame& game) { return game.Device().Render().State().scissor; }
bool ScissorOn(sim::SimGame& game) {
  return game.Device().Render().RenderStateValue(render::RenderState::ScissorTestEnable) != 0;
}
std::vector<int32_t> Sides(const render::Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

TEST(ClipStack, NestedClipsIntersectAndEachPopRestoresTheOneBefore) {
  OSTRELLE_IN_RESET_PROCESS([] {
    CheckedGame g;
    sim::SimGame& game = g.game;
    const render::Rect screen = Scissor(game);
    ASSERT_FALSE(ScissorOn(game));
    PhoneDraw::PushClip(10.7f, 20.2f, 300.9f, 200.5f);  // cut towards zero to whole pixels
    EXPECT_EQ(Sides(Scissor(game)), (std::vector<int32_t>{10, 20, 300, 200}));
    EXPECT_TRUE(ScissorOn(game));
    PhoneDraw::PushClip(100, 0, 400, 150);
    EXPECT_EQ(Sides(Scissor(game)), (std::vector<int32_t>{100, 20, 300, 150}));
    PhoneDraw::PushClip(500, 300, 600, 400);  // misses the clip in force: collapses
    EXPECT_EQ(Sides(Scissor(game)), (std::vector<int32_t>{500, 300, 500, 300}));
    EXPECT_EQ(PhoneDraw::ClipDepth(), 3u);
    PhoneDraw::PopClip();
    EXPECT_EQ(Sides(Scissor(game)), (std::vector<int32_t>{100, 20, 300, 150}));
    PhoneDraw::PopClip();
    EXPECT_EQ(Sides(Scissor(game)), (std::vector<int32_t>{10, 20, 300, 200}));
    EXPECT_TRUE(ScissorOn(game));
    PhoneDraw::PopClip();
    EXPECT_EQ(Sides(Scissor(game)), Sides(screen));
    EXPECT_FALSE(ScissorOn(game));
    // Once the stack is empty a pop asks nothing of the device.
    game.Device().Render().ClearCalls();
    PhoneDraw::PopClip();
    EXPECT_TRUE(game.Device().Render().Calls().empty());
    EXPECT_EQ(PhoneDraw::ClipDepth(), 0u);
  });
}

TEST(ClipStack, AScissorThatWasOffIsReplacedNotIntersectedAndComesBackOff) {
  OSTRELLE_IN_RESET_PROCESS([] {
    CheckedGame g;
    sim::SimGame& game = g.game;
    game.Device().Render().MutableState().scissor = {0, 0, 50, 50};
    PhoneDraw::PushClip(100, 100, 200, 200);
    EXPECT_EQ(Sides(Scissor(game)), (std::vector<int32_t>{100, 100, 200, 200}));
    PhoneDraw::PopClip();
    EXPECT_EQ(Sides(Scissor(game)), (std::vector<int32_t>{0, 0, 50, 50}));
    EXPECT_FALSE(ScissorOn(game));
  });
}

TEST(ClipStack, WithoutTheGamesDeviceNothingIsPushed) {
  OSTRELLE_IN_RESET_PROCESS([] {
    TempDir dir;
    sim::Options options = testsupport::InFolder(dir);
    options.device = false;
    sim::SimGame game(options);
    ASSERT_TRUE(Host::CheckExecutable());
    PhoneDraw::PushClip(0, 0, 10, 10);
    EXPECT_EQ(PhoneDraw::ClipDepth(), 0u);
    PhoneDraw::PopClip();
    EXPECT_TRUE(game.Faults().empty());
  });
}

TEST(ClipStack, TextIsCutByTheScissorInForceWhenItIsFlushedWithTheStyleItWasQueuedWith) {
  OSTRELLE_IN_RESET_PROCESS([] {
    CheckedGame g;
    TextStyle red = Plain();
    red.colour = 0xFFFF0000;
    TextStyle blue = Plain();
    blue.colour = 0xFF0000FF;
    // Popped before the flush: drawn with no scissor at all.
    PhoneDraw::PushClip(0, 0, 100, 100);
    PhoneDraw::PrintText(10, 10, "popped first", red);
    PhoneDraw::PopClip();
    PhoneDraw::FlushText();
    // Flushed inside the clip: cut by it. The font changes before the flush change nothing.
    PhoneDraw::PushClip(0, 0, 100, 100);
    PhoneDraw::PrintText(10, 30, "flushed inside", red);
    PhoneDraw::ApplyFontStyle(blue);
    PhoneDraw::FlushText();
    PhoneDraw::PopClip();
    const sim::DisplayList list = g.game.Draw().List();
    ASSERT_EQ(list.items.size(), 2u);
    EXPECT_EQ(list.Text(list.items[0]), "popped first");
    EXPECT_FALSE(list.items[0].scissorOn);
    EXPECT_EQ(list.Text(list.items[1]), "flushed inside");
    EXPECT_TRUE(list.items[1].scissorOn);
    EXPECT_EQ(Sides(list.items[1].scissor), (std::vector<int32_t>{0, 0, 100, 100}));
    EXPECT_EQ(list.items[1].font.colour, 0xFFFF0000u);
  });
}

// [SECTION] Text

TEST(FontStyle, EverySetterInTheGamesOrderWithTheStylesValues) {
  KitGame g;
  sim::SimGame& game = g.game;
  TextStyle style;
  style.font = 3;
  style.size = 36.0f;
  style.colour = 0x80112233;
  style.align = 2;
  style.shadow = true;
  style.edge = 2;
  style.widthFactor = 0.75f;
  style.dropColour = 0x40010203;
  PhoneDraw::PrintText(100, 50, "12:45", style);
  ASSERT_EQ(game.Draw().QueuedTexts(), 1u);
  const sim::FontState font = game.Draw().Font();
  EXPECT_EQ(font.style, 3);
  EXPECT_FLOAT_EQ(font.scaleX, 1.5f);
  EXPECT_FLOAT_EQ(font.scaleY, 2.0f);
  EXPECT_TRUE(font.proportional);
  EXPECT_FALSE(font.background);
  EXPECT_FALSE(font.justify);
  EXPECT_EQ(font.orientation, 2);
  EXPECT_EQ(font.dropShadow, 1);
  EXPECT_EQ(font.edge, 2);
  EXPECT_EQ(font.dropColour, 0x40010203u);
  EXPECT_EQ(font.colour, 0x80112233u);
  // Far beyond the screen (1920 pixels wide): the game never wraps or re-centres our lines.
  EXPECT_FLOAT_EQ(font.wrapx, 4 * 1920.0f);
  EXPECT_FLOAT_EQ(font.centreSize, 4 * 1920.0f);
  EXPECT_FLOAT_EQ(font.rightWrap, 0.0f);

  // The order, with the game's setters replaced by ones that only say who they are.
  std::vector<std::string> order;
  testsupport::NoteFontSetters(game, order);
  PhoneDraw::ApplyFontStyle(style);
  EXPECT_EQ(order, (std::vector<std::string>{"style", "scale", "proportional", "background", "justify",
                                             "orientation", "shadow", "edge", "drop colour", "colour", "wrap",
                                             "centre size", "right wrap"}));
  EXPECT_TRUE(game.Faults().empty());
}

struct Safe {
  const char* name;
  std::string text, safe;
};

const Safe kSafe[] = {
    {"a tilde would start a format code", "~r~Hi~", "-r-Hi-"},
    {"an asterisk is a small x", "3*4", "3x4"},
    {"accented bytes are dropped", "caf\xE9 ol\xE9", "caf ol"},
    {"control characters are dropped", "tab\there\nnew\r", "tabherenew"},
    {"delete and the bytes above are dropped", std::string("del\x7F") + "\x80\xFF", "del"},
    {"braces are the last characters the font has", "{a}|", "{a}|"},
    {"empty stays empty", "", ""},
};

class SafeText : public ::testing::TestWithParam<Safe> {};

TEST_P(SafeText, KeepsWhatTheGamesFontCanShow) { EXPECT_EQ(PhoneDraw::SafeText(GetParam().text), GetParam().safe); }

INSTANTIATE_TEST_SUITE_P(Table, SafeText, ::testing::ValuesIn(kSafe), testsupport::RowName<Safe>);

TEST(Text, PrintedAndMeasuredSafeWithTheSimulatedFontsWidths) {
  OSTRELLE_IN_RESET_PROCESS([] {
    CheckedGame g;
    EXPECT_FLOAT_EQ(PhoneDraw::TextWidth("ab", Plain()), 19.5f);
    EXPECT_FLOAT_EQ(PhoneDraw::TextWidth("a b", Plain()), 24.5f);
    // An accented byte is not printed and takes no room.
    EXPECT_FLOAT_EQ(PhoneDraw::TextWidth("caf\xE9", Plain()), PhoneDraw::TextWidth("caf", Plain()));
    PhoneDraw::PrintText(4, 8, "~r~3*4", Plain());
    PhoneDraw::FlushText();
    const sim::DisplayList list = g.game.Draw().List();
    ASSERT_EQ(list.items.size(), 1u);
    EXPECT_EQ(list.Text(list.items[0]), "-r-3x4");
    EXPECT_EQ(list.items[0].x[0], 4.0f);
    EXPECT_EQ(list.items[0].y[0], 8.0f);
  });
}

TEST(Text, AnEmptyTextAsksNothingOfTheGame) {
  KitGame g;
  const uint64_t calls = g.game.SeamStats().calls;
  PhoneDraw::PrintText(0, 0, "", Plain());
  EXPECT_EQ(PhoneDraw::TextWidth("", Plain()), 0.0f);
  EXPECT_EQ(g.game.SeamStats().calls, calls);
  EXPECT_EQ(g.game.Draw().QueuedTexts(), 0u);
}

struct Wrap {
  const char* name;
  std::string text;
  float width;
  std::vector<std::string> lines;
};

const Wrap kWraps[] = {
    {"a, two newlines and b make three lines", "a\n\nb", 100, {"a", "", "b"}},
    {"an empty text is one empty line", "", 100, {""}},
    {"runs of blanks collapse and leading ones vanish", "  a  b ", 100, {"a b"}},
    {"a trailing newline adds no line", "a\n", 100, {"a"}},
    {"a word that does not fit moves to the next line", "aa bb", 20, {"aa", "bb"}},
    {"a line exactly as wide as the width fits", "aa bb", 44, {"aa bb"}},
    {"a word wider than the width is broken where it must", "aaaaaaaaaa", 40, {"aaaa", "aaaa", "aa"}},
    {"no room at all still takes a character a line", "ab", 0, {"a", "b"}},
    {"a carriage return stays in its word", "a\r\nb", 100, {"a\r", "b"}},
};

class WrapLines : public ::testing::TestWithParam<Wrap> {};

TEST_P(WrapLines, BreakAtBlanksAndNewlines) {
  KitGame g;
  EXPECT_EQ(PhoneDraw::WrapLines(GetParam().text, GetParam().width, Plain()), GetParam().lines);
  // Into a list kept from an earlier, longer layout: the same lines and nothing left over.
  std::vector<std::string> kept{"an earlier layout's first line", "", "its third", "x", "y"};
  PhoneDraw::WrapLines(GetParam().text, GetParam().width, Plain(), kept);
  EXPECT_EQ(kept, GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(Table, WrapLines, ::testing::ValuesIn(kWraps), testsupport::RowName<Wrap>);

struct PhoneDrawCut {
  const char* name;
  std::string text;
  float width;
  std::string shown;
};

const PhoneDrawCut kCuts[] = {
    {"a text that fits is unchanged", "aaaa", 38, "aaaa"},
    {"one that does not keeps what fits before the dots", "aaaaaa", 43.5f, "aaa..."},
    {"with no room for a character only the dots are left", "aaaa", 10, "..."},
};

class Ellipsize : public ::testing::TestWithParam<PhoneDrawCut> {};

TEST_P(Ellipsize, CutsWithDots) {
  KitGame g;
  EXPECT_EQ(PhoneDraw::Ellipsize(GetParam().text, GetParam().width, Plain()), GetParam().shown);
  std::string kept = "what an earlier frame kept there, longer than any row";
  PhoneDraw::Ellipsize(GetParam().text, GetParam().width, Plain(), kept);
  EXPECT_EQ(kept, GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Table, Ellipsize, ::testing::ValuesIn(kCuts), testsupport::RowName<PhoneDrawCut>);

// [SECTION] Long texts

// The cut and the wrap as the one-character steps found them before, measured through the
// kit (which measures every text here as it is: all are far shorter than the game's line).
std::string SteppedEllipsize(std::string_view text, float width, const TextStyle& style) {
  std::string out(text);
  if (PhoneDraw::TextWidth(out, style) <= width) return out;
  out.append("...");
  while (out.size() > 3 && PhoneDraw::TextWidth(out, style) > width) out.erase(out.size() - 4, 1);
  return out;
}

std::vector<std::string> SteppedWrap(std::string_view text, float width, const TextStyle& style) {
  std::vector<std::string> lines;
  std::string line, word;
  const auto fits = [&](std::string_view s) { return PhoneDraw::TextWidth(s, style) <= width; };
  const auto endWord = [&] {
    if (word.empty()) return;
    std::string candidate = line;
    if (!candidate.empty()) candidate.push_back(' ');
    candidate.append(word);
    if (fits(candidate)) {
      line = candidate;
    } else {
      if (!line.empty()) lines.push_back(line);
      while (!word.empty() && !fits(word)) {
        size_t length = word.size() - 1;
        while (length > 1 && !fits(std::string_view(word).substr(0, length))) --length;
        length = std::max<size_t>(length, 1);
        lines.push_back(word.substr(0, length));
        word.erase(0, length);
      }
      line = word;
    }
    word.clear();
  };
  for (const char c : text) {
    if (c == ' ' || c == '\n') {
      endWord();
      if (c == '\n') {
        lines.push_back(line);
        line.clear();
      }
    } else {
      word.push_back(c);
    }
  }
  endWord();
  if (!line.empty() || lines.empty()) lines.push_back(line);
  return lines;
}

// Texts made of pieces the game measures differently: narrow and wide letters, blanks and
// runs of them, newlines, a carriage return, the bytes the safe text changes ("~", "*") and
// those it drops (an accented letter's two bytes, control bytes, DEL). And texts whose lines
// read nearly as many bytes the game is not handed as a line reads on the way (four-byte
// letters, Cyrillic words, control bytes, a run of blanks): within that reach a text is cut
// and wrapped as it is.
std::string Repeated(std::string_view piece, size_t times) {
  std::string text;
  for (size_t i = 0; i < times; ++i) text += piece;
  return text;
}

std::vector<std::string> CutTexts() {
  const char* const pieces[] = {"a", "b", "W", "i", "l", "mm", " ", "  ", "\n", "\r", "~", "*",
                                "\xC3\xA9", "\t", "\x01", "\x7F", "Grove", "Street", ".", "'"};
  std::vector<std::string> texts = {"", " ", "\n", "...", "\xC3\xA9\xC3\xA9" "abc", "abc\xC3\xA9\xC3\xA9", "~~~~",
                                    std::string(300, 'w'), std::string(200, 'i') + " " + std::string(90, 'W'),
                                    "\x01\x02\x03", "a\n\n\nb", "  lead and trail  ",
                                    Repeated("\xF0\x9F\x98\x80", 250) + " Grove Street",
                                    "Grove " + std::string(1000, '\x01') + " Street",
                                    Repeated("\xD0\x9F\xD1\x80\xD0\xB8 ", 110) + "end",
                                    "Grove" + std::string(600, ' ') + "Street"};
  uint32_t seed = 85;
  for (int t = 0; t < 150; ++t) {
    seed = seed * 1664525u + 1013904223u;
    const uint32_t count = seed >> 26;  // 0 to 63 pieces
    std::string text;
    for (uint32_t i = 0; i < count; ++i) {
      seed = seed * 1664525u + 1013904223u;
      text += pieces[(seed >> 24) % std::size(pieces)];
    }
    texts.push_back(text);
  }
  return texts;
}

struct CutStyle {
  const char* name;
  TextStyle style;
};

const CutStyle kCutStyles[] = {
    {"the phone's text", {.font = 1, .size = 18.0f, .widthFactor = 0.5f}},
    {"big numbers with an outline", {.font = 3, .size = 13.0f, .edge = 1, .widthFactor = 0.5f}},
    {"the title font, wide", {.font = 0, .size = 30.0f, .widthFactor = 0.7f}},
};

class HalvedCut : public ::testing::TestWithParam<CutStyle> {};

// Widths round and odd, none, negative and no number at all, wider than any text here, and
// exactly as wide as a start of the text with its dots (where the cut is decided).
TEST_P(HalvedCut, IsTheCutAndTheWrapOfTheOneCharacterSteps) {
  KitGame g;
  const TextStyle style = GetParam().style;
  PhoneDraw::BeginFontBatch();  // the style is set once, not before every measure
  const float widths[] = {-1.0f, 0.0f, 4.0f, 9.5f, 10.0f, 19.5f, 25.0f, 43.5f, 60.0f, 100.0f, 150.5f, 284.0f, 1000.0f,
                          std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()};
  int compared = 0;
  for (const std::string& text : CutTexts()) {
    std::vector<float> all(std::begin(widths), std::end(widths));
    for (const size_t k : {size_t(1), text.size() / 3, text.size() / 2}) {
      if (k < text.size()) all.push_back(PhoneDraw::TextWidth(text.substr(0, k) + "...", style));
    }
    for (const float width : all) {
      EXPECT_EQ(PhoneDraw::Ellipsize(text, width, style), SteppedEllipsize(text, width, style))
          << "\"" << text << "\" at " << width;
      EXPECT_EQ(PhoneDraw::WrapLines(text, width, style), SteppedWrap(text, width, style))
          << "\"" << text << "\" at " << width;
      compared += 2;
    }
  }
  PhoneDraw::EndFontBatch();
  EXPECT_GT(compared, 4000);
  EXPECT_TRUE(g.game.Faults().empty());
}

// A long text's start as far as measuring and cutting read (the bound for a width of any
// number, the game's line where there is none) measures and cuts as the whole text: each
// text above, and a megabyte of one letter, repeated past the bound.
TEST_P(HalvedCut, TheMeasuredStartMeasuresAndCutsAsTheWholeText) {
  KitGame g;
  const TextStyle style = GetParam().style;
  const float widths[] = {-1.0f, 0.0f, 25.0f, 284.0f, 1000.0f, 1e9f, std::numeric_limits<float>::infinity()};
  std::vector<std::string> texts = CutTexts();
  texts.push_back(std::string(1 << 20, 'i'));
  std::string cut, wholeCut;
  for (std::string text : texts) {
    if (text.empty()) continue;
    while (text.size() < 20000) text += text;
    const std::string_view start = PhoneDraw::MeasuredStart(text);
    SCOPED_TRACE(testing::Message() << PhoneDraw::SafeText(text.substr(0, 40)) << ", start of " << start.size());
    EXPECT_EQ(PhoneDraw::TextWidth(start, style), PhoneDraw::TextWidth(text, style));
    for (const float width : widths) {
      PhoneDraw::Ellipsize(start, width, style, cut);
      PhoneDraw::Ellipsize(text, width, style, wholeCut);
      EXPECT_EQ(cut, wholeCut) << "at width " << width;
    }
  }
  EXPECT_EQ(PhoneDraw::MeasuredStart(texts.back()).size(), 4096u);
  EXPECT_EQ(PhoneDraw::MeasuredStart("short"), "short");
}

INSTANTIATE_TEST_SUITE_P(Table, HalvedCut, ::testing::ValuesIn(kCutStyles), testsupport::RowName<CutStyle>);

// A page that shows a text's first lines wraps those alone: the same lines as the whole
// wrap's first ones, and a text twice as long asks the game nothing more.
TEST(WrapLines, UpToSoManyLinesAreTheWholeWrapsFirstAndCostNoMore) {
  KitGame g;
  std::string text;
  while (text.size() < 20000) text += "bring the van round to the back of the Ten Green Bottles\n" + std::string(400, 'w') + ' ';
  const std::vector<std::string> whole = PhoneDraw::WrapLines(text, 150, Plain());
  ASSERT_GT(whole.size(), 100u);
  std::vector<std::string> first;
  const auto callsFor = [&](std::string_view wrapped) {
    const uint64_t before = g.game.SeamStats().calls;
    PhoneDraw::WrapLines(wrapped, 150, Plain(), first, 12);
    return g.game.SeamStats().calls - before;
  };
  const uint64_t calls = callsFor(text);
  EXPECT_EQ(first, std::vector<std::string>(whole.begin(), whole.begin() + 12));
  EXPECT_EQ(callsFor(text + text), calls);
  PhoneDraw::WrapLines(text, 150, Plain(), first, 0);
  EXPECT_TRUE(first.empty());
}

// What a wrap up to so many lines says it read is all that decides its lines: the text cut
// there, or anything added after it, wraps to the same lines; a wrap that did not fill its
// lines read the whole text. A page that shows a text's start reads no further on.
TEST(WrapLines, WhatWasReadIsAllThatDecidesTheLines) {
  KitGame g;
  std::string words;
  while (words.size() < 3000) words += "bring the van round to the back ";
  const std::string texts[] = {"", "Milk", "Milk\nEggs\n", words, words + std::string(3000, 'w'),
                               std::string(3000, ' ') + "end", "short\n\n" + words};
  for (const std::string& text : texts) {
    for (const size_t most : {size_t{0}, size_t{1}, size_t{3}, size_t{12}, size_t{1000}}) {
      SCOPED_TRACE(testing::Message() << text.size() << " bytes, " << most << " lines");
      std::vector<std::string> lines, again;
      const size_t read = PhoneDraw::WrapLines(text, 150, Plain(), lines, most);
      ASSERT_LE(read, text.size());
      if (lines.size() < most) {
        EXPECT_EQ(read, text.size()) << "lines left to fill, so all of it was read";
      }
      if (read == text.size()) continue;
      PhoneDraw::WrapLines(text.substr(0, read), 150, Plain(), again, most);
      EXPECT_EQ(again, lines);
      PhoneDraw::WrapLines(text + "_ and more", 150, Plain(), again, most);
      EXPECT_EQ(again, lines);
    }
  }
  std::vector<std::string> lines;
  EXPECT_LT(PhoneDraw::WrapLines(words + words, 150, Plain(), lines, 12), words.size() / 4);
}

// A wrap taken up where it stopped, a few lines at a time, makes the lines of the whole
// wrap, whatever the text: blank lines, runs of blanks, a trailing newline, words wider than
// the line, blanks past a line's reach, letters the game lacks. Each step reads no further
// than its lines can take, and where it says the next line starts nothing before is read
// again.
TEST(WrapMoreLines, TakenUpWhereItStoppedMakeTheWholeWrapsLines) {
  KitGame g;
  std::string words;
  while (words.size() < 3000) words += "bring  the van round\nto the back ";
  const size_t row = static_cast<size_t>(150 / 4.5f) + 2 + PhoneDraw::kMostDroppedBytes;
  const std::string texts[] = {"", "Milk", "a\n", "a\n\nb\n\n", "  a  b ", "Milk\nEggs\n", words,
                               words + std::string(3000, 'w') + " end", std::string(3000, ' ') + "end",
                               "Grove" + std::string(3 * row, ' ') + "Street", Repeated("\xF0\x9F\x98\x80", 2000),
                               Repeated("\xFF\xC3\x28 ok ", 500)};
  for (const std::string& text : texts) {
    const std::vector<std::string> whole = PhoneDraw::WrapLines(text, 150, Plain());
    for (const size_t step : {size_t{1}, size_t{2}, size_t{5}, size_t{40}}) {
      SCOPED_TRACE(testing::Message() << text.size() << " bytes, " << step << " lines a step");
      std::vector<std::string> lines{"kept"};
      size_t from = 0, steps = 0;
      do {
        const size_t before = lines.size();
        size_t next = 0;
        PhoneDraw::ResetWork();
        const size_t made = PhoneDraw::WrapMoreLines(text, from, before > 1, 150, Plain(), lines, step, next);
        EXPECT_EQ(made, lines.size() - before);
        EXPECT_LE(made, step);
        EXPECT_LE(PhoneDraw::FrameWork().bytesRead, (step + 1) * (2 * row + 1));
        ASSERT_TRUE(next > from || next == text.size()) << "it went on";
        ASSERT_LE(next, text.size());
        from = next;
        ASSERT_LT(++steps, 100000u);
      } while (from < text.size());
      ASSERT_EQ(lines.front(), "kept");
      lines.erase(lines.begin());
      EXPECT_TRUE(lines == whole) << lines.size() << " lines against " << whole.size();
    }
  }
}

// The game's text routines copy what they are handed: a text of a megabyte is never handed
// whole, nor more of it than its line shows. With the phone's text at this size the
// narrowest character (an "i", an "l") is 4.5 pixels wide and the game's screen 1,920.
TEST(Text, AMegabyteIsHandedToTheGameNoFurtherThanItsLineShows) {
  OSTRELLE_IN_RESET_PROCESS([] {
    CheckedGame g;
    std::string text;
    for (int i = 0; text.size() < (1u << 20); ++i) text += "word" + std::to_string(i) + ' ';
    const float narrowest = 4.5f, line = 4 * 1920.0f;
    PhoneDraw::BeginFontBatch();
    const std::string cut = PhoneDraw::Ellipsize(text, 100, Plain());
    // The start that may fit, its dots, and two for the rounding of a long sum.
    EXPECT_LE(g.game.Draw().LongestText(), 100 / narrowest + 2 + 3);
    EXPECT_EQ(cut, SteppedEllipsize(text.substr(0, 60), 100, Plain()));
    const uint64_t before = g.game.SeamStats().calls;
    EXPECT_EQ(PhoneDraw::Ellipsize(text, 100, Plain()), cut);
    EXPECT_LE(g.game.SeamStats().calls - before, 6u) << "halving a row's 24 characters";
    PhoneDraw::EndFontBatch();
    std::vector<std::string> lines;
    PhoneDraw::WrapLines(text, 100, Plain(), lines, 30);
    EXPECT_EQ(lines.size(), 30u);
    EXPECT_GT(PhoneDraw::TextWidth(text, Plain()), line) << "as far as the line: wider than it";
    EXPECT_LE(g.game.Draw().LongestText(), line / narrowest + 2);
    // Printed, the part near the anchor: the start left-aligned, the end right-aligned, the
    // middle centred.
    for (const uint8_t align : {1, 2, 0}) {
      TextStyle style = Plain();
      style.align = align;
      PhoneDraw::PrintText(10, 10, text, style);
    }
    PhoneDraw::FlushText();
    const sim::DisplayList list = g.game.Draw().List();
    ASSERT_EQ(list.items.size(), 3u);
    const std::string_view start = list.Text(list.items[0]), end = list.Text(list.items[1]),
                           middle = list.Text(list.items[2]);
    EXPECT_TRUE(text.starts_with(start) && start.size() > 1000);
    EXPECT_TRUE(text.ends_with(end) && end.size() > 1000);
    const size_t at = text.find(middle);
    EXPECT_TRUE(at != std::string::npos && at > text.size() / 3 && at < text.size() / 2);
    EXPECT_LE(g.game.Draw().LongestText(), line / narrowest + 2);
    EXPECT_TRUE(g.game.Faults().empty());
  });
}

// A width past the game's line, a number as wide as any or none at all, is taken as the line:
// a text of the narrowest characters wrapped to it is handed to the game no further than the
// line shows. With the phone's text at this size the narrowest character is 4.5 pixels wide
// and the game's screen 1,920.
TEST(WrapLines, AWidthPastTheGamesLineHandsTheGameNoMoreThanTheLine) {
  for (const float width : {1e9f, std::numeric_limits<float>::infinity()}) {
    OSTRELLE_IN_RESET_PROCESS([width] {
      CheckedGame g;
      const std::string text = Repeated("ill lil ", 1 << 17);
      const float narrowest = 4.5f, line = 4 * 1920.0f;
      std::vector<std::string> lines;
      PhoneDraw::WrapLines(text, width, Plain(), lines, 3);
      ASSERT_EQ(lines.size(), 3u);
      EXPECT_GT(lines[0].size(), 1000u) << "a line's worth at " << width;
      EXPECT_LE(g.game.Draw().LongestText(), line / narrowest + 2) << "at " << width;
      EXPECT_TRUE(g.game.Faults().empty());
    });
  }
}

// Texts of a megabyte the game is handed little or nothing of, and one word: each is read no
// further than its line's reach - the characters the line can show and kMostDroppedBytes
// more - however it is printed, measured or cut. A row 100 pixels wide shows at most
// 100 / 4.5 + 2 characters, the game's line 4 x 1,920 / 4.5 + 2.
struct FarText {
  const char* name;
  std::string text;
};

const FarText kFarTexts[] = {
    {"four-byte letters", Repeated("\xF0\x9F\x98\x80", 1 << 18)},
    {"Cyrillic words", Repeated("\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 ", 1 << 16)},
    {"invalid UTF-8", Repeated("\xFF\xC3\x28\x80\xFE", 1 << 18)},
    {"control bytes", std::string(1 << 20, '\x01')},
    {"blanks", std::string(1 << 20, ' ')},
    {"one word", std::string(1 << 20, 'w')},
    {"letters the game lacks, then words", Repeated("\xF0\x9F\x98\x80", 1 << 14) + Repeated("Grove Street ", 1 << 16)},
};

class FarTextRead : public ::testing::TestWithParam<FarText> {};

TEST_P(FarTextRead, NoFurtherThanItsLinesReach) {
  KitGame g;
  const std::string& text = GetParam().text;
  const size_t row = static_cast<size_t>(100 / 4.5f) + 2 + PhoneDraw::kMostDroppedBytes;
  const size_t line = static_cast<size_t>(4 * 1920.0f / 4.5f) + 2 + PhoneDraw::kMostDroppedBytes;
  const auto read = [](auto&& step) {
    PhoneDraw::ResetWork();
    step();
    return PhoneDraw::FrameWork().bytesRead;
  };
  std::string cut;
  // Made safe, and the cut's start found again in what was read.
  EXPECT_LE(read([&] { PhoneDraw::Ellipsize(text, 100, Plain(), cut); }), 2 * row);
  EXPECT_LE(cut.size(), row + 3);
  EXPECT_LE(read([&] { PhoneDraw::TextWidth(text, Plain()); }), line);
  for (const uint8_t align : {0, 1, 2}) {
    TextStyle style = Plain();
    style.align = align;
    // Its end found, then made safe.
    EXPECT_LE(read([&] { PhoneDraw::PrintText(10, 10, text, style); }), 2 * line) << "aligned " << int(align);
  }
  PhoneDraw::FlushText();
  EXPECT_LE(read([&] { PhoneDraw::MeasuredStart(text); }), line + 4096);
  // Cut to a row, the measured start is cut as the text is.
  std::string fromStart;
  PhoneDraw::Ellipsize(PhoneDraw::MeasuredStart(text), 100, Plain(), fromStart);
  EXPECT_TRUE(fromStart == cut) << fromStart.size() << " bytes against " << cut.size();
  EXPECT_TRUE(g.game.Faults().empty());
}

// A wrap up to so many lines reads no further than its lines can take, a line taking at most
// twice its reach (blanks before its first word, then its words) and the byte that ends it;
// a text longer than that fills its lines, the same lines as the whole wrap's first ones.
TEST_P(FarTextRead, AWrapFillsItsLinesWithinTheirReach) {
  KitGame g;
  const std::string& text = GetParam().text;
  const size_t line = 2 * (static_cast<size_t>(100 / 4.5f) + 2 + PhoneDraw::kMostDroppedBytes) + 1;
  for (const size_t most : {size_t{1}, size_t{12}}) {
    std::vector<std::string> lines;
    const size_t reach = (most + 1) * line;
    ASSERT_LT(reach, text.size());
    EXPECT_LE(PhoneDraw::WrapLines(text, 100, Plain(), lines, most), reach);
    EXPECT_EQ(lines.size(), most);
    std::vector<std::string> whole = PhoneDraw::WrapLines(text.substr(0, 4 * reach), 100, Plain());
    whole.resize(most);
    EXPECT_TRUE(lines == whole) << "up to " << most << " lines";
  }
}

INSTANTIATE_TEST_SUITE_P(Table, FarTextRead, ::testing::ValuesIn(kFarTexts), testsupport::RowName<FarText>);

// What a text past its reach shows: as if its line were full there. Four-byte letters (the
// game has none of them) cut to a row are their row's reach and the dots; wrapped, a line of
// that many bytes each; printed or measured alone, nothing.
TEST(FarText, IsTakenAsFarAsItsLinesReach) {
  KitGame g;
  const std::string text = Repeated("\xF0\x9F\x98\x80", 1 << 18);
  const size_t row = static_cast<size_t>(100 / 4.5f) + 2 + PhoneDraw::kMostDroppedBytes;
  // Compared, not printed: a megabyte would fill the log.
  EXPECT_TRUE(PhoneDraw::Ellipsize(text, 100, Plain()) == text.substr(0, row) + "...");
  std::vector<std::string> lines;
  PhoneDraw::WrapLines(text, 100, Plain(), lines, 3);
  EXPECT_TRUE(lines == std::vector<std::string>(3, text.substr(0, row)));
  EXPECT_EQ(PhoneDraw::TextWidth(text, Plain()), 0.0f);
  // Blanks that run on past a line's reach end it: the words on either side of a megabyte of
  // blanks do not share a line, and the blanks make empty lines of their own.
  const std::vector<std::string> apart = PhoneDraw::WrapLines("Grove" + std::string(3 * row, ' ') + "Street", 100, Plain());
  EXPECT_EQ(apart, (std::vector<std::string>{"Grove", "", "", "Street"}));
}

// [SECTION] The count of work
// What each call counts of a text whose reads can be told byte by byte: every byte it looks
// at, each time it looks at it (to find where a word, a line or a cut ends, to make it safe),
// no more and no fewer. A frame's count is the sum of these, so a look that counts nothing, or
// counts what it did not read, is a row that fails. With the phone's text at this size the
// game's line holds 4 x 1,920 / 4.5 + 2 = 1,708 characters.
constexpr uint64_t kLineCharacters = 1708;

struct CountedCall {
  const char* name;
  std::function<void()> call;
  PhoneDraw::Work work;
};

TextStyle Aligned(uint8_t align) {
  TextStyle style = Plain();
  style.align = align;
  return style;
}

const CountedCall kCountedCalls[] = {
    {"printed: made safe", [] { PhoneDraw::PrintText(0, 0, "Grove Street", Plain()); }, {12, 0, 1}},
    {"printed right-aligned: its end looked for, then made safe",
     [] { PhoneDraw::PrintText(0, 0, "Grove Street", Aligned(2)); }, {24, 0, 1}},
    {"printed centred within its line: made safe", [] { PhoneDraw::PrintText(0, 0, "Grove Street", Aligned(0)); },
     {12, 0, 1}},
    {"measured: made safe", [] { PhoneDraw::TextWidth("Grove Street", Plain()); }, {12, 0, 0}},
    {"made safe alone", [] { PhoneDraw::SafeText("Grove Street"); }, {12, 0, 0}},
    {"cut where it fits: made safe", [] { PhoneDraw::Ellipsize("Grove Street", 1000, Plain()); }, {12, 0, 0}},
    // "aaa..." kept: the fourth character, where the kept start ends, is looked at too.
    {"cut where it does not: made safe, then the kept start looked for again",
     [] { PhoneDraw::Ellipsize("aaaaaa", 43.5f, Plain()); }, {6 + 4, 0, 0}},
    {"its measured start: to its end", [] { PhoneDraw::MeasuredStart("Grove Street"); }, {12, 0, 0}},
    {"its measured end: to its start", [] { PhoneDraw::MeasuredEnd("Grove Street"); }, {12, 0, 0}},
    {"a line's end: up to its newline and the newline", [] { PhoneDraw::LineEnd("Milk\nEggs"); }, {5, 0, 0}},
    {"a line's end in a text of one line: the text", [] { PhoneDraw::LineEnd("Milk"); }, {4, 0, 0}},
    {"wrapped: the text looked through for its words' ends, each word made safe",
     [] { PhoneDraw::WrapLines("Grove Street", 1000, Plain()); }, {12 + 5 + 6, 1, 0}},
    {"wrapped, a word moving to the next line: made safe again there",
     [] { PhoneDraw::WrapLines("aa bb", 20, Plain()); }, {5 + 2 + 2 + 2, 2, 0}},
    {"a paragraph: looked through up to its newline and the newline, its word made safe",
     [] {
       std::vector<std::string> lines;
       PhoneDraw::WrapParagraph("Milk\nEggs", 1000, Plain(), lines, 10);
     },
     {5 + 4, 1, 0}},
    {"a megabyte of one word measured: its line's characters",
     [] { PhoneDraw::TextWidth(std::string(1 << 20, 'w'), Plain()); }, {kLineCharacters, 0, 0}},
    {"a megabyte of letters the game lacks measured: as far as the line's reach",
     [] { PhoneDraw::TextWidth(Repeated("\xF0\x9F\x98\x80", 1 << 18), Plain()); },
     {kLineCharacters + PhoneDraw::kMostDroppedBytes, 0, 0}},
    // Its end looked for as far as the character past the line's, then the line made safe.
    {"a megabyte printed right-aligned: the line's end looked for, then made safe",
     [] { PhoneDraw::PrintText(0, 0, std::string(1 << 20, 'w'), Aligned(2)); },
     {kLineCharacters + 1 + kLineCharacters, 0, 1}},
};

class CountedWork : public ::testing::TestWithParam<CountedCall> {};

TEST_P(CountedWork, IsEveryByteLookedAtNoMoreNoFewer) {
  KitGame g;
  PhoneDraw::ResetWork();
  GetParam().call();
  const PhoneDraw::Work work = PhoneDraw::FrameWork();
  EXPECT_EQ(work.bytesRead, GetParam().work.bytesRead);
  EXPECT_EQ(work.linesLaidOut, GetParam().work.linesLaidOut);
  EXPECT_EQ(work.draws, GetParam().work.draws);
  PhoneDraw::FlushText();
}

INSTANTIATE_TEST_SUITE_P(Table, CountedWork, ::testing::ValuesIn(kCountedCalls), testsupport::RowName<CountedCall>);

// [SECTION] Textures from pixels

TEST(TextureFromPixels, CopiesEachRowAtTheRastersOwnStrideAndFiltersLinearlyClamped) {
  KitGame g;
  // Three pixels a row, four apart in memory; the simulated raster's rows are wider still.
  const uint32_t pixels[8] = {0xFF000001, 0x80000002, 0x00000003, 0xDEADBEEF, 0xFF000004, 0xFF000005, 0xFF000006, 0};
  const HostAddr texture = PhoneDraw::TextureFromPixels(3, 2, pixels, 4);
  ASSERT_NE(texture, 0u);
  const Txd::Texture* made = g.game.Textures().Pixels(texture);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->levels.at(0), (std::vector<uint32_t>{0xFF000001, 0x80000002, 0x00000003, 0xFF000004, 0xFF000005,
                                                        0xFF000006}));
  EXPECT_EQ(HostMem::Read32(texture + HostOffset::TextureFilterAddressing), HostAddress::TextureLinearClamp);
  PhoneDraw::DestroyTexture(texture);
  PhoneDraw::DestroyTexture(0);
  EXPECT_EQ(g.game.Textures().MadeTextures(), 0);
  EXPECT_EQ(g.game.Textures().LiveRasters(), 0);
  EXPECT_TRUE(g.game.Faults().empty());
}

struct PhoneDrawRefusal {
  const char* name;
  void (*arrange)(sim::SimTextures&);
  std::string line;
};

const PhoneDrawRefusal kPhoneDrawRefusals[] = {
    {"no raster", [](sim::SimTextures& t) { t.FailNextRasterCreate(); }, "sprite: no raster of 3 x 2 for a texture"},
    {"a raster that will not lock leaves no raster behind", [](sim::SimTextures& t) { t.FailNextRasterLock(); },
     "sprite: the 3 x 2 raster could not be locked - no texture"},
    {"no texture on the raster leaves no raster behind", [](sim::SimTextures& t) { t.FailNextTextureCreate(); },
     "sprite: no texture on the 3 x 2 raster"},
};

class TextureRefusal : public ::testing::TestWithParam<PhoneDrawRefusal> {};

TEST_P(TextureRefusal, IsNoTextureAndOneLine) {
  OSTRELLE_IN_RESET_PROCESS([] {
    CheckedGame g;
    GetParam().arrange(g.game.Textures());
    const uint32_t pixels[6] = {};
    EXPECT_EQ(PhoneDraw::TextureFromPixels(3, 2, pixels, 3), 0u);
    EXPECT_EQ(g.game.Textures().LiveRasters(), 0);
    EXPECT_EQ(g.game.Textures().MadeTextures(), 0);
    EXPECT_EQ(g.Lines(), std::vector<std::string>{GetParam().line});
    EXPECT_TRUE(g.game.Faults().empty());
  });
}

INSTANTIATE_TEST_SUITE_P(Table, TextureRefusal, ::testing::ValuesIn(kPhoneDrawRefusals), testsupport::RowName<PhoneDrawRefusal>);

// [SECTION] Texture slots

struct SlotLoad {
  const char* name;
  // Before the load, with the game and the dictionary's path (a small dictionary is there
  // unless this takes it away or spoils it).
  void (*arrange)(sim::SimGame&, const std::string& path);
  bool loaded;             // a slot comes back
  std::string line;        // the log line, with PATH and NAME for the file and the slot's name
  bool slotLeft;           // a slot of the name exists afterwards
};

const SlotLoad kSlotLoads[] = {
    {"a dictionary is loaded into a new slot and kept there", [](sim::SimGame&, const std::string&) {}, true,
     "sprite: loaded PATH into slot 0", true},
    {"a name that has a slot is that slot, whatever the file",
     [](sim::SimGame& g, const std::string& path) {
       g.Textures().AddSlot("ostrelle_test");
       std::filesystem::remove(path);
     },
     true, "", true},
    {"a missing file", [](sim::SimGame&, const std::string& path) { std::filesystem::remove(path); }, false,
     "sprite: PATH is not there", false},
    {"a store with no free slot", [](sim::SimGame& g, const std::string&) { g.Textures().SetSize(0); }, false,
     "sprite: the texture store has no free slot for NAME", false},
    {"a file that will not load frees its slot again",
     [](sim::SimGame&, const std::string& path) { testsupport::WriteFile(path, "not a dictionary"); }, false,
     "sprite: PATH would not load", false},
};

class SpriteSlotLoad : public ::testing::TestWithParam<SlotLoad> {};

TEST_P(SpriteSlotLoad, GivesTheSlotOrSaysWhyNot) {
  OSTRELLE_IN_RESET_PROCESS([] {
    const SlotLoad& c = GetParam();
    CheckedGame g;
    const std::string path = g.dir / "test.txd";
    testsupport::WritePhoneDictionary(path);
    c.arrange(g.game, path);
    const int32_t slot = SpriteSlots::Load("ostrelle_test", path);
    sim::SimTextures& store = g.game.Textures();
    EXPECT_EQ(slot >= 0, c.loaded);
    EXPECT_EQ(store.FindSlot("ostrelle_test") >= 0, c.slotLeft);
    if (c.loaded) {
      EXPECT_EQ(slot, store.FindSlot("ostrelle_test"));
    }
    std::string line = c.line;
    if (const size_t at = line.find("PATH"); at != std::string::npos) line.replace(at, 4, path);
    if (const size_t at = line.find("NAME"); at != std::string::npos) line.replace(at, 4, "ostrelle_test");
    EXPECT_EQ(g.Lines(), line.empty() ? std::vector<std::string>{} : std::vector<std::string>{line});
    if (!line.empty() && c.loaded) {
      EXPECT_EQ(store.References(slot), 1);  // the game never unloads it
      EXPECT_NE(SpriteSlots::FindTexture(slot, "white"), 0u);
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Table, SpriteSlotLoad, ::testing::ValuesIn(kSlotLoads), testsupport::RowName<SlotLoad>);

TEST(SpriteSlots, FindTextureLooksOnlyWhereTheStoreHasADictionary) {
  OSTRELLE_IN_RESET_PROCESS([] {
    CheckedGame g;
    sim::SimTextures& store = g.game.Textures();
    const std::string path = g.dir / "test.txd";
    testsupport::WritePhoneDictionary(path);
    const int32_t slot = SpriteSlots::Load("ostrelle_test", path);
    ASSERT_GE(slot, 0);
    const int32_t empty = store.AddSlot("empty");
    const HostAddr white = store.TextureAddress(slot, "white");
    ASSERT_NE(white, 0u);
    EXPECT_EQ(SpriteSlots::FindTexture(slot, "white"), white);
    EXPECT_EQ(SpriteSlots::FindTexture(slot, "WHITE"), white);  // the game compares without case
    EXPECT_EQ(SpriteSlots::FindTexture(slot, "nothing"), 0u);
    EXPECT_EQ(SpriteSlots::FindTexture(slot, std::string(40, 'w')), 0u);
    EXPECT_EQ(SpriteSlots::FindTexture(-1, "white"), 0u);
    EXPECT_EQ(SpriteSlots::FindTexture(sim::SimTextures::kDefaultSize, "white"), 0u);  // past the store
    EXPECT_EQ(SpriteSlots::FindTexture(empty, "white"), 0u);
    g.game.Poke32(HostAddress::TxdPool, 0);
    EXPECT_EQ(SpriteSlots::FindTexture(slot, "white"), 0u);
    EXPECT_TRUE(g.game.Faults().empty());
  });
}

}  // namespace
