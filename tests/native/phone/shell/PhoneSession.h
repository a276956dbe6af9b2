// A whole session of the phone in the simulated game, for the shell's scenario tests: the
// game starts in a folder of its own, the loader maps the plug-in, its start-up runs to its
// end, and frames follow, with the player's input from a script and the world changed on
// the frames a test names. Each session needs a game process of its own (the phone's state
// is one global): run it inside OSTRELLE_EXPECT_IN_FRESH_PROCESS.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "host/InputCapture.h"
#include "phone/shell/PhoneState.h"
#include "plugin/Startup.h"
#include "sim/SimGame.h"
#include "tests/native/GameFixtures.h"
#include "tests/native/TestSupport.h"
#include "tools/signal/SignalMap.h"
#include "tools/txd/TxdWriter.h"

namespace testsupport {

// Something the world or another module does just before a frame.
struct At {
  uint64_t frame;
  std::function<void(sim::SimGame&)> act;
};

// Where the phone is: away, out with the keyboard and mouse, or out and lowered.
enum class Phone { Away, Focused, Unfocused };

inline const char* PhoneName(Phone phone) {
  return phone == Phone::Away ? "away" : phone == Phone::Focused ? "out and focused" : "out, unfocused";
}

// The phone as its state and the game's input say it is.
inline Phone PhoneNow() {
  if (!g_phone.out) return Phone::Away;
  return g_phone.focused ? Phone::Focused : Phone::Unfocused;
}

// A phone dictionary of a few small sprites in the file the game reads: what the frame update
// loads into the phone's slot when the game has no asset pack to unpack.
inline void WritePhoneDictionary(const std::string& path) {
  Txd::Dictionary dictionary;
  const auto add = [&](const char* name, uint16_t width, uint16_t height, uint32_t colour) {
    Txd::Texture texture;
    texture.name = name;
    texture.mask = std::string(name) + "a";
    texture.width = width;
    texture.height = height;
    texture.alpha = true;
    texture.levels = {std::vector<uint32_t>(size_t(width) * height, colour)};
    dictionary.textures.push_back(texture);
  };
  add("white", 2, 2, 0xFFFFFFFF);
  add("body", 4, 8, 0xFF303840);
  add("glow", 4, 4, 0x80000000);
  add("cursor", 4, 4, 0xFFF0F0F0);
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(TxdWriter::Write(dictionary, bytes, error)) << error;
  WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

struct PhoneSession {
  TempDir dir;
  sim::SimGame game{InFolder(dir)};

  // settings: "ostrelle-phone.ini" as the player wrote it (none when empty); arrange runs
  // before the plug-in is loaded. The game folder holds the phone's dictionary
  // (WritePhoneDictionary), which arrange may take away.
  explicit PhoneSession(const std::string& settings = {}, const std::function<void(sim::SimGame&)>& arrange = {}) {
    std::filesystem::create_directory(dir / "user");  // the game makes its user folder
    WritePhoneDictionary(dir / "ostrelle-phone.txd");
    if (!settings.empty()) WriteFile(dir / "ostrelle-phone.ini", settings);
    if (arrange) arrange(game);
    ProcessAttach();
    game.Clock().JoinThreads();
  }

  // Plays frames up to (not including) frame, doing what at says before each.
  void PlayTo(uint64_t frame, const std::vector<At>& at = {}) {
    while (game.FrameCount() < frame) {
      for (const At& a : at) {
        if (a.frame == game.FrameCount()) a.act(game);
      }
      game.RunFrame();
    }
  }

  std::vector<std::string> Log() const { return LogMessages(dir / "ostrelle-phone.log"); }
};

// A signal grid of one level over the whole map (3 by 3 cells of 6000 units), as the file
// "ostrelle-signal.bin" holds it: 0 the best signal, 255 none.
inline std::string SignalGridOfLevel(uint8_t level) {
  SignalMap::Map map;
  map.west = -9000;
  map.north = 9000;
  map.cell = 6000;
  map.columns = 3;
  map.rows = 3;
  map.grids.push_back({"stock", std::vector<uint8_t>(9, level)});
  const std::vector<uint8_t> bytes = SignalMap::FileBytes(map);
  return std::string(bytes.begin(), bytes.end());
}

// The subtitles the phone showed: the trainer, started in the same process, says its
// welcome through the same game routine.
inline std::vector<std::string> PhoneSubtitles(sim::SimGame& game) {
  std::vector<std::string> subtitles = game.Draw().Subtitles();
  std::erase_if(subtitles, [](const std::string& text) { return text.rfind("Ostrelle Trainer", 0) == 0; });
  return subtitles;
}

inline int LinesBeginning(const std::vector<std::string>& log, const std::string& beginning) {
  return static_cast<int>(
      std::count_if(log.begin(), log.end(), [&](const std::string& l) { return l.rfind(beginning, 0) == 0; }));
}

// Things the world does, for the tables.
namespace world {
inline std::function<void(sim::SimGame&)> Menu(bool up) {
  return [up](sim::SimGame& g) { g.World().SetMenuActive(up); };
}
inline std::function<void(sim::SimGame&)> Hud(bool drawn) {
  return [drawn](sim::SimGame& g) { g.SetHudFlushed(drawn); };
}
inline std::function<void(sim::SimGame&)> Health(float health) {
  return [health](sim::SimGame& g) { g.World().SetPlayerHealth(health); };
}
inline std::function<void(sim::SimGame&)> Busy(bool busy) {
  return [busy](sim::SimGame& g) { g.World().SetPlayerBusy(busy); };
}
inline std::function<void(sim::SimGame&)> Player(bool present) {
  return [present](sim::SimGame& g) { g.World().SetPlayerPresent(present); };
}
inline std::function<void(sim::SimGame&)> Starting(bool starting) {
  return [starting](sim::SimGame& g) { g.World().SetGameStarting(starting); };
}
inline std::function<void(sim::SimGame&)> Clock(uint8_t hour, uint8_t minute, uint8_t weekday = 1) {
  return [=](sim::SimGame& g) { g.World().SetGameClock(weekday, hour, minute); };
}
}  // namespace world

}  // namespace testsupport
