// The Weather, Stocks, Trainer and Games screens one frame at a time in a simulated game:
// the calls' fixture with the sprites those screens name, and finders for what a frame
// drew. The phone's state is one global: run each test in a game process of its own.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "phone/kit/PhoneCanvas.h"
#include "phone/kit/SpriteSlots.h"
#include "tests/native/phone/apps/CallFixtures.h"

namespace testsupport {

// The calls' fixture (a phone's settings and store, the canvas one point to one pixel) with
// the sprites these screens name.
struct AppGame : CallGame {
  // settings: more of "ostrelle-phone.ini".
  explicit AppGame(const std::string& settings = {}) : CallGame(settings) {
    WriteDictionary(dir / "apps.txd",
                    {"white", "disc", "w_sun", "w_moon", "w_partly", "w_haze", "w_cloud", "w_rain", "w_fog", "w_storm",
                     "w_sand", "brand_ostrelle", "game_duality", "game_bumble", "game_uranus", "game_spacemonkey",
                     "wall_3", "g_back"});
    g_phone.phoneSlot = SpriteSlots::Load("ostrelle_apps", dir / "apps.txd");
    PhoneCanvas::SetTextureSlot(g_phone.phoneSlot);
    setupLines = LogMessages(dir / "ostrelle-phone.log").size();
  }

  // One frame of a screen.
  sim::DisplayList Draw(void (*screen)(), const Pointer& pointer = {}, uint32_t ms = 33) {
    Frame(pointer, ms);
    screen();
    return List();
  }
};

// The sprites drawn, by name, in order.
inline std::vector<std::string> Sprites(const sim::DisplayList& list) {
  std::vector<std::string> names;
  for (const sim::DrawItem& item : list.items) {
    if (item.op == sim::DrawOp::Sprite) names.emplace_back(item.textureName);
  }
  return names;
}

// The sprite of that name over (x, y, w, h), or null.
inline const sim::DrawItem* FindSprite(const sim::DisplayList& list, std::string_view name, float x, float y, float w,
                                       float h) {
  for (const sim::DrawItem& item : list.items) {
    if (item.op == sim::DrawOp::Sprite && name == item.textureName && Near(item.x[0], x) && Near(item.y[0], y) &&
        Near(item.x[1], x + w) && Near(item.y[1], y + h)) {
      return &item;
    }
  }
  return nullptr;
}

// The texts drawn in the game's font 3 (the big numbers), in order.
inline std::vector<std::string> BigNumbers(const sim::DisplayList& list) {
  std::vector<std::string> texts;
  for (const sim::DrawItem& item : list.items) {
    if (item.op == sim::DrawOp::Text && item.font.style == 3) texts.emplace_back(list.Text(item));
  }
  return texts;
}

inline bool Has(const std::vector<std::string>& texts, std::string_view text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

}  // namespace testsupport
