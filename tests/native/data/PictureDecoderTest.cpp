// The native decoder's checks before stb_image reads a JPEG: a photo as the game writes it
// decodes, and the same photo with a scan using a Huffman table no segment defined is refused
// (stb would decode it with whatever its memory held: under the sanitizers, a read far
// outside the table).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "data/PictureDecoder.h"
#include "sim/SimImaging.h"
#include "tests/native/TestSupport.h"

namespace {

// Where the first segment with marker sits in a JPEG (its 0xFF), or npos.
size_t FirstSegment(const std::string& jpeg, uint8_t marker) {
  size_t i = 2;
  while (i + 4 <= jpeg.size() && static_cast<uint8_t>(jpeg[i]) == 0xFF) {
    if (static_cast<uint8_t>(jpeg[i + 1]) == marker) return i;
    i += 2 + (static_cast<uint8_t>(jpeg[i + 2]) << 8 | static_cast<uint8_t>(jpeg[i + 3]));
  }
  return std::string::npos;
}

struct DamageCase {
  const char* name;
  uint8_t marker;  // the segment damaged
  size_t offset;   // from its 0xFF
  uint8_t value;
  bool decodes;
};

// stb_image_write's baseline JPEG defines Huffman tables 0 and 1 of each class; its scan's
// first component (at offset 6 of the scan's segment) uses DC 0 and AC 0.
const DamageCase kDamages[] = {
    {"as written", 0xDA, 6, 0x00, true},
    {"a scan using a DC table no segment defined", 0xDA, 6, 0x20, false},
};

class JpegDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(JpegDamage, IsRefusedBeforeStbReadsIt) {
  const DamageCase c = GetParam();
  const testsupport::TempDir dir;
  ASSERT_TRUE(sim::WriteJpeg(dir / "photo.jpg", 64, 48, sim::MakePhoto(64, 48, 3)));
  std::string jpeg = testsupport::ReadFile(dir / "photo.jpg");
  const size_t at = FirstSegment(jpeg, c.marker);
  ASSERT_NE(at, std::string::npos);
  jpeg[at + c.offset] = static_cast<char>(c.value);
  PictureDecoder::Picture picture;
  EXPECT_EQ(PictureDecoder::DecodeMemory(jpeg.data(), static_cast<uint32_t>(jpeg.size()), 256, picture), c.decodes);
  if (c.decodes) {
    EXPECT_EQ(picture.width, 64u);
    EXPECT_EQ(picture.pixels.size(), size_t{64} * 48 * 4);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, JpegDamage, ::testing::ValuesIn(kDamages), testsupport::RowName<DamageCase>);

}  // namespace
