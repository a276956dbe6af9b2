// The HUD benchmarks' check that a timed frame drew what a warm frame draws: a frame that
// draws otherwise must fail it, whichever way it differs, and a frame as any one of the warm
// frames must pass.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "benchmarks/WarmFrames.h"
#include "sim/SimDraw.h"

namespace {

using sim::DrawOp;

sim::DisplayList DrawnList(std::initializer_list<DrawOp> ops) {
  sim::DisplayList list;
  for (const DrawOp op : ops) {
    sim::DrawItem item;
    item.op = op;
    list.items.push_back(item);
  }
  return list;
}

// Two warm frames of a screen with a caret: shown in the second, not in the first.
benchsupport::WarmFrames CaretScreenWarm() {
  benchsupport::WarmFrames warm;
  benchsupport::NoteWarmFrame(warm, DrawnList({DrawOp::Rect, DrawOp::Sprite, DrawOp::Text, DrawOp::Text}));
  benchsupport::NoteWarmFrame(warm, DrawnList({DrawOp::Rect, DrawOp::Sprite, DrawOp::Text, DrawOp::Text, DrawOp::Rect}));
  return warm;
}

TEST(WarmFrames, AFrameThatDrawsOtherwiseFailsTheCheck) {
  struct Timed {
    const char* name;
    std::initializer_list<DrawOp> ops;
    bool drewAsWarm;
  };
  const Timed frames[] = {
      {"as the first warm frame", {DrawOp::Rect, DrawOp::Sprite, DrawOp::Text, DrawOp::Text}, true},
      {"as the second (the caret shown)", {DrawOp::Rect, DrawOp::Sprite, DrawOp::Text, DrawOp::Text, DrawOp::Rect}, true},
      {"nothing", {}, false},
      {"an item fewer", {DrawOp::Rect, DrawOp::Sprite, DrawOp::Text}, false},
      {"an item more", {DrawOp::Rect, DrawOp::Sprite, DrawOp::Text, DrawOp::Text, DrawOp::Rect, DrawOp::Rect}, false},
      {"another kind in an item's place", {DrawOp::Rect, DrawOp::Quad, DrawOp::Text, DrawOp::Text}, false},
      {"the same kinds in another order", {DrawOp::Sprite, DrawOp::Rect, DrawOp::Text, DrawOp::Text}, false},
      {"the first warm frame's items and a device quad", {DrawOp::Rect, DrawOp::Sprite, DrawOp::Text, DrawOp::Text, DrawOp::DeviceQuad},
       false},
  };
  const benchsupport::WarmFrames warm = CaretScreenWarm();
  for (const Timed& frame : frames) {
    EXPECT_EQ(benchsupport::DrewAsWarm(warm, DrawnList(frame.ops)), frame.drewAsWarm) << frame.name;
  }
}

TEST(WarmFrames, OnlyTheFramesNotedSinceTheyWereForgottenCount) {
  benchsupport::WarmFrames warm = CaretScreenWarm();
  benchsupport::ForgetWarmFrames(warm);
  // Nothing noted: no frame drew as a warm one.
  EXPECT_FALSE(benchsupport::DrewAsWarm(warm, DrawnList({DrawOp::Rect, DrawOp::Sprite, DrawOp::Text, DrawOp::Text})));
  // Another case's warm frame, noted into the room the first case's frames left.
  benchsupport::NoteWarmFrame(warm, DrawnList({DrawOp::Triangles}));
  EXPECT_TRUE(benchsupport::DrewAsWarm(warm, DrawnList({DrawOp::Triangles})));
  EXPECT_FALSE(benchsupport::DrewAsWarm(warm, DrawnList({DrawOp::Rect, DrawOp::Sprite, DrawOp::Text, DrawOp::Text})));
  EXPECT_FALSE(benchsupport::DrewAsWarm(
      warm, DrawnList({DrawOp::Rect, DrawOp::Sprite, DrawOp::Text, DrawOp::Text, DrawOp::Rect})));
}

TEST(WarmFrames, AFrameThatDrewNothingNeverPasses) {
  benchsupport::WarmFrames warm;
  benchsupport::NoteWarmFrame(warm, DrawnList({}));
  EXPECT_FALSE(benchsupport::DrewAsWarm(warm, DrawnList({})));
}

}  // namespace
