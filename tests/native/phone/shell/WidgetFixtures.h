// The widget kit's tests draw widgets one frame at a time in a simulated game and look at
// the display list: a game whose phone slot holds the sprites the widgets name and whose
// HUD slot holds one texture of the game's, the canvas mapped one point to one pixel, the
// pointer handed its input in points. The phone's state is one global: run each test in a
// game process of its own (OSTRELLE_EXPECT_IN_FRESH_PROCESS).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "benchmarks/AllocationCounter.h"
#include "phone/kit/PhoneCanvas.h"
#include "phone/kit/SpriteSlots.h"
#include "phone/shell/PhoneState.h"
#include "tests/native/GameFixtures.h"
#include "tools/txd/TxdWriter.h"

namespace testsupport {

// A dictionary of small white textures of these names.
inline void WriteDictionary(const std::string& path, const std::vector<std::string>& names) {
  Txd::Dictionary dictionary;
  for (const std::string& name : names) {
    Txd::Texture texture;
    texture.name = name;
    texture.width = texture.height = 2;
    texture.alpha = true;
    texture.levels = {std::vector<uint32_t>(4, 0xFFFFFFFF)};
    dictionary.textures.push_back(texture);
  }
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(TxdWriter::Write(dictionary, bytes, error)) << error;
  WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

// One frame's pointer, in points.
struct Pointer {
  float x = -10000, y = -10000;
  bool held = false, down = false, up = false;
  int wheel = 0;
};
inline Pointer Press(float x, float y) { return {x, y, true, true, false, 0}; }
inline Pointer Hold(float x, float y) { return {x, y, true, false, false, 0}; }
inline Pointer Release(float x, float y) { return {x, y, false, false, true, 0}; }
inline Pointer Tap(float x, float y) { return {x, y, false, true, true, 0}; }
inline Pointer Wheel(int steps) { return {160, 240, false, false, false, steps}; }

constexpr float kFrameSeconds = 1.0f / 30.0f;

struct WidgetGame {
  TempDir dir;
  sim::SimGame game;

  // Without a device the game has no scissor: clips are skipped, and nothing is logged by
  // the simulated device, which records every call as text (the real one keeps nothing).
  explicit WidgetGame(bool device = true) : game(Options(device)) {
    Log::Open("ostrelle-phone.log", "Ostrelle phone");
    EXPECT_TRUE(Host::CheckExecutable());
    WriteDictionary(dir / "phone.txd", {"white", "g_alarm", "g_back", "g_call", "g_world", "app_maps", "wall_3"});
    WriteDictionary(dir / "hud.txd", {"radar_centre"});
    g_phone.phoneSlot = SpriteSlots::Load("ostrelle_phone", dir / "phone.txd");
    g_phone.hudSlot = SpriteSlots::Load("ostrelle_phone_hud", dir / "hud.txd");
    PhoneCanvas::SetTextureSlot(g_phone.phoneSlot);
    PhoneCanvas::SetTransform(0, 0, 1);
    PhoneCanvas::ClearClip();
    PhoneCanvas::ResetPointer();
    g_phone.screen = ScreenId::Settings;
    g_phone.frameDelta = kFrameSeconds;
  }

  sim::Options Options(bool device) const {
    sim::Options options = InFolder(dir);
    options.device = device;
    return options;
  }

  // The log after the set-up's lines (the executable check's and the two dictionaries').
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines = LogMessages(dir / "ostrelle-phone.log");
    lines.erase(lines.begin(), lines.begin() + std::min<std::ptrdiff_t>(3, static_cast<std::ptrdiff_t>(lines.size())));
    return lines;
  }

  // A new frame: the clock moves on, the list starts empty and the pointer takes this frame's
  // input.
  void Frame(const Pointer& pointer = {}, uint32_t ms = 33) {
    game.Clock().AdvanceClock(ms);
    game.Draw().BeginFrame();
    ++g_phone.frameCounter;
    PhoneCanvas::UpdatePointer(pointer.x, pointer.y, pointer.held, pointer.down, pointer.up, pointer.wheel);
  }

  // What the frame drew so far, its queued texts flushed.
  sim::DisplayList List() {
    PhoneCanvas::FlushText();
    return game.Draw().List();
  }
};

// What draw allocated in each of so many frames in a row, its texts flushed with it: a
// screen allocates nothing once warm, a few frames in.
inline std::vector<uint64_t> DrawAllocations(WidgetGame& g, void (*draw)(), int frames) {
  std::vector<uint64_t> counts(static_cast<size_t>(frames));
  for (uint64_t& count : counts) {
    g.Frame();
    const uint64_t before = AllocationCounter::Count();
    draw();
    PhoneCanvas::FlushText();
    count = AllocationCounter::Count() - before;
  }
  return counts;
}

inline bool Near(float a, float b) { return std::fabs(a - b) < 1e-3f; }

// The item of that kind over (x, y, w, h), or null.
inline const sim::DrawItem* FindBox(const sim::DisplayList& list, sim::DrawOp op, float x, float y, float w, float h) {
  for (const sim::DrawItem& item : list.items) {
    if (item.op == op && Near(item.x[0], x) && Near(item.y[0], y) && Near(item.x[1], x + w) && Near(item.y[1], y + h)) {
      return &item;
    }
  }
  return nullptr;
}

inline const sim::DrawItem* FindRect(const sim::DisplayList& list, float x, float y, float w, float h) {
  return FindBox(list, sim::DrawOp::Rect, x, y, w, h);
}

// The text drawn with exactly these characters, or null.
inline const sim::DrawItem* FindText(const sim::DisplayList& list, std::string_view text) {
  for (const sim::DrawItem& item : list.items) {
    if (item.op == sim::DrawOp::Text && list.Text(item) == text) return &item;
  }
  return nullptr;
}

inline std::vector<std::string> Texts(const sim::DisplayList& list) {
  std::vector<std::string> texts;
  for (const sim::DrawItem& item : list.items) {
    if (item.op == sim::DrawOp::Text) texts.emplace_back(list.Text(item));
  }
  return texts;
}

inline int Count(const sim::DisplayList& list, sim::DrawOp op) {
  int count = 0;
  for (const sim::DrawItem& item : list.items) count += item.op == op;
  return count;
}

}  // namespace testsupport
