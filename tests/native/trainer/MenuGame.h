// A started trainer in the simulated game with its menu set up: the first frame made the
// hooks and its end of scene set ImGui up on the game's device and window. The player works
// the menu through the game's window and the system cursor: keys as messages, the cursor
// moved onto an item that the last frame made, found by its label. The trainer's state is
// global: each test runs inside OSTRELLE_EXPECT_IN_FRESH_PROCESS.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/WindowMessages.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "sim/SimGame.h"
#include "sim/SimMenuItems.h"
#include "tests/native/GameFixtures.h"
#include "tests/native/TestSupport.h"
#include "trainer/TrainerStartup.h"
#include "trainer/menu/TrainerMenu.h"

namespace testsupport {

struct MenuGame {
  TempDir dir;
  sim::SimGame game{InFolder(dir)};
  size_t startLines = 0;

  // arrange runs before the trainer starts (a screen size, fonts in the Windows folder).
  explicit MenuGame(const std::function<void(sim::SimGame&)>& arrange = {}) {
    if (arrange) arrange(game);
    TrainerStartup::Start();
    game.RunFrame();
    startLines = LogMessages(dir / "ostrelle-phone.log").size();
  }

  std::vector<std::string> NewLines() const {
    std::vector<std::string> lines = LogMessages(dir / "ostrelle-phone.log");
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(std::min(startLines, lines.size())));
    return lines;
  }

  // ALT+Z as the system sends it while Alt is held.
  intptr_t AltZ(intptr_t lParam = 0) {
    game.Input().SetKey(VirtualKey::Menu, true);
    const intptr_t answer = game.Input().Send(WindowMessage::SysKeyDown, 'Z', lParam);
    game.Input().SetKey(VirtualKey::Menu, false);
    return answer;
  }

  // The item of the last frame made with label; a failure when there is none.
  sim::SimMenuItems::Item Item(const char* label) {
    sim::SimMenuItems::Item item;
    EXPECT_TRUE(sim::SimMenuItems::Find(label, item)) << "no item \"" << label << "\" in the last frame";
    return item;
  }
  void MoveTo(float x, float y) {
    game.User32().MoveCursor(static_cast<int32_t>(x), static_cast<int32_t>(y));
    game.Input().Send(WindowMessage::MouseMove);
  }
  // A click on the item made with label: the cursor onto it for a frame, the button down
  // for a frame and up for a frame (the frame in which ImGui reports the press). The left
  // button, or the right one.
  void Click(const char* label, bool right = false) { ClickItem(Item(label), right); }
  void ClickItem(const sim::SimMenuItems::Item& item, bool right = false) {
    MoveTo(item.CentreX(), item.CentreY());
    game.RunFrame();
    game.Input().Send(right ? WindowMessage::RButtonDown : WindowMessage::LButtonDown);
    game.RunFrame();
    game.Input().Send(right ? WindowMessage::RButtonUp : WindowMessage::LButtonUp);
    game.RunFrame();
  }

  static ImGuiWindow* Window() { return ImGui::FindWindowByName("Ostrelle Trainer"); }
};

}  // namespace testsupport
