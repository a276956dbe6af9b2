// The handset's measures on the game's screen, the raise spring, the vibration's shake, the
// 3D handset's swing and the way back from its projected display to the canvas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "phone/shell/HandsetLayout.h"
#include "tests/native/TestSupport.h"

namespace {

using HandsetLayout::Placement;

struct PlaceRow {
  const char* name;
  float screenWidth, screenHeight, share;
  bool right;
  float x, y, width, screenX, screenY, scale;
};

class HandsetPlacement : public ::testing::TestWithParam<PlaceRow> {};

// At 1080 pixels high and the default height the handset is 842.4 pixels tall and 469.4
// wide, 1.5 margins of 32.4 from its side and one margin above the bottom.
TEST_P(HandsetPlacement, LiesWhereTheScreenSizeAndTheSettingsPutIt) {
  const PlaceRow& row = GetParam();
  const Placement p = HandsetLayout::Place(row.screenWidth, row.screenHeight, row.share, row.right);
  EXPECT_NEAR(p.x, row.x, 0.01f);
  EXPECT_NEAR(p.y, row.y, 0.01f);
  EXPECT_NEAR(p.width, row.width, 0.01f);
  EXPECT_NEAR(p.body, 2 * row.width, 0.02f);
  EXPECT_NEAR(p.screenX, row.screenX, 0.01f);
  EXPECT_NEAR(p.screenY, row.screenY, 0.01f);
  EXPECT_NEAR(p.scale, row.scale, 1e-4f);
  // The display is 320 by 480 points whatever the size.
  EXPECT_NEAR(p.canvasWidth / p.scale, 320.0f, 0.01f);
  EXPECT_NEAR(p.canvasHeight / p.scale, 480.0f, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, HandsetPlacement,
    ::testing::Values(PlaceRow{"fullhd_right", 1920, 1080, 0.78f, true, 1401.987f, 205.2f, 469.413f, 1440.197f, 325.285f, 1.228103f},
                      PlaceRow{"fullhd_left", 1920, 1080, 0.78f, false, 48.6f, 205.2f, 469.413f, 86.81f, 325.285f, 1.228103f},
                      PlaceRow{"small_short", 640, 448, 0.4f, true, 519.984f, 255.36f, 99.856f, 528.112f, 280.905f, 0.261249f}),
    ::testsupport::RowName<PlaceRow>);

TEST(HandsetPlacement, TheGlassIsInPointsFromTheDisplaysCorner) {
  const Placement p = HandsetLayout::Place(1920, 1080, 0.78f, true);
  // The glass starts 0.02713 w in from the handset's edge and at its top, 0.94574 w wide.
  EXPECT_NEAR(p.glass[0], (0.02713f - 0.0814f) * p.width / p.scale, 0.01f);
  EXPECT_NEAR(p.glass[1], -0.12791f * p.body / p.scale, 0.01f);
  EXPECT_NEAR(p.glass[2] - p.glass[0], 0.94574f * p.width / p.scale, 0.01f);
  EXPECT_NEAR(p.glass[3] - p.glass[1], 0.89729f * p.body / p.scale, 0.01f);
  // It holds the whole display.
  EXPECT_LT(p.glass[0], 0.0f);
  EXPECT_GT(p.glass[2], 320.0f);
  EXPECT_GT(p.glass[3], 480.0f);
}

TEST(HandsetPlacement, SlidAndShakenItKeepsItsGlassAndScaleAndMovesItsDisplay) {
  const Placement still = HandsetLayout::Place(1920, 1080, 0.78f, true);
  const Placement moved = HandsetLayout::Place(1920, 1080, 0.78f, true, 100.0f, -3.0f);
  EXPECT_FLOAT_EQ(moved.y, still.y + 100.0f);
  EXPECT_FLOAT_EQ(moved.screenY, still.screenY + 100.0f);
  EXPECT_FLOAT_EQ(moved.x, still.x - 3.0f);
  EXPECT_FLOAT_EQ(moved.screenX, still.screenX - 3.0f);
  EXPECT_FLOAT_EQ(moved.scale, still.scale);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(moved.glass[i], still.glass[i], 1e-3f);
}

TEST(HandsetPlacement, HiddenTheFlatHandsetLiesWhollyBelowTheScreen) {
  const Placement still = HandsetLayout::Place(1920, 1080, 0.78f, true);
  EXPECT_FLOAT_EQ(HandsetLayout::Slide(still, 1.0f), 0.0f);
  const Placement hidden = HandsetLayout::Place(1920, 1080, 0.78f, true, HandsetLayout::Slide(still, 0.0f));
  EXPECT_NEAR(hidden.y, 1080.0f + still.margin, 0.01f);
}

TEST(HandsetShake, SwaysByAtMostAFewThousandthsOfTheWidthWhileItVibrates) {
  float most = 0.0f;
  for (uint64_t now = 1000; now < 1600; ++now) most = std::max(most, std::fabs(HandsetLayout::Shake(now, 1600, 469.0f)));
  EXPECT_GT(most, 0.9f * 0.012f * 469.0f);
  EXPECT_LE(most, 0.012f * 469.0f);
  EXPECT_EQ(HandsetLayout::Shake(1600, 1600, 469.0f), 0.0f);
  EXPECT_EQ(HandsetLayout::Shake(5000, 0, 469.0f), 0.0f);
}

// [SECTION] The raise spring

// Runs the spring at a frame time until it rests; the largest raise seen and the frames.
struct SpringRun {
  float raise = 0, velocity = 0, highest = 0;
  int frames = 0;
};
SpringRun Settle(float from, float target, float seconds) {
  SpringRun run;
  run.raise = from;
  run.highest = from;
  while (run.frames < 1000 && (run.raise != target || run.velocity != 0.0f)) {
    HandsetLayout::StepRaise(run.raise, run.velocity, target, seconds);
    run.highest = std::max(run.highest, run.raise);
    ++run.frames;
  }
  return run;
}

TEST(RaiseSpring, RisesToItsTargetOvershootingByAboutOneAndAHalfPercent) {
  const SpringRun run = Settle(0.0f, 1.0f, 1.0f / 60);
  EXPECT_EQ(run.raise, 1.0f);
  EXPECT_EQ(run.velocity, 0.0f);
  EXPECT_GT(run.highest, 1.01f);
  EXPECT_LT(run.highest, 1.02f);
  EXPECT_LT(run.frames, 60) << "settled within a second";
}

TEST(RaiseSpring, OutButUnfocusedItRestsAtTheLoweredHeight) {
  EXPECT_EQ(HandsetLayout::RaiseTarget(false, false), 0.0f);
  EXPECT_EQ(HandsetLayout::RaiseTarget(true, false), 0.42f);
  EXPECT_EQ(HandsetLayout::RaiseTarget(true, true), 1.0f);
  EXPECT_EQ(Settle(1.0f, 0.42f, 1.0f / 30).raise, 0.42f);
}

TEST(RaiseSpring, HoldsAtTheLowestFrameRateAndSettlesAsAtAHighOne) {
  // A tenth of a second a frame: 24 small steps each, never an explosion.
  const SpringRun slow = Settle(0.0f, 1.0f, 0.1f);
  EXPECT_EQ(slow.raise, 1.0f);
  EXPECT_LT(slow.highest, 1.02f);
  const SpringRun fast = Settle(0.0f, 1.0f, 1.0f / 240);
  EXPECT_NEAR(slow.highest, fast.highest, 0.002f);
}

TEST(RaiseSpring, PutAwayItStopsAtZeroRatherThanSwingingBelow) {
  float raise = 0.01f, velocity = -5.0f;
  HandsetLayout::StepRaise(raise, velocity, 0.0f, 0.033f);
  EXPECT_EQ(raise, 0.0f);
  EXPECT_EQ(velocity, 0.0f);
}

TEST(FrameDelta, IsZeroAtFirstTheTimeSinceAfterAndATenthOfASecondAtMost) {
  EXPECT_EQ(HandsetLayout::FrameDelta(5000, 0), 0.0f);
  EXPECT_FLOAT_EQ(HandsetLayout::FrameDelta(5033, 5000), 0.033f);
  EXPECT_FLOAT_EQ(HandsetLayout::FrameDelta(95000, 5000), 0.1f);
}

// [SECTION] The 3D handset's swing and its projected display

TEST(HandsetSwing, ComesInFromTheSideItLivesOnAndRestsInTheHandsOwnPose) {
  const Placement p = HandsetLayout::Place(1920, 1080, 0.78f, true);
  const float hand[3] = {0.01f, -0.02f, 0.03f};
  const HandsetLayout::Swing up = HandsetLayout::SwingFor(1.0f, true, p, 0.0f, hand);
  EXPECT_EQ(up.shiftX, 0.0f);
  EXPECT_EQ(up.shiftY, 0.0f);
  EXPECT_FLOAT_EQ(up.turn, 0.01f);
  EXPECT_FLOAT_EQ(up.tilt, -0.02f);
  EXPECT_FLOAT_EQ(up.roll, 0.03f);
  const HandsetLayout::Swing right = HandsetLayout::SwingFor(0.0f, true, p, 2.0f, hand);
  const HandsetLayout::Swing left = HandsetLayout::SwingFor(0.0f, false, p, 2.0f, hand);
  EXPECT_FLOAT_EQ(right.shiftX, 1.15f * p.width + 2.0f);
  EXPECT_FLOAT_EQ(left.shiftX, -1.15f * p.width + 2.0f);
  EXPECT_FLOAT_EQ(right.shiftY, 1.1f * p.phoneHeight);
  EXPECT_FLOAT_EQ(right.turn, 0.91f);
  EXPECT_FLOAT_EQ(left.turn, -0.89f);
  EXPECT_FLOAT_EQ(right.tilt, 0.33f);
  EXPECT_FLOAT_EQ(right.roll, 0.03f - 0.45f);
  EXPECT_FLOAT_EQ(left.roll, 0.03f + 0.45f);
}

TEST(ProjectedDisplay, ACursorMapsBackThroughATurnedAndShearedDisplay) {
  // The display turned and leaning: top-left, top-right, bottom-left.
  const float corners[6] = {1000, 300, 1350, 360, 950, 820};
  for (const float u : {0.0f, 0.25f, 1.0f}) {
    for (const float v : {0.0f, 0.5f, 0.9f}) {
      float px, py, bu, bv;
      HandsetLayout::Project(corners, u, v, px, py);
      ASSERT_TRUE(HandsetLayout::Unproject(corners, px, py, bu, bv));
      EXPECT_NEAR(bu, u, 1e-4f);
      EXPECT_NEAR(bv, v, 1e-4f);
    }
  }
  float u, v;
  ASSERT_TRUE(HandsetLayout::Unproject(corners, 1000, 300, u, v));
  EXPECT_EQ(u, 0.0f);
  EXPECT_EQ(v, 0.0f);
  // Outside the display the numbers run past 0..1: the widgets see a pointer off the canvas.
  ASSERT_TRUE(HandsetLayout::Unproject(corners, 900, 200, u, v));
  EXPECT_TRUE(u < 0.0f || v < 0.0f);
}

TEST(ProjectedDisplay, ADisplaySeenEdgeOnMapsNothing) {
  const float flat[6] = {1000, 300, 1350, 300, 1175, 300};  // all on one line
  const float sliver[6] = {1000, 300, 1001, 300, 1000, 300.9f};  // a determinant of 0.9
  float u = 7, v = 7;
  EXPECT_FALSE(HandsetLayout::Unproject(flat, 1100, 300, u, v));
  EXPECT_FALSE(HandsetLayout::Unproject(sliver, 1000.5f, 300.2f, u, v));
  EXPECT_EQ(u, 7.0f);
}

}  // namespace
