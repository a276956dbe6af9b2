// The router's and the painter's tests draw whole phone screens one frame at a time in a
// simulated game (the widget kit's fixture, with the sprites the painter names) and put
// small screens of their own into the router: each fills the screen with its colour and
// notes how it was drawn. The phone is out and fully up, so screen changes animate. The
// phone's state is one global: run each test with the process's state reset
// (OSTRELLE_IN_RESET_PROCESS); the fixture starts its own notes afresh.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "games/Game.h"
#include "phone/shell/PhoneScreens.h"
#include "phone/shell/ShellGlobals.h"
#include "tests/native/phone/shell/WidgetFixtures.h"

namespace testsupport {

// How a test screen was drawn: which one, whether as a picture, and where.
struct ScreenDraw {
  ScreenId screen;
  bool picture;
  float originX, originY, scale;  // the canvas transform it was drawn with
};

inline std::vector<ScreenDraw>& ScreenDraws() {
  static std::vector<ScreenDraw> draws;
  return draws;
}

// The colour a test screen fills itself with: one per screen.
inline uint32_t ScreenColour(ScreenId screen) { return 0xFF102030u + static_cast<uint32_t>(screen) * 0x010101u; }

// The text field of each test screen.
inline std::string (&ScreenFields())[PhoneScreens::kScreenCount] {
  static std::string fields[PhoneScreens::kScreenCount];
  return fields;
}

// A screen that fills the canvas with its colour and registers a text field of its own.
inline void TestScreen() {
  const ScreenId screen = g_phone.screen;
  ScreenDraws().push_back({screen, Shell().pictureOnly, PhoneCanvas::ToScreenX(0), PhoneCanvas::ToScreenY(0),
                           PhoneCanvas::Scale()});
  PhoneCanvas::FillRect(0, 0, 320, 480, ScreenColour(screen));
  g_phone.keyboardTarget = KeyboardTarget{&ScreenFields()[static_cast<int32_t>(screen)], 20, false};
}

// The rectangle a test screen filled, as drawn: null when it was not drawn.
inline const sim::DrawItem* ScreenFill(const sim::DisplayList& list, ScreenId screen) {
  for (const sim::DrawItem& item : list.items) {
    if (item.op == sim::DrawOp::Rect && item.colour == ScreenColour(screen)) return &item;
  }
  return nullptr;
}

// A mini-game that notes every step it is given and answers as told.
struct NotingGame : games::Game {
  struct Step {
    games::GameInput input;
    uint32_t nowMs;
    float elapsedMs;
  };
  static std::vector<Step>& Steps() {
    static std::vector<Step> steps;
    return steps;
  }
  static int& Destroyed() {
    static int destroyed = 0;
    return destroyed;
  }
  static bool& Answer() {
    static bool answer = true;
    return answer;
  }
  // The counts live beside the class, not a game: a test reading them starts them here, as
  // the tests before it in this process may have left them otherwise.
  static void ResetCounts() {
    Steps().clear();
    Destroyed() = 0;
    Answer() = true;
  }
  ~NotingGame() override { ++Destroyed(); }
  bool Frame(const games::GameInput& input, uint32_t nowMs, float elapsedMs) override {
    Steps().push_back({input, nowMs, elapsedMs});
    PhoneDraw::GradientRect(0, 0, 10, 10, 0xFF00FF00, 0xFF00FF00);
    return Answer();
  }
};

struct RouterGame : WidgetGame {
  // What its tests told the test game does not reach the tests after them in this process.
  ~RouterGame() { NotingGame::ResetCounts(); }
  explicit RouterGame(bool device = true) : WidgetGame(device) {
    ScreenDraws().clear();
    for (std::string& field : ScreenFields()) field.clear();
    NotingGame::ResetCounts();
    WriteDictionary(dir / "router.txd",
                    {"white", "glow", "boot_mark", "g_speaker", "g_bell", "g_power", "g_back", "wall_3", "app_phone",
                     "app_text", "app_contacts", "app_camera", "app_photos", "app_maps", "app_weather", "app_stocks",
                     "app_internet", "app_games", "app_radio", "app_clock", "app_calendar", "app_calculator",
                     "app_notes", "app_flashlight", "app_settings"});
    g_phone.phoneSlot = SpriteSlots::Load("ostrelle_router", dir / "router.txd");
    PhoneCanvas::SetTextureSlot(g_phone.phoneSlot);
    g_phone.out = true;
    g_phone.focused = true;
    g_phone.raise = 1.0f;
    g_phone.screen = ScreenId::Home;
    for (int32_t i = 0; i < PhoneScreens::kScreenCount; ++i) PhoneScreens::Set(static_cast<ScreenId>(i), TestScreen);
  }
};

}  // namespace testsupport
