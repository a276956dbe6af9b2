// The asset bundle on Windows: this test program carries a small pack as its own resource 1
// (WinTestResources.rc), found through FindResourceA and unpacked with the real file calls.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "data/AssetBundle.h"
#include "data/ModuleResource.h"
#include "host/Platform.h"
#include "tests/win/WinTestSupport.h"

namespace AssetBundleWinTests {
namespace {

using wintest::Put;
using wintest::Slurp;

// A temporary folder of the test's own, made the process's temp folder (GetTempPathA reads
// TMP first) while it lives.
class OwnTempFolder {
 public:
  OwnTempFolder() {
    char base[MAX_PATH + 1] = {};
    GetTempPathA(MAX_PATH, base);
    char previous[MAX_PATH + 1] = {};
    hadTmp_ = GetEnvironmentVariableA("TMP", previous, sizeof previous) > 0;
    previous_ = previous;
    path_ = std::string(base) + "ostrelle-wintest-" + std::to_string(GetCurrentProcessId()) + "\\";
    CreateDirectoryA(path_.c_str(), nullptr);
    SetEnvironmentVariableA("TMP", path_.c_str());
  }
  ~OwnTempFolder() {
    SetEnvironmentVariableA("TMP", hadTmp_ ? previous_.c_str() : nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  std::string previous_;
  bool hadTmp_ = false;
};

TEST(AssetBundleOnWindows, UnpacksTheProgramsOwnPack) {
  OwnTempFolder temp;
  ASSERT_EQ(Platform::TempFolder(), temp.Path());

  ASSERT_TRUE(AssetBundle::Extract());
  const std::string folder = AssetBundle::Folder();
  EXPECT_EQ(folder.rfind(temp.Path() + "ostrelle-phone-", 0), 0u) << folder;
  EXPECT_EQ(folder.back(), '\\');
  const std::string tone = "ostrelle-phone-tones\\ringtones\\Grove Beat.wav";
  EXPECT_EQ(Slurp(folder + "ostrelle-web.dat"), "OWEB pages");
  EXPECT_EQ(Slurp(folder + tone), "RIFF....WAVE");
  EXPECT_EQ(Slurp(folder + "ostrelle-signal.bin"), "OSIG");
  EXPECT_EQ(AssetBundle::ResolveFile(tone), folder + tone);
  EXPECT_EQ(AssetBundle::ResolveFile("ostrelle-phone.txd"), "");

  // A later start: a deleted file comes back, a file of another size is replaced over the
  // old one, a same-size file is trusted.
  ASSERT_TRUE(DeleteFileA((folder + "ostrelle-web.dat").c_str()));
  Put(folder + tone, "a wave of another size");
  Put(folder + "ostrelle-signal.bin", "SIGO");
  ASSERT_TRUE(AssetBundle::Extract());
  EXPECT_EQ(AssetBundle::Folder(), folder) << "the same pack, the same folder";
  EXPECT_EQ(Slurp(folder + "ostrelle-web.dat"), "OWEB pages");
  EXPECT_EQ(Slurp(folder + tone), "RIFF....WAVE");
  EXPECT_EQ(Slurp(folder + "ostrelle-signal.bin"), "SIGO");

  WIN32_FIND_DATAA found{};
  HANDLE search = FindFirstFileA((folder + "ostrelle-phone-tones\\ringtones\\*.part").c_str(), &found);
  EXPECT_EQ(search, INVALID_HANDLE_VALUE) << "no .part file stays behind";
  if (search != INVALID_HANDLE_VALUE) FindClose(search);
}

TEST(ModuleResourceOnWindows, TheOwnModuleIsThisProgramAndAnAbsentIdIsNothing) {
  EXPECT_EQ(OwnModuleHandle(), static_cast<void*>(GetModuleHandleA(nullptr)));
  const ModuleResource pack = LoadModuleResource(AssetBundle::kPackResourceId);
  ASSERT_NE(pack.data, nullptr);
  EXPECT_EQ(std::memcmp(pack.data, "OPAK", 4), 0);
  const ModuleResource absent = LoadModuleResource(2);
  EXPECT_EQ(absent.data, nullptr);
  EXPECT_EQ(absent.size, 0u);
}

}  // namespace
}  // namespace AssetBundleWinTests
