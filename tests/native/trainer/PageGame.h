// A started trainer with its menu open on one tab, for the tests of the pages: the player
// types into the page's fields and presses keys the menu sees.
#pragma once

#include <string>

#include "tests/native/trainer/MenuGame.h"

namespace testsupport {

struct PageGame : MenuGame {
  explicit PageGame(const char* tab) {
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
