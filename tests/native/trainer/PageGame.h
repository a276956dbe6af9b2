// A started trainer with its menu open on one tab, for the tests of the pages: the player
// types into the page's fields and presses keys the menu sees.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "tests/native/trainer/MenuGame.h"

namespace testsupport {

struct PageGame : MenuGame {
  // arrange runs before the trainer starts (a screen size, the plug-in's resources).
  explicit PageGame(const char* tab, const std::function<void(sim::SimGame&)>& arrange = {}) : MenuGame(arrange) {
    AltZ();
    game.RunFrame();
    Click(tab);
  }
  // Characters as the window gets them while a field has the keyboard, then a frame.
  void Type(const std::string& text) {
    for (const char c : text) game.Input().Send(WindowMessage::Char, static_cast<unsigned char>(c));
    game.RunFrame();
  }
  // A key down for a frame and up for a frame, as the window's messages (not the key state
  // the poll reads).
  void Key(int virtualKey, bool ctrl = false) {
    if (ctrl) game.Input().Send(WindowMessage::KeyDown, VirtualKey::Control);
    game.Input().Send(WindowMessage::KeyDown, static_cast<uintptr_t>(virtualKey));
    game.RunFrame();
    game.Input().Send(WindowMessage::KeyUp, static_cast<uintptr_t>(virtualKey));
    if (ctrl) game.Input().Send(WindowMessage::KeyUp, VirtualKey::Control);
    game.RunFrame();
  }
  // The wheel turned by notches (up positive) over the page's area, then two frames: the
  // page scrolls in the second, where its items then lie.
  void Scroll(int notches) {
    const ImGuiWindow* window = Window();
    MoveTo(window->Pos.x + window->Size.x * 0.45f, window->Pos.y + window->Size.y * 0.6f);
    game.RunFrame();
    const auto delta = static_cast<uint16_t>(static_cast<int16_t>(notches * WindowMessage::WheelDelta));
    game.Input().Send(WindowMessage::MouseWheel, static_cast<uintptr_t>(delta) << 16);
    game.RunFrame();
    game.RunFrame();
  }
  // The first item of the last frame made under the ID pushed for scope (a labelled field's
  // text part), clicked.
  void ClickIn(const char* scope) {
    sim::SimMenuItems::Item item;
    ASSERT_TRUE(sim::SimMenuItems::FindIn(scope, nullptr, item)) << "nothing under \"" << scope << "\"";
    ClickItem(item);
  }
  bool Has(const char* label) {
    sim::SimMenuItems::Item item;
    return sim::SimMenuItems::Find(label, item);
  }
  // The last frame drew a row made under this name.
  bool HasRow(const char* name) {
    sim::SimMenuItems::Item item;
    return sim::SimMenuItems::FindIn(name, nullptr, item);
  }
};

}  // namespace testsupport
