// The trainer's catalogues reading real files under Windows: 64-bit positioned reads,
// backslash paths, text files with CR LF, and binary files that text mode would corrupt.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/Platform.h"
#include "tests/native/GameFileFixtures.h"
#include "trainer/animation/AnimationCatalogue.h"
#include "trainer/catalogues/ModelCatalog.h"

namespace {

class TrainerFilesOnWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    // The closing backslash matters: the tests build paths by plain joining.
    folder_ = Platform::FolderOf(Platform::ExecutablePath()) + "trainer-files\\";
    // Clears what an interrupted earlier run may have left.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_ + "data");
    std::filesystem::create_directories(folder_ + "anim");
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  void Put(const std::string& relative, const std::string& bytes) {
    // Text mode would write each LF as CR LF and spoil the exact bytes. The stream closes on
    // return, so the file is complete before a test opens it.
    std::ofstream out(folder_ + relative, std::ios::binary);
    out << bytes;
  }
  std::string folder_;
};

TEST_F(TrainerFilesOnWindows, SizeAndReadsAtAnOffset) {
  std::string bytes(5000, 'x');
  bytes.replace(4096, 4, "ANP3");
  Put("blob.bin", bytes);
  FILE* file = Platform::OpenFile(folder_ + "blob.bin", "rb");
  ASSERT_NE(file, nullptr);
  uint64_t size = 0;
  EXPECT_TRUE(Platform::FileSize(file, size));
  EXPECT_EQ(size, 5000u);
  char read[4] = {};
  EXPECT_TRUE(Platform::ReadAt(file, 4096, read, 4));
  EXPECT_EQ(std::string(read, 4), "ANP3");
  EXPECT_FALSE(Platform::ReadAt(file, 4998, read, 4)) << "two bytes short";
  // The offset needs more than 32 bits; cut down to 32 it would become 0, and the read would
  // wrongly succeed.
  EXPECT_FALSE(Platform::ReadAt(file, uint64_t{1} << 40, read, 4)) << "far past the end";
  EXPECT_TRUE(Platform::ReadAt(file, 0, read, 4)) << "a failed read does not stick";
  std::fclose(file);
}

TEST_F(TrainerFilesOnWindows, TextFilesWithWindowsLineEnds) {
  // The second name ends its line, so a CR left on would make it "bravura\r". The rows are in id
  // order, while the list is expected by name, with 401 first.
  Put("data\\vehicles.ide", "cars\r\n400, landstal, landstal\r\n401, bravura\r\nend\r\n");
  const std::vector<ModelEntry> list = ModelCatalog::Load(ModelKind::Vehicles, folder_ + "data\\vehicles.ide");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].name, "bravura");
  EXPECT_EQ(list[1].id, 400);
}

TEST_F(TrainerFilesOnWindows, AnimationFilesAreReadAsBinary) {
  // The last frame holds CR LF and the byte that ends a text-mode file.
  fixtures::Bytes ped = fixtures::IfpFile({{"walk"}, {"run", {{3, 1}}}});
  const uint8_t awkward[10] = {'\r', '\n', 0x1A, '\r', '\n', 0x1A, 0, 0, '\n', '\r'};
  // Overwrites the last ten bytes in place, so the file's length and the sizes recorded in it
  // still hold.
  std::copy(std::begin(awkward), std::end(awkward), ped.end() - 10);
  Put("anim\\ped.ifp", fixtures::Text(ped));
  // The same bytes go inside an archive, so loose and packed files are both read.
  Put("anim\\anim.img", fixtures::ImgFile({{"bar.ifp", ped}}));
  const std::vector<AnimationEntry> catalogue = AnimationCatalogue::Build(folder_);
  std::vector<std::string> names;
  for (const AnimationEntry& e : catalogue) names.push_back(e.library + "/" + e.animation);
  // Sorted by library, then animation, although "walk" was written first.
  EXPECT_EQ(names, (std::vector<std::string>{"bar/run", "bar/walk", "ped/run", "ped/walk"}));
}

}  // namespace
