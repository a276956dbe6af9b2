// Textures of our own copied from the game's: the copy with its mip chain averaged on the
// processor, kept by name for the run (a failed one too), and every raster it will not read
// whole refused with its line.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "host/HostMemory.h"
#include "phone/kit/SpriteCache.h"
#include "phone/shell/RasterTexture.h"
#include "sim/SimRender.h"
#include "tests/native/ProcessState.h"
#include "tests/native/phone/shell/HandsetFixtures.h"

namespace {

using testsupport::Flat;
using testsupport::LitGame;

// A 5 x 3 picture whose pixels differ: channel values that show the averaging.
Txd::Texture FiveByThree() {
  Txd::Texture texture = Flat("odd", 5, 3, 0);
  for (uint32_t i = 0; i < 15; ++i) texture.levels[0][i] = 0xFF000000u | (i * 16) << 16 | (255 - i * 16) << 8 | i;
  return texture;
}

std::vector<uint32_t> Level(render::Texture* texture, size_t level) {
  return sim::SimRender::Pixels(texture->levels[level].get());
}

TEST(MipLevels, EachPixelIsTheRoundedAverageOfTheFourAboveItTheLastRowAndColumnRepeated) {
  // 5 x 3: level 1 is 2 x 1, level 2 is 1 x 1.
  const uint32_t pixels[15] = {0x00000000, 0x00000004, 0x00000010, 0x00000020, 0x000000FF,
                               0x00000001, 0x00000002, 0x00000030, 0x00000040, 0x000000FF,
                               0x10000000, 0x10000000, 0x10000000, 0x10000000, 0xFF0000FF};
  uint32_t half[2] = {};
  RasterTexture::Halve(pixels, 5, 3, half);
  EXPECT_EQ(half[0], 0x00000002u);  // (0 + 4 + 1 + 2 + 2) / 4, rounded down
  EXPECT_EQ(half[1], 0x00000028u);  // (16 + 32 + 48 + 64 + 2) / 4
  uint32_t quarter = 0;
  RasterTexture::Halve(half, 2, 1, &quarter);  // the single row repeated
  EXPECT_EQ(quarter, 0x00000015u);  // (2 + 40 + 2 + 40 + 2) / 4
  const uint32_t one = 0x80FF40C0;
  uint32_t same = 0;
  RasterTexture::Halve(&one, 1, 1, &same);
  EXPECT_EQ(same, one);
}

TEST(RasterCopies, AreMadeWithAFullChainAndKeptByName) {
  OSTRELLE_IN_RESET_PROCESS([] {
    LitGame lit({FiveByThree(), Flat("dot", 1, 1, 0x80102030)});
    render::Texture* odd = RasterTexture::Get("odd");
    ASSERT_NE(odd, nullptr);
    ASSERT_EQ(odd->levels.size(), 3u);
    EXPECT_EQ(odd->levels[1]->desc.width, 2u);
    EXPECT_EQ(odd->levels[1]->desc.height, 1u);
    EXPECT_EQ(odd->levels[0]->desc.pool, render::Pool::Managed) << "it lives through a reset";
    EXPECT_EQ(Level(odd, 0), FiveByThree().levels[0]);
    std::vector<uint32_t> half(2);
    RasterTexture::Halve(FiveByThree().levels[0].data(), 5, 3, half.data());
    EXPECT_EQ(Level(odd, 1), half);
    render::Texture* dot = RasterTexture::Get("dot");
    ASSERT_NE(dot, nullptr);
    EXPECT_EQ(dot->levels.size(), 1u);
    EXPECT_EQ(Level(dot, 0), std::vector<uint32_t>{0x80102030});
    // Asked again: the same copy, no second lock of the game's raster.
    lit.Recorder().ClearCalls();
    EXPECT_EQ(RasterTexture::Get("odd"), odd);
    EXPECT_TRUE(lit.Recorder().Calls().empty());
    EXPECT_EQ(lit.Lines(), (std::vector<std::string>{"phone: odd ready for the light", "phone: dot ready for the light"}));
    // The game's raster was let go: it copies again under another name.
    EXPECT_NE(RasterTexture::ForTexture(SpriteCache::Get("odd"), "odd again"), nullptr);
    EXPECT_TRUE(lit.Recorder().Faults().empty());
    EXPECT_TRUE(lit.game.Faults().empty());
  });
}

// The game's raster behind the "square" texture of the fixture's dictionary.
HostAddr SquareRaster() {
  return HostMem::Read32(SpriteCache::Get("square") + HostOffset::TextureRaster);
}

// How a copy ends for each way the raster or the device can fail it: "could not be copied"
// only when a raster was there to copy, and never a second attempt.
struct RasterTextureRefusal {
  const char* name;
  const char* texture;
  std::function<void(LitGame&)> arrange;
  const char* line;  // nullptr: nothing logged
};

TEST(RasterCopies, ARasterThatCannotBeCopiedWholeLeavesAnEmptyEntryForTheRun) {
  const RasterTextureRefusal refusals[] = {
      {"no such texture", "missing", [](LitGame&) {}, nullptr},
      {"a compressed raster", "dxt", [](LitGame&) {}, "phone: dxt could not be copied for the light"},
      // A driver may pad a 16-bit raster's rows as wide as 32-bit ones: the depth decides.
      {"a 16-bit raster whose rows are as wide as 32-bit ones", "square",
       [](LitGame& lit) { lit.game.Poke32(SquareRaster() + HostOffset::RasterDepth, 16); },
       "phone: square could not be copied for the light"},
      {"a stride narrower than a row", "square",
       [](LitGame& lit) { lit.game.Textures().NarrowNextRasterLock(); }, "phone: square could not be copied for the light"},
      {"a raster that will not lock", "square", [](LitGame& lit) { lit.game.Textures().FailNextRasterLock(); }, nullptr},
      {"no texture of our own", "square", [](LitGame& lit) { lit.Recorder().FailCreations(1); },
       "phone: square could not be copied for the light"},
      {"a level that will not lock", "square", [](LitGame& lit) { lit.Recorder().FailLockAfter(1); },
       "phone: square could not be copied for the light"},
  };
  for (const RasterTextureRefusal& r : refusals) {
    OSTRELLE_IN_RESET_PROCESS([&r] {
      LitGame lit({Flat("dxt", 8, 8, 0xFF204060, Txd::Storage::Dxt1), Flat("square", 4, 4, 0xFF808080)});
      r.arrange(lit);
      EXPECT_EQ(RasterTexture::Get(r.texture), nullptr) << r.name;
      // Asked again in later frames: the same empty answer, nothing tried or logged again.
      lit.Recorder().ClearCalls();
      EXPECT_EQ(RasterTexture::Get(r.texture), nullptr) << r.name;
      EXPECT_TRUE(lit.Recorder().Calls().empty()) << r.name;
      const std::vector<std::string> lines = lit.Lines();
      if (r.line) {
        EXPECT_EQ(lines, std::vector<std::string>{r.line}) << r.name;
      } else {
        EXPECT_TRUE(lines.empty()) << r.name << ": " << (lines.empty() ? "" : lines[0]);
      }
      // Nothing of ours left alive on the device, and the game's raster let go: at 32 bits a
      // pixel it copies under another name.
      EXPECT_EQ(lit.Recorder().LiveObjects(), 0) << r.name;
      EXPECT_TRUE(lit.game.Faults().empty()) << r.name;
      lit.game.Poke32(SquareRaster() + HostOffset::RasterDepth, 32);
      EXPECT_NE(RasterTexture::ForTexture(SpriteCache::Get("square"), "square again"), nullptr) << r.name;
    });
  }
}

}  // namespace
