// Photos on real Windows calls: the imaging component decoding a PNG and a JPEG the test
// made to a square with their sizes, the crop of a 1920 x 1080 JPEG on the cropper's own
// thread and a crop that cannot replace a photo another program holds, the gallery's sibling
// folders found by pattern, and the shell's deletion. Sizes and presence only: Wine's scaler
// and encoder are not Windows's, pixel for pixel.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "data/PictureDecoder.h"
#include "host/Platform.h"
#include "phone/apps/PhotoCropper.h"

#include <stb_image_write.h>

namespace PhotoFilesWinTests {
namespace {

std::string Folder(const char* name) {
  char base[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, base);
  std::string folder = std::string(base) + "ostrelle-" + name + "-" + std::to_string(GetCurrentProcessId()) + "\\";
  CreateDirectoryA(folder.c_str(), nullptr);
  return folder;
}

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A picture of width x height, a gradient, as a PNG or (quality 92) a JPEG.
bool WritePicture(const std::string& path, int width, int height, bool jpeg) {
  std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
  for (size_t i = 0; i < rgb.size(); i += 3) {
    const size_t pixel = i / 3;
    rgb[i] = static_cast<unsigned char>(pixel % static_cast<size_t>(width) * 255 / static_cast<size_t>(width));
    rgb[i + 1] = static_cast<unsigned char>(pixel / static_cast<size_t>(width) * 255 / static_cast<size_t>(height));
    rgb[i + 2] = 128;
  }
  return jpeg ? stbi_write_jpg(path.c_str(), width, height, 3, rgb.data(), 92) != 0
              : stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3) != 0;
}

TEST(PhotoFilesOnWindows, TheImagingComponentDecodesToASquareWithTheSourceSize) {
  ASSERT_TRUE(PictureDecoder::OpenImaging());
  const std::string folder = Folder("pictures");
  struct Case {
    const char* name;
    int width, height;
    bool jpeg;
    uint32_t side;
  };
  for (const Case& c : {Case{"wide.png", 200, 100, false, 64}, Case{"photo.jpg", 1920, 1080, true, 128},
                        Case{"tall.jpg", 90, 160, true, 256}}) {
    const std::string path = folder + c.name;
    ASSERT_TRUE(WritePicture(path, c.width, c.height, c.jpeg)) << c.name;
    PictureDecoder::Picture picture;
    ASSERT_TRUE(PictureDecoder::DecodeSquare(path, c.side, picture)) << c.name;
    EXPECT_EQ(picture.width, static_cast<uint32_t>(c.width)) << c.name;
    EXPECT_EQ(picture.height, static_cast<uint32_t>(c.height)) << c.name;
    EXPECT_EQ(picture.pixels.size(), size_t{c.side} * c.side * 4) << c.name;
    DeleteFileA(path.c_str());
  }
  PictureDecoder::Picture missing;
  EXPECT_FALSE(PictureDecoder::DecodeSquare(folder + "none.jpg", 128, missing));
  EXPECT_EQ(missing.width, 0u);
  RemoveDirectoryA(folder.c_str());
}

TEST(PhotoFilesOnWindows, AWidePhotoIsCroppedOnTheCroppersThread) {
  const std::string folder = Folder("crop");
  const std::string path = folder + "gallery_1.jpg";
  ASSERT_TRUE(WritePicture(path, 1920, 1080, true));
  PhotoCropper::Start(path, 0.7494145f);
  // The crop's thread ends by itself; a generous bound only keeps a broken run from hanging.
  for (int waited = 0; !PhotoCropper::Idle() && waited < 30000; waited += 10) Sleep(10);
  ASSERT_TRUE(PhotoCropper::Idle());
  ASSERT_TRUE(PictureDecoder::OpenImaging());
  PictureDecoder::Picture cropped;
  ASSERT_TRUE(PictureDecoder::DecodeSquare(path, 16, cropped));
  EXPECT_EQ(cropped.width, 809u);
  EXPECT_EQ(cropped.height, 1080u);
  EXPECT_FALSE(Exists(path + ".tmp"));
  DeleteFileA(path.c_str());
  RemoveDirectoryA(folder.c_str());
}

// The game's thread is in its single-threaded apartment already: a crop run there still
// works (COM stays usable in the mode the thread chose), and a photo held open by another
// program without leave to delete it is not replaced.
TEST(PhotoFilesOnWindows, ACropThatCannotReplaceThePhotoLeavesIt) {
  ASSERT_TRUE(PictureDecoder::OpenImaging());
  const std::string folder = Folder("held");
  const std::string path = folder + "gallery_2.jpg";
  ASSERT_TRUE(WritePicture(path, 1920, 1080, true));
  const std::string before = Bytes(path);
  HANDLE viewer = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(viewer, INVALID_HANDLE_VALUE);
  const std::string tmp = path + ".tmp";
  EXPECT_EQ(PictureDecoder::WriteCrop(path, tmp, 0.7494145f), PictureDecoder::CropResult::Written);
  EXPECT_FALSE(Platform::MoveReplace(tmp, path)) << "the viewer holds the photo";
  EXPECT_TRUE(Platform::RemoveFile(tmp));
  CloseHandle(viewer);
  EXPECT_EQ(Bytes(path), before);
  EXPECT_FALSE(Exists(tmp));
  DeleteFileA(path.c_str());
  RemoveDirectoryA(folder.c_str());
}

TEST(PhotoFilesOnWindows, PatternsFindSiblingFoldersAndTheShellDeletes) {
  const std::string parent = Folder("siblings");
  for (const char* name : {"GTA San Andreas User Files", "Second User Files", "Saves"}) {
    ASSERT_TRUE(CreateDirectoryA((parent + name).c_str(), nullptr)) << name;
  }
  const std::string photo = parent + "Second User Files\\gallery_1.jpg";
  ASSERT_TRUE(WritePicture(photo, 8, 8, true));
  std::vector<std::string> folders;
  for (const Platform::FoundFile& found : Platform::FindFiles(parent + "* User Files")) {
    EXPECT_TRUE(found.folder) << found.name;
    folders.push_back(found.name);
  }
  std::sort(folders.begin(), folders.end());
  EXPECT_EQ(folders, (std::vector<std::string>{"GTA San Andreas User Files", "Second User Files"}));
  const std::vector<Platform::FoundFile> photos = Platform::FindFiles(parent + "Second User Files\\*.jpg");
  ASSERT_EQ(photos.size(), 1u);
  EXPECT_FALSE(photos[0].folder);
  EXPECT_NE(photos[0].writeTime, 0u);

  EXPECT_EQ(Platform::MoveToRecycleBin(photo, 0x4454), 0);
  EXPECT_FALSE(Exists(photo));
  for (const char* name : {"GTA San Andreas User Files", "Second User Files", "Saves"}) {
    RemoveDirectoryA((parent + name).c_str());
  }
  RemoveDirectoryA(parent.c_str());
}

}  // namespace
}  // namespace PhotoFilesWinTests
