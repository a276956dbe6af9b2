// The simulated game's pictures on tiny display lists: which corner of a texture lands
// where on a quad for each order of its corners, source-over blending, a tint, a scissor that
// cuts a text and a rectangle, and the checker a texture without pixels shows as.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "phone/kit/PhoneDraw.h"
#include "sim/SimDraw.h"
#include "sim/SimGame.h"
#include "sim/SimPicture.h"
#include "tests/native/GameFixtures.h"

namespace {

constexpr uint32_t kRed = 0xFFFF0000, kSimPictureGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;
constexpr uint32_t kBackdrop = 0xFF202020;

struct PictureGame {
  testsupport::TempDir dir;
  sim::SimGame game{testsupport::InFolder(dir)};
  // A 2 x 2 texture: red at its top left, green top right, blue bottom left, white bottom right.
  HostAddr Corners() {
    const uint32_t pixels[4] = {kRed, kSimPictureGreen, kBlue, kWhite};
    return PhoneDraw::TextureFromPixels(2, 2, pixels, 2);
  }
  Picture::Image Draw(const sim::DisplayList& list, int w = 10, int h = 10, uint32_t backdrop = kBackdrop) {
    return sim::SimPicture::Render(list, game.Textures(), w, h, backdrop);
  }
};

sim::DrawItem Item(sim::DrawOp op, std::vector<float> xy, uint32_t colour, HostAddr texture = 0) {
  sim::DrawItem item;
  item.op = op;
  for (size_t i = 0; i < xy.size() / 2; ++i) {
    item.x[i] = xy[2 * i];
    item.y[i] = xy[2 * i + 1];
  }
  item.colour = colour;
  item.texture = texture;
  return item;
}

struct QuadCase {
  const char* name;
  std::vector<float> corners;  // bottom-left, bottom-right, top-left, top-right of the texture
  uint32_t topLeft, topRight, bottomLeft, bottomRight;  // on the screen
};

const QuadCase kQuads[] = {
    {"upright", {0, 10, 10, 10, 0, 0, 10, 0}, kRed, kSimPictureGreen, kBlue, kWhite},
    {"a quarter turn clockwise", {0, 0, 0, 10, 10, 0, 10, 10}, kBlue, kRed, kWhite, kSimPictureGreen},
    {"mirrored", {10, 10, 0, 10, 10, 0, 0, 0}, kSimPictureGreen, kRed, kWhite, kBlue},
    {"upside down", {10, 0, 0, 0, 10, 10, 0, 10}, kWhite, kBlue, kSimPictureGreen, kRed},
};

class QuadCorners : public ::testing::TestWithParam<QuadCase> {};

TEST_P(QuadCorners, PutEachCornerOfTheTextureWhereTheCallSaid) {
  const QuadCase& c = GetParam();
  PictureGame g;
  sim::DisplayList list;
  list.items.push_back(Item(sim::DrawOp::Quad, c.corners, 0xFFFFFFFF, g.Corners()));
  const Picture::Image image = g.Draw(list);
  EXPECT_EQ(image.At(1, 1), c.topLeft);
  EXPECT_EQ(image.At(8, 1), c.topRight);
  EXPECT_EQ(image.At(1, 8), c.bottomLeft);
  EXPECT_EQ(image.At(8, 8), c.bottomRight);
}

INSTANTIATE_TEST_SUITE_P(Table, QuadCorners, ::testing::ValuesIn(kQuads), testsupport::RowName<QuadCase>);

TEST(SimPicture, BlendsSourceOverAndTintsTexturesByTheirColour) {
  PictureGame g;
  sim::DisplayList list;
  list.items.push_back(Item(sim::DrawOp::Rect, {0, 0, 5, 10}, 0x80FF0000));
  list.items.push_back(Item(sim::DrawOp::Sprite, {5, 0, 10, 10}, 0xFF808080, g.Corners()));
  const Picture::Image image = g.Draw(list, 10, 10, 0xFF0000FF);
  EXPECT_EQ(image.At(2, 5), 0xFF80007Fu);  // half red over blue
  EXPECT_EQ(image.At(9, 9), 0xFF808080u);  // the white corner, tinted grey
  // Over nothing at all the colour is as it was drawn.
  EXPECT_EQ(g.Draw(list, 10, 10, 0x00000000).At(2, 5), 0x80FF0000u);
  // A rectangle covers the pixels whose centres it holds.
  sim::DisplayList edge;
  edge.items.push_back(Item(sim::DrawOp::Rect, {0.5f, 0, 2.5f, 1}, kWhite));
  const Picture::Image edges = g.Draw(edge);
  EXPECT_EQ(edges.At(0, 0), kWhite);
  EXPECT_EQ(edges.At(1, 0), kWhite);
  EXPECT_EQ(edges.At(2, 0), kBackdrop);
}

TEST(SimPicture, TheScissorCutsWhatWasDrawnUnderIt) {
  PictureGame g;
  sim::DisplayList list;
  sim::DrawItem rect = Item(sim::DrawOp::Rect, {0, 0, 10, 10}, kWhite);
  rect.scissorOn = true;
  rect.scissor = {2, 3, 6, 8};
  list.items.push_back(rect);
  const Picture::Image image = g.Draw(list);
  EXPECT_EQ(image.At(2, 3), kWhite);
  EXPECT_EQ(image.At(5, 7), kWhite);
  EXPECT_EQ(image.At(6, 7), kBackdrop);
  EXPECT_EQ(image.At(5, 8), kBackdrop);
  EXPECT_EQ(image.At(1, 3), kBackdrop);
}

// Whether any pixel in the columns from..to differs from the backdrop.
bool Inked(const Picture::Image& image, int from, int to) {
  for (int y = 0; y < image.height; ++y) {
    for (int x = from; x < to; ++x) {
      if (image.At(x, y) != kBackdrop) return true;
    }
  }
  return false;
}

TEST(SimPicture, ATextIsCutByTheScissorItWasFlushedUnder) {
  PictureGame g;
  sim::DisplayList list;
  sim::DrawItem text = Item(sim::DrawOp::Text, {0, 0}, kWhite);
  text.font.scaleX = 1.0f;
  text.font.scaleY = 2.0f;  // 36 pixels high, each "W" 31 wide
  text.font.colour = kWhite;
  list.texts = "WWWW";
  text.textLength = 4;
  list.items.push_back(text);
  const Picture::Image whole = g.Draw(list, 140, 40);
  EXPECT_TRUE(Inked(whole, 0, 30));
  EXPECT_TRUE(Inked(whole, 40, 140));
  list.items[0].scissorOn = true;
  list.items[0].scissor = {0, 0, 40, 40};
  const Picture::Image cut = g.Draw(list, 140, 40);
  EXPECT_TRUE(Inked(cut, 0, 30));
  EXPECT_FALSE(Inked(cut, 40, 140));
}

TEST(SimPicture, ATextureWithoutPixelsIsAChecker) {
  PictureGame g;
  sim::DisplayList list;
  list.items.push_back(Item(sim::DrawOp::Sprite, {0, 0, 16, 16}, kWhite, 0x12345678));
  const Picture::Image image = g.Draw(list, 16, 16);
  EXPECT_EQ(image.At(0, 0), sim::SimPicture::kCheckerLight);
  EXPECT_EQ(image.At(8, 0), sim::SimPicture::kCheckerDark);
  EXPECT_EQ(image.At(8, 8), sim::SimPicture::kCheckerLight);
  // A texture destroyed after the draw has no pixels either.
  const HostAddr texture = g.Corners();
  list.items[0].texture = texture;
  EXPECT_EQ(g.Draw(list, 16, 16).At(0, 0), kRed);
  PhoneDraw::DestroyTexture(texture);
  EXPECT_EQ(g.Draw(list, 16, 16).At(0, 0), sim::SimPicture::kCheckerLight);
}

}  // namespace

namespace {

// The trainer menu's triangles: a square of two that share an edge, in a translucent colour,
// is blended once on every pixel whose centre it covers and nowhere else, and cut to its clip.
TEST(SimPicture, TrianglesSharingAnEdgeBlendOnceAndKeepToTheirClip) {
  PictureGame g;
  sim::DisplayList list;
  const uint32_t half = 0x80FF0000;
  const auto corner = [](float x, float y) { return sim::TriangleCorner{x, y, 0, 0, half}; };
  list.corners = {corner(2, 2), corner(8, 2), corner(2, 8), corner(8, 2), corner(8, 8), corner(2, 8)};
  sim::DrawItem item;
  item.op = sim::DrawOp::Triangles;
  item.cornersAt = 0;
  item.cornerCount = 6;
  item.scissorOn = true;
  item.scissor = {0, 0, 7, 10};
  list.items.push_back(item);
  const Picture::Image image = g.Draw(list);
  Picture::Image once(1, 1, kBackdrop);
  once.Blend(0, 0, half);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) {
      const bool inside = x >= 2 && x < 7 && y >= 2 && y < 8;
      EXPECT_EQ(image.At(x, y), inside ? once.At(0, 0) : kBackdrop) << x << ", " << y;
    }
  }
}

}  // namespace
