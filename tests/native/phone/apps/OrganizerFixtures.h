// The clock, calendar, calculator and notes apps' tests: a phone out in a simulated game with
// the sprites these screens name, its settings and its data file in the game's folder (or a
// path shared with a second game process), the canvas one point to one pixel. The phone's
// state is one global: run each case in a game process of its own (OSTRELLE_EXPECT_IN_FRESH_PROCESS).
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "data/PhoneSettings.h"
#include "data/PhoneStore.h"
#include "data/TonePlayer.h"
#include "phone/shell/PhoneState.h"
#include "phone/shell/ShellGlobals.h"
#include "tests/native/phone/shell/WidgetFixtures.h"

namespace testsupport {

// The data file's number line: every data file here starts with it.
constexpr const char* kOrganizerData = "number\t161234\n";

struct OrganizerGame : WidgetGame {
  // data: the data file's lines, at dataPath (in the game's folder when empty).
  explicit OrganizerGame(const std::string& data = kOrganizerData, const std::string& dataPath = {},
                         const std::string& settings = {}) {
    WriteDictionary(dir / "organizer.txd", {"white", "wall_3", "g_world", "g_alarm", "g_stopwatch", "g_timer",
                                            "g_sounds", "g_compose", "clock_face", "disc", "g_back"});
    g_phone.phoneSlot = SpriteSlots::Load("ostrelle_organizer", dir / "organizer.txd");
    PhoneCanvas::SetTextureSlot(g_phone.phoneSlot);
    WriteFile(dir / "ostrelle-phone.ini", settings);
    PhoneSettings::Load(dir.Path());
    TonePlayer::SetGameFolder(dir.Path());
    const std::string path = dataPath.empty() ? dir / "ostrelle-phone.dat" : dataPath;
    WriteFile(path, data);
    PhoneStore::SetPath(path);
    PhoneStore::Load();
    PhoneStore::Save();  // the file as the store writes it
    g_phone.out = g_phone.focused = true;
    g_phone.raise = 1.0f;
  }

  sim::DisplayList Draw(void (*screen)(), const Pointer& pointer = {}, uint32_t ms = 33) {
    Frame(pointer, ms);
    screen();
    return List();
  }

  // Keys typed into the field the last frame registered, as the key pump puts them.
  static void Type(const std::string& text) {
    if (g_phone.keyboardTarget.text) *g_phone.keyboardTarget.text += text;
  }

  static std::string File() { return ReadFile(PhoneStore::Get().path); }

  static std::vector<std::string> DataLines() {
    std::vector<std::string> lines;
    std::istringstream in(File());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // The data file's "store" lines whose key starts with prefix.
  static std::vector<std::string> StoreLines(const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& line : DataLines()) {
      if (line.rfind("store\t" + prefix, 0) == 0) found.push_back(line.substr(6));
    }
    return found;
  }
};

}  // namespace testsupport
