// The phone in CJ's hand: the search for the game's phone weapon, holding it (or the phone
// holding itself) as the phone comes and goes, the redirection of the game's weapon-pass
// calls, and the phone's icon in the HUD's weapon box.
//
// Index
//   [SECTION] The phone weapon's type
//   [SECTION] Holding
//   [SECTION] The hand's matrix
//   [SECTION] The weapon pass
//   [SECTION] The weapon icon
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "host/HostMemory.h"
#include "phone/apps/PhonePose.h"
#include "phone/shell/PhoneInHand.h"
#include "phone/shell/PhoneModel.h"
#include "phone/shell/PhoneState.h"
#include "tests/native/GameFixtures.h"
#include "tests/native/shell/PhoneSession.h"

using testsupport::At;
using testsupport::CheckedGame;
using testsupport::PhoneSession;

namespace {

// [SECTION] The phone weapon's type

struct SearchCase {
  const char* name;
  std::function<void(sim::SimWorld&)> arrange;
  int32_t expected;
  // The whole log after the search: the test compares all the lines at once, so a second line
  // fails a row as surely as a wrong one.
  const char* line;
};

TEST(PhoneWeapon, TheSearchStopsAtTheGameTablesEndUnlessABiggerOneIsInPlace) {
  const SearchCase cases[] = {
      {"none", [](sim::SimWorld&) {}, -1, "phone: no phone weapon - it holds itself"},
      {"in the game's own table", [](sim::SimWorld& w) { w.SetPhoneWeapon(47); }, 47,
       "phone: the phone is a weapon (type 47)"},
      {"past the game's own table: not read", [](sim::SimWorld& w) { w.SetPhoneWeapon(100); }, -1,
       "phone: no phone weapon - it holds itself"},
      {"in a bigger table moved out of the executable",
       [](sim::SimWorld& w) {
         // The table is moved first, so that the bigger one is in place when type 150 is set.
         // Without the move a type past the game's own table is not found, as type 100 in the row
         // above.
         w.MoveWeaponTable(200);
         w.SetPhoneWeapon(150);
       },
       150, "phone: the phone is a weapon (type 150)"},
  };
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A process for each row, so that nothing a search leaves in the globals or the log reaches
    // the next row.
    EXPECT_IN_FRESH_PROCESS([&] {
      CheckedGame g;
      c.arrange(g.game.World());
      EXPECT_EQ(PhoneInHand::SearchWeaponTypes(), c.expected);
      EXPECT_EQ(g.Lines(), (std::vector<std::string>{c.line}));
    });
  }
}

TEST(PhoneWeapon, TheTypeIsSearchedOnceTheGameHasStartedAndKept) {
  EXPECT_IN_FRESH_PROCESS([] {
    CheckedGame g;
    g.game.World().SetPhoneWeapon(47);
    g.game.World().SetGameStarting(true);
    // The weapon is in the table already, yet the answer is -1 and nothing is logged. This -1 must
    // not be kept as the result, or the call after the start could not give 47.
    EXPECT_EQ(PhonePose::FindPhoneWeaponType(), -1);
    EXPECT_TRUE(g.Lines().empty());
    g.game.World().SetGameStarting(false);
    EXPECT_EQ(PhonePose::FindPhoneWeaponType(), 47);
    // A second search would give 48 here. The answer stays 47 and the log stays at one line, so
    // the first type found is the one kept.
    g.game.World().SetPhoneWeapon(48);
    EXPECT_EQ(PhonePose::FindPhoneWeaponType(), 47);
    EXPECT_EQ(g.Lines().size(), 1u);
  });
}

// [SECTION] Holding

struct HoldCase {
  const char* name;
  std::function<void(sim::SimGame&)> arrange;  // before the plug-in loads
  // One input a line, the frame before it: "5 press P" presses P at frame 5.
  std::string script;
  // What is done to the game by hand at given frames, such as CJ changing his weapon at frame 6,
  // where no key is scripted.
  std::vector<At> at;
  uint64_t frames;
  // Also true with no phone weapon, when the phone holds itself and the active slot is 0.
  bool held;
  // In these rows 12 is the phone weapon's slot, 3 the shotgun's and 0 the freed hands.
  int32_t activeSlot;
  // Kept apart from held, since the phone can be out with nothing held: slot 12 is taken, or CJ
  // sits in a car.
  bool phoneOut;
};

sim::SimWorld::Weapon SlotOf(sim::SimGame& game, uint32_t slot) { return game.World().PlayerWeapons()[slot]; }

// Reads the byte in the ped's own memory, where the game keeps the slot.
uint8_t ActiveSlot(sim::SimGame& game) {
  return game.Peek8(game.World().PlayerPed() + HostOffset::PedActiveWeaponSlot);
}

// Slot 3 is made active as well as filled, which gives the rows that put the phone away a weapon
// to come back to.
void Shotgun(sim::SimGame& game) {
  game.World().SetPlayerWeapon(3, 25, 10);
  game.World().SetActiveWeaponSlot(3);
}

void PhoneWeaponAndShotgun(sim::SimGame& game) {
  game.World().SetPhoneWeapon(47);
  Shotgun(game);
}

// The checks come a few frames after the last event, to give the hand time to follow: P at 5 and
// 10, say, is checked at 14.
const HoldCase kHoldCases[] = {
    {"the phone weapon is given and held while the phone is out", PhoneWeaponAndShotgun, "5 press P", {}, 10, true, 12,
     true},
    {"put away, the shotgun returns", PhoneWeaponAndShotgun, "5 press P\n10 press P", {}, 14, false, 3, false},
    {"CJ picks the phone weapon: the phone comes out", PhoneWeaponAndShotgun, "",
     {{6, [](sim::SimGame& g) { g.World().SetActiveWeaponSlot(12); }}}, 10, true, 12, true},
    {"CJ switches away from it: the phone goes", PhoneWeaponAndShotgun, "",
     {{6, [](sim::SimGame& g) { g.World().SetActiveWeaponSlot(12); }},
      {10, [](sim::SimGame& g) { g.World().SetActiveWeaponSlot(3); }}},
     14, false, 3, false},
    {"slot 12 taken by another gift: nothing held",
     [](sim::SimGame& g) {
       PhoneWeaponAndShotgun(g);
       // Type 40 fills the slot the phone weapon would use. The phone still comes out, but the
       // gift is left alone and the shotgun stays active.
       g.World().SetPlayerWeapon(12, 40, 1);
     },
     "5 press P", {}, 10, false, 3, true},
    {"no phone weapon: CJ's hands are freed", Shotgun, "5 press P", {}, 10, true, 0, true},
    {"no phone weapon, put away: the shotgun returns", Shotgun, "5 press P\n10 press P", {}, 14, false, 3, false},
    {"no phone weapon, into a car: the shotgun returns", Shotgun, "5 press P",
     {{10, [](sim::SimGame& g) { g.World().SeatPlayer(g.World().SpawnVehicle(411, 0, 0, 0)); }}}, 14, false, 3, true},
};

class Holding : public ::testing::TestWithParam<HoldCase> {};

// GetParam is static, so the lambda can call it without a capture from inside the new process.
TEST_P(Holding, TheHandFollowsThePhone) {
  EXPECT_IN_FRESH_PROCESS([] {
    const HoldCase& c = GetParam();
    PhoneSession session({}, c.arrange);
    std::string error;
    ASSERT_TRUE(session.game.Input().LoadScript(c.script, error)) << error;
    session.PlayTo(c.frames, c.at);
    EXPECT_EQ(g_phone.heldAsWeapon, c.held);
    EXPECT_EQ(ActiveSlot(session.game), c.activeSlot);
    EXPECT_EQ(g_phone.out, c.phoneOut);
    const std::vector<std::string> faults = session.game.Faults();
    // The message is built only when the expectation fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(faults.empty()) << faults.front();
  });
}

INSTANTIATE_TEST_SUITE_P(Table, Holding, ::testing::ValuesIn(kHoldCases), testsupport::RowName<HoldCase>);

TEST(PhoneWeapon, IsGivenOnceWithOneRoundAfterItsModelLoads) {
  EXPECT_IN_FRESH_PROCESS([] {
    PhoneSession session({}, PhoneWeaponAndShotgun);
    std::string error;
    // Out, away and out again: the third press would bring a second gift if the weapon were given
    // each time.
    ASSERT_TRUE(session.game.Input().LoadScript("5 press P\n10 press P\n15 press P", error));
    session.PlayTo(20);
    EXPECT_EQ(session.game.World().WeaponGifts(), (std::vector<sim::SimWorld::WeaponGift>{{47, 1}}));
    const std::vector<std::string> calls = session.game.World().ModelCalls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "RequestModel 199500 8"), calls.end());
    EXPECT_EQ(SlotOf(session.game, 12), (sim::SimWorld::Weapon{47, 1}));
  });
}

// [SECTION] The hand's matrix

// Where a point of the model lands in the hand bone's space: the pre-concatenated steps act
// on the point last first, as a row vector through their product.
std::array<float, 3> Place(const PhoneModel::MatrixStep* steps, int count, std::array<float, 3> p) {
  for (int i = count - 1; i >= 0; --i) {
    const PhoneModel::MatrixStep& step = steps[i];
    if (!step.rotate) {
      for (int k = 0; k < 3; ++k) p[k] += step.v[k];
      continue;
    }
    // Right-handed, counter-clockwise looking down the axis (Rodrigues).
    const float a = step.degrees * 3.14159265f / 180.0f, c = std::cos(a), s = std::sin(a);
    // The axis must have length one: it is not normalised here, and a longer one would stretch the
    // point as well as turn it.
    const float* k = step.v;
    const float dot = k[0] * p[0] + k[1] * p[1] + k[2] * p[2];
    // Dot and cross are both taken from the whole point before the loop below overwrites it.
    const std::array<float, 3> cross{k[1] * p[2] - k[2] * p[1], k[2] * p[0] - k[0] * p[2], k[0] * p[1] - k[1] * p[0]};
    // For a quarter turn about x, c is 0 and s is 1, so (0, 1, 0) becomes the cross product (0, 0,
    // 1).
    for (int j = 0; j < 3; ++j) p[j] = p[j] * c + cross[j] * s + k[j] * dot * (1 - c);
  }
  return p;
}

TEST(HandMatrix, OffsetThenTurnsThenAHalfTurnAboutTheLongAxisThroughItsCentre) {
  struct Case {
    const char* name;
    SettingsVector turn;
    bool flip;
    std::array<float, 3> point, expected;
    // A turn of zero adds no step. The offset is one, each turn one and the flip three, so the
    // first row has 1 + 1 + 3 = 5 and the second 1 + 3 = 4.
    int steps;
  };
  const Case cases[] = {
      // Flipped about y through (0, 0.5, 0): (0.1, 0.5, 0) to (-0.1, 0.5, 0); a quarter turn
      // about x takes y to z: (-0.1, 0, 0.5); the offset: (0.9, 2, 3.5).
      {"flipped, a quarter turn about x", {90, 0, 0}, true, {0.1f, 0.5f, 0}, {0.9f, 2, 3.5f}, 5},
      // Turns act z first, then y, then x: (1, 0, 0) by z to (0, 1, 0), which y leaves where
      // it is and x takes to (0, 0, 1).
      {"three turns, z first", {90, 90, 90}, false, {1, 0, 0}, {1, 2, 4}, 4},
      {"no turn, no flip: the offset alone", {0, 0, 0}, false, {0, 0, 0}, {1, 2, 3}, 1},
  };
  const float centre[3] = {0, 0.5f, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhoneModel::MatrixStep steps[PhoneModel::kMaxMatrixSteps];
    // The 1 names y as the long axis, and {1, 2, 3} is the offset, which reaches the point last.
    const int count = PhoneModel::HandMatrixSteps(c.turn, {1, 2, 3}, c.flip, 1, centre, steps);
    // Checked before Place, which reads as many steps as count says.
    ASSERT_EQ(count, c.steps);
    const std::array<float, 3> placed = Place(steps, count, c.point);
    // The turns go through a rounded pi and float sines, so the places are near, not equal.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(placed[k], c.expected[k], 1e-5f) << k;
  }
}

TEST(HandMatrix, TheLongestAxisPrefersXThenY) {
  // The ties decide the order: (1, 1, 1) gives x and (1, 2, 2) gives y, while z wins only when it
  // is longer than both.
  const float equal[3] = {1, 1, 1}, yz[3] = {1, 2, 2}, z[3] = {1, 1, 2}, y[3] = {0.5f, 3, 1};
  EXPECT_EQ(PhoneModel::LongestAxis(equal), 0);
  EXPECT_EQ(PhoneModel::LongestAxis(yz), 1);
  EXPECT_EQ(PhoneModel::LongestAxis(z), 2);
  EXPECT_EQ(PhoneModel::LongestAxis(y), 1);
}

// [SECTION] The weapon pass

TEST(WeaponPass, EveryCallOfThePassInTheRenderLoopIsRedirectedAndNoOther) {
  EXPECT_IN_FRESH_PROCESS([] {
    CheckedGame g;
    constexpr HostAddr kHook = 0x10000040;
    // A call takes five bytes, so the one at 0x53EFFB ends where the one at 0x53F000 begins: the
    // end of the range is tried from both sides.
    const HostAddr inside[3] = {0x53DF40, 0x53E200, 0x53EFFB};
    for (const HostAddr site : inside) g.game.WriteCall(site, HostAddress::WeaponPassRoutine);
    g.game.WriteCall(0x53E300, 0x732F40);  // another routine
    g.game.WriteCall(0x53F000, HostAddress::WeaponPassRoutine);  // past the loop
    EXPECT_EQ(PhoneModel::PatchWeaponPassCalls(HostAddress::WeaponPassCallsBegin, HostAddress::WeaponPassCallsEnd,
                                               HostAddress::WeaponPassRoutine, kHook),
              3);
    for (const HostAddr site : inside) EXPECT_EQ(g.game.CallTarget(site), kHook);
    EXPECT_EQ(g.game.CallTarget(0x53E300), 0x732F40u);
    EXPECT_EQ(g.game.CallTarget(0x53F000), HostAddress::WeaponPassRoutine);
    // The code is as protected as before.
    HostMem::Region region{};
    ASSERT_TRUE(HostMem::Query(0x53E200, region));
    EXPECT_EQ(region.protect, HostMem::PageExecuteRead);
  });
}

// [SECTION] The weapon icon

TEST(WeaponIcon, ThePhonesSquareIconIsCentredInTheHudsBox) {
  struct Case {
    const char* name;
    float width, height;
    PhoneModel::IconSquare expected;
  };
  // The size is the box's shorter side and the rest is shared evenly. At 640 x 448 the box is 47
  // by 58, so top is 20 + (58 - 47) / 2 = 25.5. At 1920 x 1080 it is 141 by about 139.8, so left
  // moves by about 0.6 instead.
  const Case cases[] = {
      {"the HUD's own 640 x 448: wider than high", 640, 448, {10, 25.5f, 47}},
      {"1920 x 1080: higher than wide", 1920, 1080, {10.0f + (141.0f - 1080.0f * 58.0f / 448.0f) / 2.0f, 20,
                                                      1080.0f * 58.0f / 448.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The corner (10, 20) is in screen pixels already: only the box's sides grow with the screen.
    const PhoneModel::IconSquare box = PhoneModel::IconBox(c.width, c.height, 10, 20);
    EXPECT_FLOAT_EQ(box.left, c.expected.left);
    EXPECT_FLOAT_EQ(box.top, c.expected.top);
    EXPECT_FLOAT_EQ(box.size, c.expected.size);
  }
}

}  // namespace
