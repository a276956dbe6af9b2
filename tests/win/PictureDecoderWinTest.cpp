// GDI+ decoding our own logos under wine64, from the program's resources through the
// shell's memory stream and from a file: the same size and pixels both ways, blue, green,
// red, alpha in memory, and the size cap leaving the pixels out.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "data/ModuleResource.h"
#include "data/PictureDecoder.h"

namespace {

TEST(PictureDecoderOnWindows, OurLogoDecodesFromMemoryAndFromAFile) {
  const ModuleResource logo = LoadModuleResource(103);  // ostrelle.png, 88 x 88
  ASSERT_NE(logo.data, nullptr);
  ASSERT_TRUE(PictureDecoder::Begin());
  PictureDecoder::Picture memory;
  ASSERT_TRUE(PictureDecoder::DecodeMemory(logo.data, logo.size, 4096, memory));
  EXPECT_EQ(memory.width, 88u);
  EXPECT_EQ(memory.height, 88u);
  ASSERT_EQ(memory.pixels.size(), 88u * 88 * 4);
  // The ring's top is drawn in the trainer's amber, 0xF5A31A, opaque; the corner is clear.
  const uint8_t* ring = &memory.pixels[(10 * 88 + 44) * 4];
  EXPECT_NEAR(ring[0], 0x1A, 2);
  EXPECT_NEAR(ring[1], 0xA3, 2);
  EXPECT_NEAR(ring[2], 0xF5, 2);
  EXPECT_EQ(ring[3], 255);
  EXPECT_EQ(memory.pixels[3], 0) << "the corner is transparent";

  char folder[MAX_PATH];
  ASSERT_GT(GetTempPathA(MAX_PATH, folder), 0u);
  const std::string path = std::string(folder) + "ostrelle-decoder-test.png";
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fwrite(logo.data, 1, logo.size, file);
  std::fclose(file);
  PictureDecoder::Picture fromFile;
  EXPECT_TRUE(PictureDecoder::DecodeFile(path, 4096, fromFile));
  EXPECT_EQ(fromFile.pixels, memory.pixels);

  PictureDecoder::Picture capped;
  EXPECT_TRUE(PictureDecoder::DecodeMemory(logo.data, logo.size, 64, capped));
  EXPECT_EQ(capped.width, 88u);
  EXPECT_TRUE(capped.pixels.empty()) << "larger than allowed: the size only";
  PictureDecoder::Picture broken;
  EXPECT_FALSE(PictureDecoder::DecodeMemory("not a picture", 13, 4096, broken));
  EXPECT_FALSE(PictureDecoder::DecodeFile(path + ".missing", 4096, broken));
  PictureDecoder::End();
  DeleteFileA(path.c_str());
}

}  // namespace
