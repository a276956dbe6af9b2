// Inline hooks on real 64-bit code under wine64: user32's SetCursorPos and ClipCursor,
// hooked while another thread keeps calling them. The jump at each function reaches a relay
// near it (the detours lie more than 2 GiB away), and each detour calls on through its
// trampoline.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <thread>

#include "host/InlineHook.h"

namespace {

InlineHook::Hook g_setCursorPos;
InlineHook::Hook g_clipCursor;
std::atomic<int> g_setCursorPosDetours{0};
std::atomic<int> g_clipCursorDetours{0};

BOOL WINAPI SetCursorPosDetour(int x, int y) {
  ++g_setCursorPosDetours;
  return reinterpret_cast<BOOL(WINAPI*)(int, int)>(g_setCursorPos.trampoline)(x, y);
}

BOOL WINAPI ClipCursorDetour(const RECT* rect) {
  ++g_clipCursorDetours;
  return reinterpret_cast<BOOL(WINAPI*)(const RECT*)>(g_clipCursor.trampoline)(rect);
}

TEST(InlineHookOnWindows, HooksUser32WhileAnotherThreadCallsIt) {
  const HMODULE user32 = LoadLibraryA("user32.dll");
  ASSERT_NE(user32, nullptr);
  const HostWord setCursorPos = reinterpret_cast<HostWord>(GetProcAddress(user32, "SetCursorPos"));
  const HostWord clipCursor = reinterpret_cast<HostWord>(GetProcAddress(user32, "ClipCursor"));
  ASSERT_NE(setCursorPos, 0u);
  ASSERT_NE(clipCursor, 0u);

  std::atomic<bool> stop{false};
  std::atomic<int> calls{0};
  std::thread caller([&] {
    while (!stop.load()) {
      SetCursorPos(calls.load() % 100, 50);
      ClipCursor(nullptr);
      ++calls;
    }
  });
  while (calls.load() < 100) Sleep(1);

  const InlineHook::Result warp =
      InlineHook::Create(g_setCursorPos, setCursorPos, reinterpret_cast<HostWord>(&SetCursorPosDetour));
  const InlineHook::Result confine =
      InlineHook::Create(g_clipCursor, clipCursor, reinterpret_cast<HostWord>(&ClipCursorDetour));
  EXPECT_EQ(warp.status, InlineHook::Status::Installed) << InlineHook::RefusalName(warp.refusal);
  EXPECT_EQ(confine.status, InlineHook::Status::Installed) << InlineHook::RefusalName(confine.refusal);

  // The calling thread goes on through the hooks.
  const int before = calls.load();
  while (calls.load() < before + 500) Sleep(1);
  stop = true;
  caller.join();
  EXPECT_GT(g_setCursorPosDetours.load(), 0);
  EXPECT_GT(g_clipCursorDetours.load(), 0);

  // The detours are far away: the jump goes through a relay beside the trampoline.
  const uintptr_t detour = reinterpret_cast<uintptr_t>(&SetCursorPosDetour);
  const uintptr_t distance = detour > setCursorPos ? detour - setCursorPos : setCursorPos - detour;
  if (distance > 0x7FFF0000u) {
    const int64_t reach = static_cast<int64_t>(g_setCursorPos.trampoline) - static_cast<int64_t>(setCursorPos);
    EXPECT_LT(reach < 0 ? -reach : reach, int64_t{0x7FFF0000});
  }

  // And from this thread too, the real function still answers.
  RECT all{0, 0, 1 << 16, 1 << 16};
  const int detoursBefore = g_clipCursorDetours.load();
  ClipCursor(&all);
  ClipCursor(nullptr);
  EXPECT_EQ(g_clipCursorDetours.load(), detoursBefore + 2);
}

}  // namespace
