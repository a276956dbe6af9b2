// The simulated game's stand-ins for the four arcade games' dictionaries, read back as the
// game's texture store reads them: every sprite the game names is there, with pixels drawn,
// and the grounds that are laid side by side tile without a seam (each edge continues into
// the opposite one about as smoothly as neighbouring columns inside the picture do).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "sim/SimArcadeTextures.h"
#include "tests/native/TestSupport.h"
#include "tools/txd/TxdReader.h"

namespace {

// One row per dictionary: the base name of its .txd file under models/txd, the sprites it must
// hold, and those of them that are laid side by side. Each name in tiling must also stand in
// sprites, because the seam check passes over a name it can't find and only the sprite check fails
// on it.
struct Dictionary {
  const char* name;
  std::vector<std::string> sprites;
  std::vector<std::string> tiling;
};
// GoogleTest finds this by argument-dependent lookup, so a failing row is reported by its name.
void PrintTo(const Dictionary& c, std::ostream* os) { *os << c.name; }

const std::vector<Dictionary> kDictionaries = {
    {"LD_SPAC",
     {"backgnd", "layer", "rockshp", "thrustG", "dark", "light", "white", "shoot", "Health", "power", "DUALITY", "black",
      "ex1", "ex2", "ex3", "ex4"},
     {"backgnd", "layer"}},
    {"ld_grav",
     {"sky", "beea", "flwra", "ghost", "leaf", "flwr", "thorn", "bee1", "bee2", "hive", "timer", "bumble", "playw",
      "playy", "hiscorew", "hiscorey", "exitw", "exity"},
     {"sky"}},
    {"LD_NONE",
     {"ship", "ship2", "ship3", "shoot", "light", "force", "warp", "shpnorm", "shpwarp", "title", "explm01", "explm02",
      "explm03", "explm04", "explm05", "explm06", "explm07", "explm08", "explm09", "explm10", "explm11", "explm12"},
     {}},
    {"ld_shtr",
     {"splsh", "bstars", "hi_a", "hi_b", "hi_c", "un_a", "un_b", "un_c", "ship", "fire", "ufo", "nmef", "ex1", "ex2",
      "ex3", "ex4", "pa", "pm2", "pm3", "ps1", "ps2", "ps3"},
     {"bstars"}},
};

// The mean difference of two columns (or rows), channel by channel.
double MeanDifference(const std::vector<uint32_t>& pixels, int width, int height, bool columns, int a, int b) {
  // The four channels are summed and only the number of pixels divides them, so the result runs
  // from 0 to 1020. Two columns that differ everywhere by 10 in one channel and 6 in another give
  // 16.
  double sum = 0;
  const int count = columns ? height : width;
  for (int i = 0; i < count; ++i) {
    const uint32_t p = columns ? pixels[size_t(i) * width + a] : pixels[size_t(a) * width + i];
    const uint32_t q = columns ? pixels[size_t(i) * width + b] : pixels[size_t(b) * width + i];
    // The casts to int come before the subtraction; unsigned, a darker p would wrap to a huge
    // difference.
    for (int shift = 0; shift < 32; shift += 8) sum += std::abs(int(p >> shift & 0xFF) - int(q >> shift & 0xFF));
  }
  return sum / count;
}

class ArcadeDictionaries : public ::testing::TestWithParam<Dictionary> {};

TEST_P(ArcadeDictionaries, HoldEverySpriteAndTileTheirGrounds) {
  const Dictionary c = GetParam();
  testsupport::TempDir dir;
  std::string error;
  ASSERT_TRUE(sim::SimArcadeTextures::Write(dir.Path(), error)) << error;
  const std::string bytes = testsupport::ReadFile(dir / ("models/txd/" + std::string(c.name) + ".txd"));
  Txd::Dictionary read;
  ASSERT_TRUE(TxdReader::Read(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), read, error)) << error;
  for (const std::string& sprite : c.sprites) {
    const Txd::Texture* found = nullptr;
    for (const Txd::Texture& texture : read.textures) {
      if (texture.name == sprite) found = &texture;
    }
    ASSERT_NE(found, nullptr) << sprite;
    int lit = 0;
    // The top byte is alpha: a pixel counts as drawn when it isn't fully transparent, whatever its
    // colour.
    for (uint32_t pixel : found->levels[0]) lit += (pixel >> 24) != 0;
    EXPECT_GT(lit, 0) << sprite << " is drawn";
  }
  // The names in a row are distinct and each was found above, so an equal count also rules out
  // extra and duplicate textures.
  EXPECT_EQ(read.textures.size(), c.sprites.size());
  for (const std::string& sprite : c.tiling) {
    for (const Txd::Texture& texture : read.textures) {
      if (texture.name != sprite) continue;
      const std::vector<uint32_t>& pixels = texture.levels[0];
      const int w = texture.width, h = texture.height;
      double inside = 0;
      // The roughest step between neighbours sets the limit for the seam: with steps of 3, 5 and
      // 4, a wrap from the last column to the first may differ by up to 5.
      for (int i = 0; i + 1 < w; ++i) inside = std::max(inside, MeanDifference(pixels, w, h, true, i, i + 1));
      EXPECT_LE(MeanDifference(pixels, w, h, true, w - 1, 0), inside) << sprite << ": right edge into left";
      // Start again from zero, or a rough step between columns would excuse a seam between rows.
      inside = 0;
      for (int i = 0; i + 1 < h; ++i) inside = std::max(inside, MeanDifference(pixels, w, h, false, i, i + 1));
      EXPECT_LE(MeanDifference(pixels, w, h, false, h - 1, 0), inside) << sprite << ": bottom edge into top";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Table, ArcadeDictionaries, ::testing::ValuesIn(kDictionaries), testsupport::RowName<Dictionary>);

}  // namespace
