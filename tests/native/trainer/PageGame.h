// A started trainer with its menu open on one tab, for the tests of the pages: the player
// types into the page's fields and presses keys the menu sees.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>

#include "benchmarks/AllocationCounter.h"
#include "tests/native/trainer/MenuGame.h"
#include "trainer/menu/TrainerHooks.h"

namespace testsupport {

// ImGui's own allocations, counted once CountImGuiAllocations has run (before the menu's
// set-up), for the tests of a steady frame.
inline size_t& ImGuiAllocations() {
  static size_t count = 0;
  return count;
}
inline void CountImGuiAllocations() {
  ImGui::SetAllocatorFunctions(
      [](size_t size, void*) {
        ++ImGuiAllocations();
        return std::malloc(size);
      },
      [](void* memory, void*) { std::free(memory); });
}
// What five steady frames of the menu allocate through operator new and through ImGui's
// allocator, after ten in which ImGui's buffers grow to their size.
inline std::pair<uint64_t, size_t> SteadyFrameAllocations(HostWord device) {
  for (int i = 0; i < 10; ++i) TrainerEndScene(device);
  const uint64_t before = AllocationCounter::Count();
  const size_t imguiBefore = ImGuiAllocations();
  for (int i = 0; i < 5; ++i) TrainerEndScene(device);
  return {AllocationCounter::Count() - before, ImGuiAllocations() - imguiBefore};
}

struct PageGame : MenuGame {
  // arrange runs before the trainer starts (the game's files, the simulated game's state, a
  // screen size, the plug-in's resources).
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
