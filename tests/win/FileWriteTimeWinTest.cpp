// The last-write time that tells the radar settings' refresh that its file was edited.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "host/Platform.h"

namespace {

// Checks Platform::FileWriteTime against a real file: the test stamps times of its own choosing
// through SetWriteTime, expects the same 64-bit values back, then expects false for a folder and
// for a deleted file. The process id in the folder's name keeps concurrent runs apart.
std::string TempFolder() {
  char base[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, base);
  std::string folder = std::string(base) + "ostrelle-filetime-" + std::to_string(GetCurrentProcessId()) + "\\";
  CreateDirectoryA(folder.c_str(), nullptr);
  return folder;
}

bool SetWriteTime(const std::string& path, uint64_t time) {
  // OPEN_EXISTING makes a missing file fail here instead of being created empty.
  HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  // FILETIME holds the low 32 bits first, then the high 32.
  FILETIME t{static_cast<DWORD>(time), static_cast<DWORD>(time >> 32)};
  const bool ok = SetFileTime(file, nullptr, nullptr, &t) != FALSE;
  CloseHandle(file);
  return ok;
}

TEST(FileWriteTimeOnWindows, GivesTheFilesLastWriteTimeAndNothingForFolders) {
  const std::string folder = TempFolder();
  const std::string path = folder + "ostrelle-radar.ini";
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(file);
  std::fputs("[Radar]\r\n", file);
  // Closing flushes the buffered text, so no later write can move the stamped time.
  std::fclose(file);

  const uint64_t stamp = 133500000000000000ull;  // a FILETIME in 2024
  ASSERT_TRUE(SetWriteTime(path, stamp));
  uint64_t seen = 0;
  EXPECT_TRUE(Platform::FileWriteTime(path, seen));
  EXPECT_EQ(seen, stamp);
  // FILETIME counts 100 ns steps, so 10000000 is one second later.
  ASSERT_TRUE(SetWriteTime(path, stamp + 10000000));
  EXPECT_TRUE(Platform::FileWriteTime(path, seen));
  EXPECT_EQ(seen, stamp + 10000000);

  EXPECT_FALSE(Platform::FileWriteTime(folder, seen)) << "a folder is no settings file";
  // Deleted before the folder, since RemoveDirectoryA takes only empty ones.
  DeleteFileA(path.c_str());
  EXPECT_FALSE(Platform::FileWriteTime(path, seen));
  RemoveDirectoryA(folder.c_str());
}

}  // namespace
