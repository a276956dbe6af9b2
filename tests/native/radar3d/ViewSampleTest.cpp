// Where the radar looks, sampled from the simulated game: the game's radar centre and range,
// the player's height, the heading of his vehicle or (on foot, when the settings allow it)
// the game's radar turn, and the samples refused.
#include "radar3d/ViewSample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "tests/native/GameFixtures.h"

namespace {

using testsupport::CheckedGame;

// The ini text that allows the view on foot; rows with empty settings run without it.
constexpr const char* kOnFoot = "[Radar]\nShowOnFoot=yes\n";

struct SampleCase {
  const char* name;
  const char* settings;
  std::function<void(sim::SimWorld&)> arrange;  // the player stands at Grove Street, the radar on him
  bool sampled;
  // Given as x, y, z, range, heading.
  radar3d::ViewSample view;  // when sampled
};

// Puts the vehicle at the spot where the player already stands and seats him in it. The address is
// returned so that a row can turn the vehicle or take its matrix away.
HostAddr Drive(sim::SimWorld& w) {
  const HostAddr car = w.SpawnVehicle(411, 2495, -1687, 13.5f);
  w.SeatPlayer(car);
  return car;
}

// Each row changes one thing about the default scene. Forward (-0.6, 0.8) means a heading of
// atan2(0.6, 0.8), about 0.64: x is negated, so a heading of 0 faces positive y. A range of 30 is
// refused, 40 is kept and 300 is brought down to 195, while values that are not finite refuse the
// sample.
const SampleCase kViewSampleCases[] = {
    {"in a vehicle: its heading", "", [](sim::SimWorld& w) { w.SetEntityForward(Drive(w), -0.6f, 0.8f); }, true,
     {2495, -1687, 13.5f, 180, std::atan2(0.6f, 0.8f)}},
    {"in a vehicle the radar's turn does not count", "",
     [](sim::SimWorld& w) {
       w.SetEntityHeading(Drive(w), 0.5f);
       // A turn of 2.0 on the radar, so that a sample taken from it would differ from the
       // vehicle's 0.5.
       w.SetRadar(2495, -1687, 2.0f, 180);
     },
     true, {2495, -1687, 13.5f, 180, 0.5f}},
    {"the radar's centre, not the player", "",
     [](sim::SimWorld& w) {
       Drive(w);
       w.SetRadar(2400, -1600, 0, 120);
       // The radar and the player are put apart: x and y must come from the radar, the height of
       // 20 from the player.
       w.SetPlayerPosition(2495, -1687, 20);
     },
     true, {2400, -1600, 20, 120, 0}},
    {"on foot", "", [](sim::SimWorld&) {}, false, {}},
    {"on foot with ShowOnFoot", kOnFoot, [](sim::SimWorld& w) { w.SetRadar(2495, -1687, -1.25f, 180); }, true,
     {2495, -1687, 13.5f, 180, -1.25f}},
    {"a vehicle matrix too flat to face anywhere", kOnFoot,
     [](sim::SimWorld& w) {
       // Too short to give a direction, so the heading falls back to the radar's turn, 0.75, as on
       // foot. A forward vector with NaN, two rows down, is refused instead.
       w.SetEntityForward(Drive(w), 0.005f, 0.005f);
       w.SetRadar(2495, -1687, 0.75f, 180);
     },
     true, {2495, -1687, 13.5f, 180, 0.75f}},
    {"a vehicle facing NaN", "", [](sim::SimWorld& w) { w.SetEntityForward(Drive(w), std::nanf(""), 1); }, false, {}},
    {"a vehicle without a matrix", "", [](sim::SimWorld& w) { w.RemoveEntityMatrix(Drive(w)); }, false, {}},
    {"a player without a matrix", kOnFoot,
     [](sim::SimWorld& w) {
       // The height of 31 must still be found once the matrix is gone, so it is read from the
       // position kept outside it.
       w.SetPlayerPosition(2495, -1687, 31);
       w.RemoveEntityMatrix(w.PlayerPed());
     },
     true, {2495, -1687, 31, 180, 0}},
    {"a range of 30", kOnFoot, [](sim::SimWorld& w) { w.SetRadar(2495, -1687, 0, 30); }, false, {}},
    {"a range of 40", kOnFoot, [](sim::SimWorld& w) { w.SetRadar(2495, -1687, 0, 40); }, true,
     {2495, -1687, 13.5f, 40, 0}},
    {"a range of 300 counts as 195", kOnFoot, [](sim::SimWorld& w) { w.SetRadar(2495, -1687, 0, 300); }, true,
     {2495, -1687, 13.5f, 195, 0}},
    {"a range of NaN", kOnFoot, [](sim::SimWorld& w) { w.SetRadar(2495, -1687, 0, std::nanf("")); }, false, {}},
    {"a centre of infinity", kOnFoot, [](sim::SimWorld& w) { w.SetRadar(INFINITY, -1687, 0, 180); }, false, {}},
    {"a turn of NaN on foot", kOnFoot, [](sim::SimWorld& w) { w.SetRadar(2495, -1687, std::nanf(""), 180); }, false,
     {}},
};

class ViewSamples : public ::testing::TestWithParam<SampleCase> {};

// Fresh game processes stay where the radar's renderer and capture, built once a run, and its maps
// and route-search threads last as long as the process.
TEST_P(ViewSamples, FromTheGamesRadarAndThePlayer) {
  const SampleCase c = GetParam();
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([c] {
    CheckedGame g;
    // The settings are written before the first sample is asked for, so that it already sees them.
    testsupport::WriteFile(g.dir / "ostrelle-radar.ini", c.settings);
    c.arrange(g.game.World());
    radar3d::ViewSample view;
    ASSERT_EQ(radar3d::SampleView(view), c.sampled);
    if (!c.sampled) return;
    EXPECT_EQ(view.x, c.view.x);
    EXPECT_EQ(view.y, c.view.y);
    EXPECT_EQ(view.z, c.view.z);
    EXPECT_EQ(view.range, c.view.range);
    // The heading may pass through sine and cosine on its way, so it is compared with a tolerance;
    // the other four must be exact.
    EXPECT_FLOAT_EQ(view.heading, c.view.heading);
  });
}

INSTANTIATE_TEST_SUITE_P(Cases, ViewSamples, ::testing::ValuesIn(kViewSampleCases), testsupport::RowName<SampleCase>);

TEST(ViewSample, WithoutAPlayerNothingAndThreeMessages) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    CheckedGame g;
    g.game.World().SetPlayerPresent(false);
    radar3d::ViewSample view;
    // Five refusals but three lines: the message has a limit, so a player who is long absent does
    // not fill the log.
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(radar3d::SampleView(view));
    EXPECT_EQ(g.Lines(), std::vector<std::string>(
                             3, "radar3d: local player not ready; retaining native radar until a safe sample exists"));
    g.game.World().SetPlayerPresent(true);
    g.game.World().SeatPlayer(g.game.World().SpawnVehicle(411, 0, 0, 0));
    EXPECT_TRUE(radar3d::SampleView(view));
    // A good sample in between does not start the count again, so the fourth line does not come.
    g.game.World().SetPlayerPresent(false);
    EXPECT_FALSE(radar3d::SampleView(view));
    EXPECT_EQ(g.Lines().size(), 3u) << "three for the whole run";
  });
}

TEST(ViewSample, NothingBeforeTheExecutableCheck) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    // Uses a bare SimGame in place of the CheckedGame of the other tests. The refusal has to come
    // before any call into the game, which the count of 0 shows.
    testsupport::TempDir dir;
    sim::SimGame game(testsupport::InFolder(dir));
    radar3d::ViewSample view;
    EXPECT_FALSE(radar3d::SampleView(view));
    EXPECT_EQ(game.SeamStats().calls, 0u) << "not even the player asked for";
  });
}

}  // namespace
