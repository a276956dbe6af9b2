// The Weather, Stocks, Trainer and Games screens one frame at a time in a simulated game:
// the widget kit's fixture with the settings of a phone and the sprites those screens name,
// and finders for what a frame drew. The phone's state is one global: run each test in a
// game process of its own.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "data/PhoneSettings.h"
#include "data/PhoneStore.h"
#include "phone/shell/PhoneCanvas.h"
#include "phone/shell/SpriteSlots.h"
#include "tests/native/shell/WidgetFixtures.h"

namespace testsupport {

struct AppGame : WidgetGame {
  size_t setupLines = 0;

  // settings: "ostrelle-phone.ini" as the player wrote it.
  explicit AppGame(const std::string& settings = {}) {
    WriteDictionary(dir / "apps.txd",
                    {"white", "disc", "w_sun", "w_moon", "w_partly", "w_haze", "w_cloud", "w_rain", "w_fog", "w_storm",
                     "w_sand", "brand_ostrelle", "game_duality", "game_bumble", "game_uranus", "game_spacemonkey",
                     "wall_3", "g_back"});
    g_phone.phoneSlot = SpriteSlots::Load("ostrelle_apps", dir / "apps.txd");
    PhoneCanvas::SetTextureSlot(g_phone.phoneSlot);
    if (!settings.empty()) WriteFile(dir / "ostrelle-phone.ini", settings);
    PhoneSettings::Load(dir.Path());
    PhoneStore::SetPath(dir / "ostrelle-phone.dat");
    g_phone.out = g_phone.focused = true;
    g_phone.raise = 1.0f;
    setupLines = LogMessages(dir / "ostrelle-phone.log").size();
  }

  std::vector<std::string> Lines() const {
    std::vector<std::string> lines = LogMessages(dir / "ostrelle-phone.log");
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(std::min(setupLines, lines.size())));
    return lines;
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
