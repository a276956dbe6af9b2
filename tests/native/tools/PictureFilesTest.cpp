// The PNG files the contact sheet and the simulated game's screen pictures are kept in: what
// is written decodes back to the same pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "data/PictureDecoder.h"
#include "tests/native/TestSupport.h"
#include "tools/picture/Picture.h"

namespace {

// A screen's kinds of content in one image: flat areas, a gradient, a row-to-row pattern
// and noise, with alpha that varies too.
Picture::Image ScreenLike(int width, int height) {
  // The top quarter keeps this opaque fill, because the loop skips those rows.
  Picture::Image image(width, height, 0xFF202830);
  // A fixed start makes every call with the same size give the same picture.
  uint32_t noise = 12345;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint32_t& p = image.argb[static_cast<size_t>(y) * width + x];
      // The bounds use whole-number division: 17 rows split at 4, 8 and 12, while a height of 1
      // puts every bound at 0, so its single pixel is noise.
      if (y < height / 4) continue;
      if (y < height / 2) {
        // Red climbs from 0 to 254 across 480 columns; blue is the row's low byte, so it starts
        // again from 0 at row 256.
        p = 0xFF000000u | (static_cast<uint32_t>(x * 255 / width) << 16) | static_cast<uint32_t>(y & 0xFF);
      } else if (y < 3 * height / 4) {
        p = ((x + y) % 7 == 0) ? 0x80FFFFFFu : 0xFF0A5F9Bu;
      } else {
        // Unsigned arithmetic wraps at 32 bits, and the whole word becomes the pixel, alpha
        // included.
        noise = noise * 1103515245u + 12345u;
        p = noise;
      }
    }
  }
  return image;
}

struct FileCase {
  const char* name;
  int width, height;
  bool withAlpha;
};

class PictureFiles : public ::testing::TestWithParam<FileCase> {};

TEST_P(PictureFiles, DecodeBackToTheSamePixels) {
  const FileCase& c = GetParam();
  const Picture::Image image = ScreenLike(c.width, c.height);
  testsupport::TempDir dir;
  std::string error;
  ASSERT_TRUE(Picture::WritePng(image, dir / "picture.png", c.withAlpha, error)) << error;

  PictureDecoder::Picture decoded;
  ASSERT_TRUE(PictureDecoder::DecodeFile(dir / "picture.png", 4096, decoded));
  // The sizes must match before the loop, which indexes the decoded pixels by the source image's
  // count.
  ASSERT_EQ(decoded.width, static_cast<uint32_t>(c.width));
  ASSERT_EQ(decoded.height, static_cast<uint32_t>(c.height));
  // Mismatches are counted so that a bad 480 x 720 picture gives one failure, not up to 345600.
  size_t wrong = 0;
  for (size_t i = 0; i < image.argb.size(); ++i) {
    // Without alpha the pixels must come back opaque: 0x80FFFFFF is expected as 0xFFFFFFFF.
    const uint32_t want = c.withAlpha ? image.argb[i] : (image.argb[i] | 0xFF000000u);
    const uint8_t* bgra = &decoded.pixels[i * 4];
    // Bytes 9B 5F 0A FF become 0xFF0A5F9B. Each is widened first, since a plain byte would shift
    // as a signed int.
    const uint32_t got = (uint32_t{bgra[3]} << 24) | (uint32_t{bgra[2]} << 16) | (uint32_t{bgra[1]} << 8) | bgra[0];
    if (got != want) ++wrong;
  }
  EXPECT_EQ(wrong, 0u) << "of " << image.argb.size() << " pixels";
}

INSTANTIATE_TEST_SUITE_P(Table, PictureFiles,
                         ::testing::Values(FileCase{"Screen", 480, 720, false}, FileCase{"ScreenWithAlpha", 480, 720, true},
                                           FileCase{"OnePixel", 1, 1, true}, FileCase{"OddWidth", 333, 17, false}),
                         testsupport::RowName<FileCase>);

TEST(PictureFilesRefused, AnEmptyImageOrAFolderThatIsNotThereIsAnError) {
  testsupport::TempDir dir;
  std::string error;
  EXPECT_FALSE(Picture::WritePng(Picture::Image(), dir / "empty.png", false, error));
  EXPECT_NE(error.find("empty.png"), std::string::npos) << error;
  error.clear();
  // The image is a valid one here, leaving the absent folder as the reason to refuse.
  EXPECT_FALSE(Picture::WritePng(ScreenLike(8, 8), dir / "missing/picture.png", false, error));
  EXPECT_NE(error.find("missing/picture.png"), std::string::npos) << error;
}

}  // namespace
