// The log file as Windows sees it: beside the executable, the previous run kept, readable
// but not writable by others while the game runs, every line on disk at once.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <string>

#include "host/Log.h"
#include "host/Platform.h"
#include "tests/win/WinTestSupport.h"

namespace LogWinTests {
namespace {

using wintest::Put;
using wintest::Slurp;

TEST(LogOnWindows, FileHandling) {
  const std::string folder = Platform::FolderOf(Platform::ExecutablePath());
  const std::string log = folder + "ostrelle-wintest.log";
  const std::string previous = folder + "ostrelle-wintest.previous.log";
  Put(log, "the last run\n");
  Put(previous, "the run before\n");

  Log::Open("ostrelle-wintest.log", "Windows test");
  Log::Print("phone: %s", "first line");
  EXPECT_EQ(Slurp(previous), "the last run\n");

  // Others may read the log while it is open, but not write it.
  HANDLE writer = CreateFileA(log.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);

  HANDLE reader = CreateFileA(log.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  char text[512] = {};
  DWORD got = 0;
  ReadFile(reader, text, sizeof text - 1, &got, nullptr);
  CloseHandle(reader);
  const std::string contents(text, got);
  EXPECT_EQ(contents.rfind("Windows test - started ", 0), 0u) << contents;
  // Flushed with each line: already on disk while the log is still open. A text-mode file:
  // Windows ends its lines with CR LF.
  EXPECT_NE(contents.find("] phone: first line\r\n"), std::string::npos) << contents;
}

}  // namespace
}  // namespace LogWinTests
