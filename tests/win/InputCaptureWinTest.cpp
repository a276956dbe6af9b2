// The game window's subclass on a real window: a message-only window with a procedure of
// its own stands in for the game's, and messages reach it through SendMessageA, so the
// platform's procedure, SetWindowLongPtrA, CallWindowProcA and DefWindowProcA all run.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "host/InputCapture.h"

namespace InputCaptureWinTests {
namespace {

constexpr LRESULT kGameAnswer = 0x6A3E;
bool g_recording = false;
std::vector<UINT> g_gameSaw;

// The game's own procedure: answers every message it is handed once the test is recording.
LRESULT CALLBACK GameProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!g_recording) return DefWindowProcA(window, message, wParam, lParam);
  g_gameSaw.push_back(message);
  return kGameAnswer;
}

HWND MakeGameWindow() {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = GameProcedure;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "OstrelleTestGameWindow";
  RegisterClassA(&windowClass);
  return CreateWindowExA(0, windowClass.lpszClassName, "game", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                         windowClass.hInstance, nullptr);
}

struct Sent {
  LRESULT answer;
  std::vector<UINT> gameSaw;
  std::vector<KeyEvent> queued;
};

Sent Send(HWND window, UINT message, WPARAM wParam) {
  g_gameSaw.clear();
  Sent sent{SendMessageA(window, message, wParam, 0), {}, {}};
  sent.gameSaw = g_gameSaw;
  KeyEvent event{};
  while (InputCapture::PopKeyEvent(event)) sent.queued.push_back(event);
  return sent;
}

TEST(InputCaptureOnWindows, TheSubclassQueuesSwallowsAndPassesOnMessages) {
  const HWND window = MakeGameWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(InputCapture::SubclassWindow(window));
  EXPECT_NE(GetWindowLongPtrA(window, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&GameProcedure));
  g_recording = true;
  const UINT kAnything = WM_USER + 7;

  // Not captured: the game has every message, and its answers.
  for (const UINT message : {UINT(WM_KEYDOWN), UINT(WM_CHAR), UINT(WM_MOUSEMOVE), UINT(WM_INPUT), kAnything}) {
    const Sent sent = Send(window, message, VK_LEFT);
    EXPECT_EQ(sent.answer, kGameAnswer) << message;
    EXPECT_EQ(sent.gameSaw, std::vector<UINT>{message}) << message;
    EXPECT_TRUE(sent.queued.empty()) << message;
  }

  InputCapture::SetCapture(true);
  struct Case {
    const char* name;
    UINT message;
    WPARAM wParam;
    bool gameSees;
    KeyEvent queued;  // {0, 0}: nothing
  };
  const Case cases[] = {
      {"the left arrow", WM_KEYDOWN, VK_LEFT, false, {VK_LEFT, 0}},
      {"Return", WM_KEYDOWN, VK_RETURN, false, {VK_RETURN, 0}},
      {"Delete", WM_KEYDOWN, VK_DELETE, false, {VK_DELETE, 0}},
      {"a letter's key", WM_KEYDOWN, 'A', false, {0, 0}},
      {"F5", WM_KEYDOWN, VK_F5, false, {0, 0}},
      {"a letter typed", WM_CHAR, 'q', false, {0, 'q'}},
      {"DEL typed", WM_CHAR, 0x7F, false, {0, 0}},
      {"the mouse moving", WM_MOUSEMOVE, 0, false, {0, 0}},
      {"a right click", WM_RBUTTONDOWN, MK_RBUTTON, false, {0, 0}},
      {"the wheel", WM_MOUSEWHEEL, 0x00780000, false, {0, 0}},
      {"raw input, to the system", WM_INPUT, RIM_INPUT, false, {0, 0}},
      {"a key let go", WM_KEYUP, VK_LEFT, true, {0, 0}},
      {"Alt and a key", WM_SYSKEYDOWN, VK_F4, true, {0, 0}},
      {"anything else", kAnything, 0, true, {0, 0}},
  };
  for (const Case& c : cases) {
    const Sent sent = Send(window, c.message, c.wParam);
    if (c.gameSees) {
      EXPECT_EQ(sent.answer, kGameAnswer) << c.name;
      EXPECT_EQ(sent.gameSaw, std::vector<UINT>{c.message}) << c.name;
    } else {
      EXPECT_NE(sent.answer, kGameAnswer) << c.name;
      EXPECT_TRUE(sent.gameSaw.empty()) << c.name;
    }
    const bool queues = c.queued.key || c.queued.character;
    ASSERT_EQ(sent.queued.size(), queues ? 1u : 0u) << c.name;
    if (queues) {
      EXPECT_EQ(sent.queued[0].key, c.queued.key) << c.name;
      EXPECT_EQ(sent.queued[0].character, c.queued.character) << c.name;
    }
  }

  // The queue holds 64; the rest are dropped.
  g_gameSaw.clear();
  for (int i = 0; i < 70; ++i) SendMessageA(window, WM_CHAR, 'a' + i % 26, 0);
  KeyEvent event{};
  int popped = 0;
  while (InputCapture::PopKeyEvent(event)) EXPECT_EQ(event.character, uint32_t('a' + popped++ % 26));
  EXPECT_EQ(popped, 64);
  EXPECT_TRUE(g_gameSaw.empty());

  // A second window, or one that is gone, is refused; the first keeps its subclass.
  const HWND gone = MakeGameWindow();
  DestroyWindow(gone);
  EXPECT_FALSE(InputCapture::SubclassWindow(gone));
  const HWND second = MakeGameWindow();
  EXPECT_FALSE(InputCapture::SubclassWindow(second));
  DestroyWindow(second);

  InputCapture::SetCapture(false);
  const Sent after = Send(window, WM_KEYDOWN, VK_LEFT);
  EXPECT_EQ(after.answer, kGameAnswer);
  EXPECT_EQ(after.gameSaw, std::vector<UINT>{WM_KEYDOWN});
  EXPECT_TRUE(after.queued.empty());
  g_recording = false;
  DestroyWindow(window);
}

}  // namespace
}  // namespace InputCaptureWinTests
