// The trainer's own files beside the game as Windows treats them: replaced whole over an
// existing file, kept while another program holds them, CR LF line ends, and numbers
// written and read the same whatever locale the C library was set to.
#include <gtest/gtest.h>
#include <windows.h>

#include <clocale>
#include <string>

#include "host/Platform.h"
#include "tests/win/WinTestSupport.h"
#include "trainer/actions/KeyBindings.h"
#include "trainer/actions/QuickState.h"

namespace TrainerSavedFilesWinTests {
namespace {

using wintest::Put;
using wintest::Slurp;

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The file starts as text and is removed afterwards, with anything left beside it.
struct SavedFile {
  std::string path;
  explicit SavedFile(std::string where, const std::string& text) : path(std::move(where)) { Put(path, text); }
  ~SavedFile() {
    DeleteFileA((path + ".new").c_str());
    DeleteFileA(path.c_str());
  }
};

TEST(TrainerSavedFilesOnWindows, BindingsReplaceTheFileWholeAndComeBack) {
  const SavedFile file(KeyBindings::FilePath(), "\"Old\" 65 0\r\n");
  KeyBindings::LoadFile();
  ASSERT_NE(KeyBindings::Find("Old"), nullptr);
  ASSERT_EQ(KeyBindings::Assign("Say \"hi\" \\ there", 'G', KeyBindings::kCtrl), "");
  ASSERT_TRUE(KeyBindings::SaveFile());
  EXPECT_EQ(Slurp(file.path), "\"Old\" 65 0\r\n\"Say \\\"hi\\\" \\\\ there\" 71 1\r\n");
  EXPECT_FALSE(Exists(file.path + ".new"));
  KeyBindings::LoadFile();
  EXPECT_NE(KeyBindings::Find("Say \"hi\" \\ there"), nullptr);
}

TEST(TrainerSavedFilesOnWindows, AFileHeldByAnotherProgramIsKept) {
  const SavedFile file(KeyBindings::FilePath(), "\"Old\" 65 0\r\n");
  KeyBindings::LoadFile();
  HANDLE held = CreateFileA(file.path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  ASSERT_EQ(KeyBindings::Assign("New", 'N', 0), "");
  EXPECT_FALSE(KeyBindings::SaveFile());
  CloseHandle(held);
  EXPECT_EQ(Slurp(file.path), "\"Old\" 65 0\r\n");
  EXPECT_FALSE(Exists(file.path + ".new"));
}

// Another module of the game may set the C library's locale to one with a decimal comma.
TEST(TrainerSavedFilesOnWindows, TheQuickStateIgnoresTheCLocale) {
  const SavedFile file(QuickState::FilePath(), "");
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  ASSERT_NE(std::setlocale(LC_ALL, "German_Germany.1252"), nullptr);
  char comma[16];
  std::snprintf(comma, sizeof comma, "%.1f", 1.5);
  ASSERT_STREQ(comma, "1,5") << "the locale writes a decimal comma";

  QuickState::Get() = QuickState{};
  QuickState::Get().location = {true, {2488.562f, -1666.8645f, 13.34375f}, 4};
  QuickState::Get().loadoutSaved = true;
  QuickState::Get().loadout = {{31, 500}};
  ASSERT_TRUE(QuickState::Save());
  EXPECT_EQ(Slurp(file.path), "1 2488.56201 -1666.8645 13.34375 4\r\n-1 1 1\r\n31 500\r\n");
  QuickState::Get() = QuickState{};
  QuickState::Load();
  std::setlocale(LC_ALL, previous.c_str());
  EXPECT_TRUE(QuickState::Get().location.valid);
  EXPECT_EQ(QuickState::Get().location.position.x, 2488.562f);
  EXPECT_EQ(QuickState::Get().location.position.y, -1666.8645f);
  EXPECT_EQ(QuickState::Get().loadout, (std::vector<LoadoutEntry>{{31, 500}}));
}

}  // namespace
}  // namespace TrainerSavedFilesWinTests
