/*
 * Checks and carries out the changes a session's script makes between frames. Checking and making
 * are separate steps: CheckWorldChange and CheckFileName only judge the words and explain a
 * refusal, while ChangeWorld and SetFileReadable act on the game with few tests of their own, so a
 * line has to pass its check first. PlayFrameEnd picks the action by the event's kind and returns
 * what is to be said of it, an empty string meaning nothing. No state is kept here; the effects
 * land in the SimGame or the plug-in.
 */
#include "sim/SimSession.h"

#include <dlfcn.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <sstream>
#include <vector>

#include "host/HostTable.h"
#include "sim/SimExports.h"
#include "sim/SimGame.h"
#include "sim/SimInput.h"

namespace sim::SimSession {
namespace {

constexpr const char* kWorldChanges =
    "world needs vehicle, foot, place X Y Z, mission on or mission off, money N, health N, wanted N, kill crew, "
    "audio loaded or audio finished";

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The whole word has to be a number: 12x stops at the x and is refused, and so are inf, nan and
// values too large for a float. out is written even when the result is false.
bool ReadReal(const std::string& word, float& out) {
  char* end = nullptr;
  out = std::strtof(word.c_str(), &end);
  return !word.empty() && *end == '\0' && std::isfinite(out);
}

bool ReadWhole(const std::string& word, long long low, long long high, int32_t& out) {
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it, so an older error would refuse a good
  // number. The range is tested before the cast: 9999999999 fits a long long but not an int32_t,
  // and the callers' limits keep it out.
  errno = 0;
  const long long value = std::strtoll(word.c_str(), &end, 10);
  if (word.empty() || *end != '\0' || errno != 0 || value < low || value > high) return false;
  out = static_cast<int32_t>(value);
  return true;
}

// The game's world stretches some 3000 units from its centre each way; a place far past its
// edge is nowhere a player can stand.
constexpr float kWorldEdge = 20000.0f;
// What the game's money counter shows: eight digits and a sign.
constexpr long long kMoneyLimit = 999999999;
constexpr float kHealthLimit = 1000.0f;
constexpr long long kWantedLimit = 6;

}  // namespace

bool CheckWorldChange(const std::string& change, std::string& error) {
  const std::vector<std::string> w = Words(change);
  // Returns false whatever it is given, so that a test followed by || fail(...) fills in error
  // only when the test does not hold.
  const auto fail = [&](const std::string& what) {
    error = what;
    return false;
  };
  if (w.empty()) return fail(kWorldChanges);
  const std::string& verb = w[0];
  if (verb == "vehicle" || verb == "foot") return w.size() == 1 || fail(kWorldChanges);
  if (verb == "mission") return (w.size() == 2 && (w[1] == "on" || w[1] == "off")) || fail(kWorldChanges);
  if (verb == "place") {
    if (w.size() != 4) return fail(kWorldChanges);
    for (size_t i = 1; i < 4; ++i) {
      float value = 0.0f;
      if (!ReadReal(w[i], value) || std::fabs(value) > kWorldEdge) {
        return fail("world place takes X Y Z within the game's world");
      }
    }
    return true;
  }
  int32_t number = 0;
  if (verb == "money") {
    // number is needed only for the parse; ChangeWorld reads the value from the words again.
    return (w.size() == 2 && ReadWhole(w[1], -kMoneyLimit, kMoneyLimit, number)) ||
           fail("world money takes whole dollars, at most 999999999 either way");
  }
  if (verb == "health") {
    float health = 0.0f;
    return (w.size() == 2 && ReadReal(w[1], health) && health >= 0.0f && health <= kHealthLimit) ||
           fail("world health takes CJ's health from 0 to 1000");
  }
  if (verb == "wanted") {
    return (w.size() == 2 && ReadWhole(w[1], 0, kWantedLimit, number)) || fail("world wanted takes a level from 0 to 6");
  }
  if (verb == "kill") return (w.size() == 2 && w[1] == "crew") || fail("world kill takes crew");
  if (verb == "audio") {
    return (w.size() == 2 && (w[1] == "loaded" || w[1] == "finished")) || fail("world audio takes loaded or finished");
  }
  return fail(kWorldChanges);
}

std::string ChangeWorld(SimGame& game, const std::string& change) {
  const std::vector<std::string> w = Words(change);
  if (w.empty()) return "no change of the world";
  SimWorld& world = game.World();
  const std::string& verb = w[0];
  if (verb == "vehicle") {
    world.SeatPlayer(world.SpawnVehicle(475, 2495.0f, -1665.0f, 13.3f));
  } else if (verb == "foot") {
    world.SeatPlayer(0);
  } else if (verb == "place" && w.size() == 4) {
    world.SetPlayerPosition(std::strtof(w[1].c_str(), nullptr), std::strtof(w[2].c_str(), nullptr),
                            std::strtof(w[3].c_str(), nullptr));
  } else if (verb == "mission" && w.size() == 2) {
    world.SetOnMission(w[1] == "on");
  } else if (verb == "money" && w.size() == 2) {
    game.GameScript().SetMoney(static_cast<int32_t>(std::strtoll(w[1].c_str(), nullptr, 10)));
  } else if (verb == "health" && w.size() == 2) {
    world.SetPlayerHealth(std::strtof(w[1].c_str(), nullptr));
  } else if (verb == "wanted" && w.size() == 2) {
    game.GameScript().SetWantedLevel(static_cast<int32_t>(std::strtoll(w[1].c_str(), nullptr, 10)));
  } else if (verb == "kill") {
    SimGameScript& scene = game.GameScript();
    scene.Advance();
    float px = 0.0f, py = 0.0f, pz = 0.0f;
    world.EntityPosition(world.PlayerPed(), px, py, pz);
    const std::vector<SimScriptVehicle> vehicles = scene.Vehicles();
    int32_t nearest = 0;
    // Starting from infinity, the first living character becomes the nearest so far; with the
    // strict comparison below, the earlier of two equally near ones wins.
    float best = std::numeric_limits<float>::infinity();
    for (const SimScriptChar& c : scene.Chars()) {
      if (!c.exists || c.dead) continue;
      SimPoint at = c.position;
      for (const SimScriptVehicle& v : vehicles) {
        // A character seated in a vehicle is measured from where the vehicle is; its own position
        // serves when the vehicle is not in the list or has no address.
        if (c.vehicle != 0 && v.handle == c.vehicle && v.address) world.EntityPosition(v.address, at.x, at.y, at.z);
      }
      // Height is left out: with the player at 0, 0 a character at 3, 4 is 5 away whatever its z.
      const float d = std::hypot(at.x - px, at.y - py);
      if (d < best) {
        best = d;
        nearest = c.handle;
      }
    }
    if (!nearest) return "no crew member to kill";
    scene.KillChar(nearest);
  } else if (verb == "audio" && w.size() == 2) {
    // Once loaded, a track stays loaded; finished means it also played to its end.
    game.Script().Answer(HostOpcode::HasMissionAudioLoaded, ScriptReply().Condition(true));
    if (w[1] == "finished") game.Script().Answer(HostOpcode::HasMissionAudioFinished, ScriptReply().Condition(true));
  } else {
    return "no such change of the world: " + change;
  }
  return {};
}

bool CheckFileName(const std::string& name, std::string& error) {
  const std::filesystem::path path(name);
  // A backslash is an ordinary character in a POSIX path, so ..\x would be a single part and pass
  // the test below; it is refused here instead. Parts are compared whole: a/../b fails, a..b
  // passes.
  bool inside = !name.empty() && path.is_relative() && name.find('\\') == std::string::npos;
  for (const auto& part : path) inside = inside && part != "..";
  if (!inside) error = "file takes unreadable or readable and a file's name within the game or user folder";
  return inside;
}

std::string FilePath(SimGame& game, const std::string& name) {
  const std::string inGame = game.Process().GameDir() + name;
  std::string user = game.Process().UserDir();
  if (!user.empty() && user.back() != '/') user += '/';
  const std::string inUser = user + name;
  // Given an error_code, exists does not throw; a path that cannot be examined counts as not
  // there.
  std::error_code ignored;
  if (std::filesystem::exists(inGame, ignored)) return inGame;
  if (std::filesystem::exists(inUser, ignored)) return inUser;
  return inGame;
}

void SetFileReadable(SimGame& game, const std::string& name, bool readable) {
  game.Process().HoldFile(FilePath(game, name), !readable);
}

std::string PlayFrameEnd(SimGame& game, void* plugin, const InputEvent& event) {
  switch (event.kind) {
    case InputEvent::Kind::Launch: {
      using LaunchFn = bool (*)(const char*);
      // A null handle or a missing symbol leaves launch null, which gives the same message as a
      // launch that returns false.
      const auto launch = plugin ? reinterpret_cast<LaunchFn>(dlsym(plugin, "OstrelleLaunchGame")) : nullptr;
      return launch && launch(event.text.c_str()) ? std::string() : "no game " + event.text + " to launch";
    }
    case InputEvent::Kind::World:
      return ChangeWorld(game, event.text);
    case InputEvent::Kind::File:
      SetFileReadable(game, event.text, event.key != 0);
      return {};
    case InputEvent::Kind::Export:
      return "export " + event.text + ": " + SimExports::Call(plugin, event.text);
    default:
      return {};
  }
}

}  // namespace sim::SimSession
