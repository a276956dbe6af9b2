// The browser's page pictures decoded by the Windows Imaging Component under wine64, on a
// thread of their own in the multi-threaded apartment as the page worker decodes them: each
// kind of PNG gives the pixels the native decoder gives for it, and a picture larger than
// its page entry is refused.
#include <gtest/gtest.h>
#include <windows.h>

#include <thread>

#include "data/PictureDecoder.h"
#include "tests/native/phone/apps/PngFixtures.h"

namespace {

TEST(PageImagingOnWindows, EachKindOfPngDecodesAsTheNativeDecoderDoes) {
  // A thread of its own, as the worker's: the test's thread may already be in an apartment.
  std::thread worker([] {
    PictureDecoder::ThreadImaging* imaging = PictureDecoder::OpenThreadImaging();
    ASSERT_NE(imaging, nullptr);
    for (const pngfixture::Fixture& f : pngfixture::Fixtures()) {
      PictureDecoder::Picture picture;
      ASSERT_TRUE(PictureDecoder::DecodeBytes(imaging, f.png.data(), static_cast<uint32_t>(f.png.size()), f.width,
                                              f.height, picture))
          << f.name;
      EXPECT_EQ(picture.width, f.width) << f.name;
      EXPECT_EQ(picture.height, f.height) << f.name;
      EXPECT_EQ(picture.pixels, f.bgra) << f.name;
      // One pixel narrower than the picture: refused before its pixels are made.
      PictureDecoder::Picture refused;
      EXPECT_FALSE(PictureDecoder::DecodeBytes(imaging, f.png.data(), static_cast<uint32_t>(f.png.size()),
                                               f.width - 1, f.height, refused))
          << f.name;
      EXPECT_TRUE(refused.pixels.empty());
    }
    const uint8_t junk[] = {'n', 'o', 'p', 'e'};
    PictureDecoder::Picture none;
    EXPECT_FALSE(PictureDecoder::DecodeBytes(imaging, junk, sizeof junk, 100, 100, none));
    PictureDecoder::CloseThreadImaging(imaging);
  });
  worker.join();
}

}  // namespace
