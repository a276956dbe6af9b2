// Pictures as square textures, and the photo cropper: what a crop keeps, the crop written
// back over the photo (read back), the photo never lost when the disk fills or another
// program holds it, the running count before, during and after a crop held on its thread,
// and a thread that cannot start. The crop's thread is always the test's to run: nothing
// here waits on timing.
//
// Index
//   [SECTION] Square textures
//   [SECTION] What a crop keeps
//   [SECTION] Crops on disk
//   [SECTION] The crop's thread
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/Platform.h"
#include "phone/kit/Pictures.h"
#include "tests/native/GameFixtures.h"
#include "tests/native/phone/apps/PhotoFixtures.h"

using testsupport::CheckedGame;
using testsupport::HeldCrop;
using testsupport::PixelAt;
using testsupport::ReadBack;
using testsupport::ReadFile;
using testsupport::WriteBands;

namespace {

// Writes pictures of known colours into a CheckedGame's folder, hands them to Pictures or
// PhotoCropper, and judges the result by sampled pixels, raw file bytes and the logged lines. The
// crop tests follow one order: write the photo, make a HeldCrop, call Start, then Run the waiting
// thread before looking at the file. Idle and TakeEnded are state that Start and the crop's thread
// share across calls, which is why these tests run in fresh processes. The last test makes no
// HeldCrop and joins the simulated process's threads instead.
constexpr uint32_t kPicturesRed = 0xFFFF0000, kPicturesGreen = 0xFF00FF00, kPicturesBlue = 0xFF0000FF;
constexpr float kPortrait = 0.7494145f;

// The limits of 200 and 60 leave room for what JPEG compression and scaling do to a pure colour.
// Alpha, in the top byte, is not looked at.
bool Reddish(uint32_t c) { return ((c >> 16) & 0xFF) > 200 && ((c >> 8) & 0xFF) < 60 && (c & 0xFF) < 60; }
bool Greenish(uint32_t c) { return ((c >> 8) & 0xFF) > 200 && ((c >> 16) & 0xFF) < 60 && (c & 0xFF) < 60; }
bool Bluish(uint32_t c) { return (c & 0xFF) > 200 && ((c >> 16) & 0xFF) < 60 && ((c >> 8) & 0xFF) < 60; }

// [SECTION] Square textures

// Fresh game processes stay where the photo cropper's thread outlives a test.
TEST(Pictures, APictureBecomesASquareTextureWithItsOwnSize) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    CheckedGame g;
    const std::string path = g.dir / "wide.png";
    WriteBands(path, 64, 32, {32}, {kPicturesRed, kPicturesBlue});
    // The 64 x 32 picture is squeezed into 16 x 16 texels, but the record keeps the file's own
    // size so that the proportions are not lost.
    PictureTexture picture = Pictures::LoadSquareTexture(path, 16);
    ASSERT_NE(picture.texture, 0u);
    EXPECT_EQ(picture.width, 64);
    EXPECT_EQ(picture.height, 32);
    const Txd::Texture* pixels = g.game.Textures().Pixels(picture.texture);
    ASSERT_NE(pixels, nullptr);
    ASSERT_EQ(pixels->width, 16);
    ASSERT_EQ(pixels->height, 16);
    // Index 8 * 16 + 2 is row 8, column 2. Each texel covers 4 source columns, so column 2 comes
    // from x 8 to 11, in the red half, and column 13 below from x 52 to 55, in the blue half.
    EXPECT_TRUE(Reddish(pixels->levels[0][8 * 16 + 2])) << "the left half, squeezed";
    EXPECT_TRUE(Bluish(pixels->levels[0][8 * 16 + 13]));
    // Release clears the caller's record as well as the texture, so the old id cannot be used
    // again by mistake. The count of made textures must return to 0.
    Pictures::ReleaseTexture(picture);
    EXPECT_EQ(picture.texture, 0u);
    EXPECT_EQ(picture.width, 0);
    EXPECT_EQ(g.game.Textures().MadeTextures(), 0);
    EXPECT_TRUE(g.Lines().empty());
  });
}

TEST(Pictures, WithoutADecoderOneLineThenEmptyRecords) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    CheckedGame g;
    // This has to come before the first load, because that load's answer about the decoder is kept
    // for the rest of the process.
    g.game.Process().SetImagingAvailable(false);
    const std::string path = g.dir / "photo.png";
    WriteBands(path, 8, 8, {}, {kPicturesRed});
    for (int i = 0; i < 3; ++i) {
      const PictureTexture picture = Pictures::LoadSquareTexture(path, 128);
      EXPECT_EQ(picture.texture, 0u);
      EXPECT_EQ(picture.width, 0);
    }
    // Bringing the decoder back changes nothing now: the load still fails and the log still holds
    // the single line from the first attempt.
    g.game.Process().SetImagingAvailable(true);
    EXPECT_EQ(Pictures::LoadSquareTexture(path, 128).texture, 0u) << "the first answer stands for the run";
    EXPECT_EQ(g.Lines(), std::vector<std::string>{"picture: no image decoder"});
    EXPECT_EQ(g.game.Textures().MadeTextures(), 0);
  });
}

TEST(Pictures, AMissingOrDamagedFileIsALinePerCallAndNoSize) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    CheckedGame g;
    const std::string missing = g.dir / "gone.jpg", damaged = g.dir / "damaged.jpg";
    // The file opens with the two bytes that start a JPEG and then holds plain text, so it exists
    // and can be read but fails when decoded.
    testsupport::WriteFile(damaged, "\xFF\xD8 not a photo");
    // The missing path stands twice to show that a failure is not remembered by path: each call
    // tries again and logs its own line, unlike the missing decoder.
    for (const std::string& path : {missing, missing, damaged}) {
      const PictureTexture picture = Pictures::LoadSquareTexture(path, 256);
      EXPECT_EQ(picture.texture, 0u);
      EXPECT_EQ(picture.width, 0);
      EXPECT_EQ(picture.height, 0);
    }
    EXPECT_EQ(g.Lines(), (std::vector<std::string>{"picture: could not read " + missing,
                                                   "picture: could not read " + missing,
                                                   "picture: could not read " + damaged}));
  });
}

// [SECTION] What a crop keeps

struct KeepCase {
  const char* name;
  int32_t width, height;
  float aspect;
  int32_t kept;  // 0: the whole picture stays
};

// The wanted width is height x aspect + 0.5, cut to a whole number, and it counts only from 1 up
// to less than the present width. For 810 x 1080 at 0.75 that is 810.5, so 810, which is no
// narrower and gives 0. An aspect of 0.0001 gives 0.608, so 0, which is below 1.
const KeepCase kKeeps[] = {
    {"a 16 by 9 photo keeps 809 of 1920 (1080 x 0.7494145 + 0.5 = 809.87)", 1920, 1080, kPortrait, 809},
    {"a photo narrower than wanted stays whole", 600, 1080, kPortrait, 0},
    {"exactly as wide as wanted stays whole", 810, 1080, 0.75f, 0},
    {"a new width below 1 cuts nothing", 1920, 1080, 0.0001f, 0},
    {"no aspect cuts nothing", 1920, 1080, 0.0f, 0},
    {"a picture of no size cuts nothing", 0, 0, kPortrait, 0},
};

class CropWidth : public ::testing::TestWithParam<KeepCase> {};

TEST_P(CropWidth, FollowsTheRule) {
  const KeepCase c = GetParam();
  EXPECT_EQ(PictureDecoder::CropWidth(c.width, c.height, c.aspect), c.kept);
}

INSTANTIATE_TEST_SUITE_P(Table, CropWidth, ::testing::ValuesIn(kKeeps), testsupport::RowName<KeepCase>);

// [SECTION] Crops on disk

// A 1920 x 1080 photo whose middle 809 columns, from x 555, are green and the rest blue:
// a crop cut one column off shows blue at an edge.
std::string WriteWidePhoto(const CheckedGame& g) {
  const std::string path = g.dir / "Gallery/gallery_1.jpg";
  std::filesystem::create_directories(g.dir / "Gallery");
  // Two edges split the photo into three bands. The crop starts at (1920 - 809) / 2 = 555.5, cut
  // to 555, and ends before 555 + 809 = 1364.
  WriteBands(path, 1920, 1080, {555, 555 + 809}, {kPicturesBlue, kPicturesGreen, kPicturesBlue});
  return path;
}

TEST(PhotoCropper, AWidePhotoIsCutAroundItsCentre) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    CheckedGame g;
    const std::string path = WriteWidePhoto(g);
    // The HeldCrop must exist before Start, so that the new thread waits for Run and the test
    // decides when the crop happens.
    HeldCrop crop;
    PhotoCropper::Start(path, kPortrait);
    crop.Run();
    const PictureDecoder::Picture cropped = ReadBack(path);
    EXPECT_EQ(cropped.width, 809u);
    EXPECT_EQ(cropped.height, 1080u);
    ASSERT_FALSE(cropped.pixels.empty());
    // Columns 0 and 808 are the first and last kept. A cut starting at 554 would bring blue into
    // column 0, and one starting at 556 would bring it into column 808.
    EXPECT_TRUE(Greenish(PixelAt(cropped, 0, 540))) << std::hex << PixelAt(cropped, 0, 540);
    EXPECT_TRUE(Greenish(PixelAt(cropped, 808, 540))) << std::hex << PixelAt(cropped, 808, 540);
    EXPECT_EQ(ReadFile(path).substr(0, 2), "\xFF\xD8") << "written back as a JPEG";
    // The crop goes through a temporary file beside the photo, and none may remain after a success
    // either.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    EXPECT_TRUE(g.Lines().empty()) << "a crop logs nothing";
  });
}

TEST(PhotoCropper, ANarrowerPhotoIsLeftAsItIs) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    CheckedGame g;
    const std::string path = g.dir / "narrow.jpg";
    testsupport::WritePhoto(path, 600, 1080, 0);
    const std::string before = ReadFile(path);
    HeldCrop crop;
    PhotoCropper::Start(path, kPortrait);
    crop.Run();
    // Comparing bytes rather than sizes also catches a photo that was encoded again at the same
    // 600 x 1080.
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
  });
}

// A photo is never lost: whatever fails, the photo stays byte for byte and no temporary
// file is left.
struct PicturesFailureCase {
  const char* name;
  // Runs after the photo is written and before the crop starts, so the trouble meets the crop and
  // not the test's own setup.
  void (*arrange)(sim::SimGame& game, const std::string& photo);
};

// The rows stop the crop at different steps: decoding the photo, making the temporary file,
// writing it, and putting the result in the photo's place.
const PicturesFailureCase kPicturesFailures[] = {
    {"the disk fills up while the crop is written",
     [](sim::SimGame& game, const std::string& photo) { game.Process().FillDiskWhileWriting(photo + ".tmp", 4096); }},
    {"another program holds the photo, letting it be read",
     [](sim::SimGame& game, const std::string& photo) { game.Process().HoldFileSharingReads(photo); }},
    {"the temporary file cannot be made",
     [](sim::SimGame& game, const std::string& photo) { game.Process().HoldFile(photo + ".tmp"); }},
    {"the imaging component is missing on the crop's thread",
     [](sim::SimGame& game, const std::string&) { game.Process().SetImagingAvailable(false); }},
};

class CropFailure : public ::testing::TestWithParam<PicturesFailureCase> {};

TEST_P(CropFailure, LeavesThePhotoAsItWas) {
  const PicturesFailureCase c = GetParam();
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([c] {
    CheckedGame g;
    const std::string path = WriteWidePhoto(g);
    // Taken before the trouble is arranged, while the test can still read the photo freely.
    const std::string before = ReadFile(path);
    c.arrange(g.game, path);
    HeldCrop crop;
    PhotoCropper::Start(path, kPortrait);
    crop.Run();
    // Both holds are let go before the checks, so that the test can open the photo and see what is
    // really on disk. The calls are made for every row, also where nothing was held.
    g.game.Process().HoldFile(path, false);
    g.game.Process().HoldFile(path + ".tmp", false);
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    // A failed crop must lower the running count too, or the cropper would look busy for the rest
    // of the process.
    EXPECT_TRUE(PhotoCropper::Idle());
    EXPECT_TRUE(g.Lines().empty()) << "a failed crop logs nothing";
  });
}

INSTANTIATE_TEST_SUITE_P(Table, CropFailure, ::testing::ValuesIn(kPicturesFailures), testsupport::RowName<PicturesFailureCase>);

// [SECTION] The crop's thread

TEST(PhotoCropper, IsIdleBeforeWhileHeldAndAfterACrop) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    CheckedGame g;
    const std::string path = WriteWidePhoto(g);
    HeldCrop crop;
    EXPECT_TRUE(PhotoCropper::Idle());
    PhotoCropper::Start(path, kPortrait);
    // An assertion, because the checks below mean something only while a thread is really waiting.
    ASSERT_TRUE(crop.Waiting());
    EXPECT_FALSE(PhotoCropper::Idle()) << "the thread has not ended";
    std::string ended;
    // Nothing is handed out while the crop is unfinished, so a caller does not read the photo
    // again too early.
    EXPECT_FALSE(PhotoCropper::TakeEnded(ended));
    crop.Run();
    EXPECT_TRUE(PhotoCropper::Idle());
    ASSERT_TRUE(PhotoCropper::TakeEnded(ended)) << "the photo is to be read again";
    EXPECT_EQ(ended, path);
    // Taking a path removes it: one crop is reported once, and a second call finds nothing.
    EXPECT_FALSE(PhotoCropper::TakeEnded(ended));
  });
}

TEST(PhotoCropper, StartsNothingWithoutAPathOrAnAspect) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    CheckedGame g;
    const std::string path = WriteWidePhoto(g);
    HeldCrop crop;
    // The first element spells out the pair type, from which the braced ones after it take theirs.
    // Each row has one bad input, so neither check can hide behind the other.
    for (const auto& [file, aspect] : {std::pair<std::string, float>{"", kPortrait}, {path, 0.0f}, {path, -1.0f}}) {
      PhotoCropper::Start(file, aspect);
      EXPECT_FALSE(crop.Waiting()) << "'" << file << "' at " << aspect;
      EXPECT_TRUE(PhotoCropper::Idle());
    }
    EXPECT_TRUE(g.Lines().empty());
  });
}

TEST(PhotoCropper, AThreadThatCannotStartCountsDownAndSaysSo) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    CheckedGame g;
    const std::string path = WriteWidePhoto(g);
    const std::string before = ReadFile(path);
    HeldCrop crop;
    // Set before Start, so that creating the thread itself fails and there is nothing to Run.
    HeldCrop::Refuse() = true;
    PhotoCropper::Start(path, kPortrait);
    // Idle holds straight after Start, without a Run: no thread will come to lower the count, so
    // Start has to leave it at zero itself.
    EXPECT_TRUE(PhotoCropper::Idle());
    EXPECT_EQ(g.Lines(), std::vector<std::string>{"picture: could not start the crop of " + path});
    EXPECT_EQ(ReadFile(path), before);
  });
}

// On the platform's own threads (the simulated process's), several crops at once all end.
TEST(PhotoCropper, CropsOnThePlatformsThreadsAllEnd) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    CheckedGame g;
    std::vector<std::string> paths;
    for (int i = 0; i < 3; ++i) {
      paths.push_back(g.dir / ("photo" + std::to_string(i) + ".jpg"));
      // At 180 high the wanted width is 180 x 0.7494145 + 0.5 = 135.39, so 135 of the 320 columns
      // stay.
      testsupport::WritePhoto(paths.back(), 320, 180, i);
      PhotoCropper::Start(paths.back(), kPortrait);
    }
    // Joining comes before the checks, since the crops write their files and lower the count on
    // other threads.
    g.game.Clock().JoinThreads();
    EXPECT_TRUE(PhotoCropper::Idle());
    for (const std::string& path : paths) EXPECT_EQ(ReadBack(path).width, 135u) << path;
  });
}

}  // namespace
