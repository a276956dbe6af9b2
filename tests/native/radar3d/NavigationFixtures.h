// A game for the navigation tests: the simulated game past its executable check, the
// navigation lock ready, the player at the origin, and the moves another module and the
// capture make: route lists, ticks, captures, and route searches held until released.
// Navigation is one state for the whole run, so every test plays in a fresh game process.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "radar3d/MapsSetup.h"
#include "radar3d/Navigation.h"
#include "radar3d/NavigationExports.h"
#include "radar3d/RoadGraph.h"
#include "radar3d/RouteProgress.h"
#include "radar3d/RouteSearch.h"
#include "tests/native/GameFixtures.h"
#include "tests/shared/RoadFixtures.h"

namespace testsupport {

// Searches started through HoldSearch wait here until the test releases them, on its own
// thread: a search then runs exactly between two steps of the test.
inline std::vector<uint32_t (*)()>& HeldSearches() {
  static std::vector<uint32_t (*)()> held;
  return held;
}

inline bool HoldSearch(uint32_t (*procedure)()) {
  HeldSearches().push_back(procedure);
  return true;
}

struct NavigationGame : CheckedGame {
  size_t seen = 0;  // log lines NewLines has handed out

  NavigationGame() {
    radar3d::InitNavigationLock();
    radar3d::SetRouteSearchStarter(HoldSearch);
    game.World().SetPlayerPosition(0, 0, 0);
  }

  void Gps(float x, float y) { List(HoltmereRadar3DSetGpsRoute, x, y); }
  void Mission(float x, float y) { List(HoltmereRadar3DSetMissionRoute, x, y); }
  void CancelGps() { HoltmereRadar3DSetGpsRoute(nullptr, 0); }
  void CancelMission() { HoltmereRadar3DSetMissionRoute(nullptr, 0); }
  void Tick() { HoltmereRadar3DTickNavigation(); }
  void Wait(uint32_t ms) { game.Clock().AdvanceClock(ms); }
  void Player(float x, float y) { game.World().SetPlayerPosition(x, y, 0); }

  // What the capture does at every look: follow the player along the route, then ask for
  // a search.
  void Capture(float x, float y) {
    if (const radar3d::RouteGeometryRef route = Route()) radar3d::MatchRoute(*route, x, y);
    radar3d::StartRouteSearch(x, y);
  }
  size_t Held() const { return HeldSearches().size(); }
  // Runs the oldest held search to its end.
  void Release() {
    ASSERT_FALSE(HeldSearches().empty()) << "no search was started";
    uint32_t (*procedure)() = HeldSearches().front();
    HeldSearches().erase(HeldSearches().begin());
    procedure();
  }

  static radar3d::RouteGeometryRef Route() {
    radar3d::NavigationGuard guard;
    return radar3d::NavigationState::Get().route;
  }
  static radar3d::Destination Ribbon() {
    radar3d::NavigationGuard guard;
    return radar3d::NavigationState::Get().ribbon;
  }

  // The log lines written since the last call.
  std::vector<std::string> NewLines() {
    std::vector<std::string> lines = Lines();
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(std::min(seen, lines.size())));
    seen += lines.size();
    return lines;
  }

 private:
  static void List(void (*set)(const float*, int32_t), float x, float y) {
    // A route's points lead to its destination; only the last one counts.
    const float xyz[6] = {0, 0, 0, x, y, 0};
    set(xyz, 6);
  }
};

// A straight road through the given points on level ground.
inline void FillRoad(const std::vector<std::pair<float, float>>& points) {
  std::vector<radar3d::Point3> road;
  for (const auto& [x, y] : points) road.push_back({x, y, 0});
  ASSERT_TRUE(FillRoadThrough(road));
}

// A line as the log prints it, for the lines that carry numbers.
template <class... Args>
std::string Line(const char* format, Args... args) {
  char text[512];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

}  // namespace testsupport
