// The calls' tests: the engine and the Phone app's screens one frame at a time in a
// simulated game (the widget kit's fixture with the settings and the store of a phone, the
// sprites the screens name and subtitles on), and whole sessions played with input scripts,
// in which the cursor is put on the screen's points or texts. The phone's state is one
// global: run each test in a game process of its own.
#pragma once

#include <string>
#include <vector>

#include "data/PhoneSettings.h"
#include "data/PhoneStore.h"
#include "host/InputCapture.h"
#include "phone/apps/CallsApp.h"
#include "phone/kit/PhoneCanvas.h"
#include "phone/shell/ScreenPainter.h"
#include "tests/native/phone/shell/PhoneSession.h"
#include "tests/native/phone/shell/WidgetFixtures.h"

namespace testsupport {

struct CallGame : WidgetGame {
  size_t setupLines = 0;

  // settings: more of "ostrelle-phone.ini" after the [Features] that turns subtitles on.
  explicit CallGame(const std::string& settings = {}, bool device = true) : WidgetGame(device) {
    WriteDictionary(dir / "calls.txd",
                    {"white", "wall_3", "g_call", "g_addcontact", "g_backspace", "g_recents", "g_contacts", "g_keypad",
                     "g_end", "g_mute", "g_speaker", "g_add", "g_hold", "g_book"});
    g_phone.phoneSlot = SpriteSlots::Load("ostrelle_calls", dir / "calls.txd");
    PhoneCanvas::SetTextureSlot(g_phone.phoneSlot);
    WriteFile(dir / "ostrelle-phone.ini", "[Features]\nSubtitles=1\n" + settings);
    PhoneSettings::Load(dir.Path());
    PhoneStore::SetPath(dir / "ostrelle-phone.dat");
    PhoneStore::Get().configContacts = PhoneSettings::Get().contacts;
    g_phone.out = g_phone.focused = true;
    g_phone.raise = 1.0f;
    setupLines = LogMessages(dir / "ostrelle-phone.log").size();
  }

  // The log after the set-up's lines.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines = LogMessages(dir / "ostrelle-phone.log");
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(std::min(setupLines, lines.size())));
    return lines;
  }

  // A frame of the phone's screen as the painter draws it.
  sim::DisplayList Draw(const Pointer& pointer = {}, uint32_t ms = 33) {
    Frame(pointer, ms);
    PhoneHud::PaintScreen();
    return List();
  }

  // The subtitles the phone asked the game for.
  std::vector<std::string> Subtitles() { return game.Draw().Subtitles(); }
  std::string LastSubtitle() {
    const std::vector<std::string> subtitles = Subtitles();
    return subtitles.empty() ? "" : subtitles.back();
  }
};

// A call dialled and answered.
inline void Answered(const std::string& number) {
  CallsApp::StartCall(number);
  CallsApp::Connect();
}

// [SECTION] Sessions

// The player puts the cursor on a canvas point.
inline std::function<void(sim::SimGame&)> CursorAt(float x, float y) {
  return [x, y](sim::SimGame&) { InputCapture::SetCursor(PhoneCanvas::ToScreenX(x), PhoneCanvas::ToScreenY(y)); };
}

// The player puts the cursor on a text the last frame drew, a little below its top.
inline std::function<void(sim::SimGame&)> CursorOnText(std::string text) {
  return [text](sim::SimGame& g) {
    const sim::DisplayList list = g.Draw().List();
    const sim::DrawItem* item = FindText(list, text);
    ASSERT_TRUE(item) << text;
    InputCapture::SetCursor(item->x[0], item->y[0] + 6 * PhoneCanvas::Scale());
  };
}

// The phone, out, on its home screen (the store's lock set aside).
inline void OnHome(sim::SimGame&) { g_phone.screen = ScreenId::Home; }

// The centre of the keypad's key for c.
inline std::function<void(sim::SimGame&)> CursorOnKey(char c) {
  const std::string keys = "123456789*0#";
  const float i = static_cast<float>(keys.find(c));
  const float column = i - 3 * static_cast<float>(static_cast<int>(i) / 3), row = static_cast<float>(static_cast<int>(i) / 3);
  return CursorAt(column * 102.666664f + 8 + 49, row * 56 + 92 + 26);
}

// A frame of one screen drawn on its own, ms after the previous one.
inline sim::DisplayList DrawScreen(CallGame& g, void (*draw)(), const Pointer& pointer = {}, uint32_t ms = 33) {
  g.Frame(pointer);
  if (ms > 33) g.game.Clock().AdvanceClock(ms - 33);
  draw();
  return g.List();
}

}  // namespace testsupport
