// The native decoder's checks before stb_image reads a JPEG: a photo as the game writes it
// decodes, and the same photo is refused with a scan using a Huffman table no segment defined
// (stb would decode it with whatever its memory held: under the sanitizers, a read far
// outside the table) or with a Huffman table of more than 256 symbols, even one no scan uses
// (stb would write past the table's arrays into the rest of its own record, where the
// sanitizers cannot see it, and go on decoding). What stb makes of a picture let through
// depends on what its memory held: the decodes here run with glibc handing out memory filled
// with zeros, with which stb decodes each of these pictures whole, so that a picture let
// through shows as one decoded.
#include <gtest/gtest.h>

#include <malloc.h>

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

// A Huffman table segment for AC table 3, which no scan of the photo uses: count symbols (256
// to 510), 255 of them 16 bits long and the rest 15, a prefix code stb builds.
std::string UnusedHuffmanTable(uint32_t count) {
  const uint32_t length = 2 + 1 + 16 + count;
  std::string segment = {'\xFF', '\xC4', static_cast<char>(length >> 8), static_cast<char>(length & 0xFF), '\x13'};
  segment += std::string(14, '\0');
  segment += static_cast<char>(count - 255);
  segment += static_cast<char>(255);
  for (uint32_t i = 0; i < count; ++i) segment += static_cast<char>(i);
  return segment;
}

struct DamageCase {
  const char* name;
  void (*damage)(std::string& jpeg);
  bool decodes;
};

// stb_image_write's baseline JPEG defines Huffman tables 0 and 1 of each class; its scan's
// first component (at offset 6 of the scan's segment) uses DC 0 and AC 0.
const DamageCase kDamages[] = {
    {"as written", [](std::string&) {}, true},
    {"a scan using a DC table no segment defined", [](std::string& jpeg) { jpeg[FirstSegment(jpeg, 0xDA) + 6] = 0x20; },
     false},
    {"a table of 256 symbols", [](std::string& jpeg) { jpeg.insert(FirstSegment(jpeg, 0xDA), UnusedHuffmanTable(256)); },
     true},
    {"a table of 257 symbols", [](std::string& jpeg) { jpeg.insert(FirstSegment(jpeg, 0xDA), UnusedHuffmanTable(257)); },
     false},
};

class JpegDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(JpegDamage, IsRefusedBeforeStbReadsIt) {
  const DamageCase c = GetParam();
  const testsupport::TempDir dir;
  ASSERT_TRUE(sim::WriteJpeg(dir / "photo.jpg", 64, 48, sim::MakePhoto(64, 48, 3)));
  std::string jpeg = testsupport::ReadFile(dir / "photo.jpg");
  ASSERT_NE(FirstSegment(jpeg, 0xDA), std::string::npos);
  c.damage(jpeg);
  PictureDecoder::Picture picture;
  mallopt(M_PERTURB, 0xFF);  // new blocks filled with 0xFF ^ 0xFF
  const bool decoded = PictureDecoder::DecodeMemory(jpeg.data(), static_cast<uint32_t>(jpeg.size()), 256, picture);
  mallopt(M_PERTURB, 0);
  EXPECT_EQ(decoded, c.decodes);
  if (c.decodes) {
    EXPECT_EQ(picture.width, 64u);
    EXPECT_EQ(picture.pixels.size(), size_t{64} * 48 * 4);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, JpegDamage, ::testing::ValuesIn(kDamages), testsupport::RowName<DamageCase>);

}  // namespace
