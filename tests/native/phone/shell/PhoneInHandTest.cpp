// The phone in CJ's hand: the search for the game's phone weapon, holding it (or the phone
// holding itself) as the phone comes and goes, the hand-held model (loaded, swapped into the
// game's cellphone, reflective, drawn at the hand), the redirection of the game's weapon-pass
// calls, and the phone's icon in the HUD's weapon box.
//
// Index
//   [SECTION] The phone weapon's type
//   [SECTION] Holding
//   [SECTION] The hand's matrix
//   [SECTION] The hand-held model
//   [SECTION] The weapon pass
//   [SECTION] The weapon icon
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "host/Draw2D.h"
#include "host/HostMemory.h"
#include "phone/shell/PhoneInHand.h"
#include "phone/shell/PhoneModel.h"
#include "phone/shell/PhonePose.h"
#include "phone/shell/PhoneState.h"
#include "tests/native/GameFixtures.h"
#include "tests/native/phone/shell/PhoneSession.h"
#include "tests/native/phone/shell/WidgetFixtures.h"

using testsupport::CheckedGame;
using testsupport::PhoneSession;

namespace {

// [SECTION] The phone weapon's type

struct SearchCase {
  // Labels the row in a failure's trace.
  const char* name;
  // Runs in the row's fresh process once the game is up and before the search, so it can still
  // change the weapon table the search reads.
  std::function<void(sim::SimWorld&)> arrange;
  // The weapon type found, or -1 when the search ends without one.
  int32_t expected;
  // The whole log expected of the search: exactly one line, whether or not a weapon is found.
  const char* line;
};

// Fresh game processes stay where a session starts the whole plug-in (its start-up, the trainer's
// hooks, the maps thread); hooks patched into the game's code are remembered for the process; what
// the 3D handset, the viewfinder and the shader compiler make on the game's device is kept for the
// run, past the device.
TEST(PhoneWeapon, TheSearchStopsAtTheGameTablesEndUnlessABiggerOneIsInPlace) {
  // Types 100 and 150 show the two limits. 100 is beyond the game's own table and counts as no
  // weapon, while 150, a higher number, is found once a table of 200 stands elsewhere. The end of
  // the search therefore depends on the table in place and not on one fixed number.
  const SearchCase cases[] = {
      {"none", [](sim::SimWorld&) {}, -1, "phone: no phone weapon - it holds itself"},
      {"in the game's own table", [](sim::SimWorld& w) { w.SetPhoneWeapon(47); }, 47,
       "phone: the phone is a weapon (type 47)"},
      {"past the game's own table: not read", [](sim::SimWorld& w) { w.SetPhoneWeapon(100); }, -1,
       "phone: no phone weapon - it holds itself"},
      {"in a bigger table moved out of the executable",
       [](sim::SimWorld& w) {
         // The table is moved before the weapon is set, so that type 150 lies inside the table in
         // use at that moment.
         w.MoveWeaponTable(200);
         w.SetPhoneWeapon(150);
       },
       150, "phone: the phone is a weapon (type 150)"},
  };
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(c.name);
    OSTRELLE_EXPECT_IN_FRESH_PROCESS([&] {
      CheckedGame g;
      c.arrange(g.game.World());
      EXPECT_EQ(PhoneInHand::SearchWeaponTypes(), c.expected);
      EXPECT_EQ(g.Lines(), (std::vector<std::string>{c.line}));
    });
  }
}

TEST(PhoneWeapon, TheTypeIsSearchedOnceTheGameHasStartedAndKept) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    CheckedGame g;
    g.game.World().SetPhoneWeapon(47);
    // While the game is starting, the answer is -1 with no log line, and that -1 must not be kept:
    // the same call has to find 47 as soon as the flag is cleared.
    g.game.World().SetGameStarting(true);
    EXPECT_EQ(PhonePose::FindPhoneWeaponType(), -1);
    EXPECT_TRUE(g.Lines().empty());
    g.game.World().SetGameStarting(false);
    EXPECT_EQ(PhonePose::FindPhoneWeaponType(), 47);
    // Changing the weapon after the first find tells a kept answer from a repeated search. A
    // second search would return 48 and, since each search logs a line, would leave two lines in
    // the log.
    g.game.World().SetPhoneWeapon(48);
    EXPECT_EQ(PhonePose::FindPhoneWeaponType(), 47);
    EXPECT_EQ(g.Lines().size(), 1u);
  });
}

// [SECTION] Holding

struct HoldCase {
  const char* name;
  std::function<void(sim::SimGame&)> arrange;  // before the plug-in loads
  // The player's input, one "frame press key" to a line; empty when only the world acts.
  std::string script;
  // Changes made to the world just before the frame they name.
  std::vector<testsupport::At> at;
  // PlayTo stops before this frame, so with 10 the last frame run is 9 and a press on frame 5 has
  // had frames 5 to 9 to take effect.
  uint64_t frames;
  // Expected g_phone.heldAsWeapon. It is true also when there is no phone weapon and CJ's hands
  // have merely been emptied for the phone.
  bool held;
  int32_t activeSlot;
  // Kept apart from held because the two can differ: with slot 12 taken, or with CJ in a car, the
  // phone is out but not held.
  bool phoneOut;
};

sim::SimWorld::Weapon SlotOf(sim::SimGame& game, uint32_t slot) { return game.World().PlayerWeapons()[slot]; }

// Reads the slot from the ped's own memory, so it shows what the plug-in really left in the game.
uint8_t ActiveSlot(sim::SimGame& game) {
  return game.Peek8(game.World().PlayerPed() + HostOffset::PedActiveWeaponSlot);
}

// CJ with a shotgun in hand, and the game's library of the phone's pose.
void Shotgun(sim::SimGame& game) {
  game.Animation().AddLibrary("otb", {{"betslp_loop", 2.0f}}, false, 3);
  // Slot 3 gets weapon type 25 with 10 rounds. Making slot 3 active as well gives the rows a
  // weapon to come back to: a 3 in the expected slot means the shotgun is in hand again.
  game.World().SetPlayerWeapon(3, 25, 10);
  game.World().SetActiveWeaponSlot(3);
}

void PhoneWeaponAndShotgun(sim::SimGame& game) {
  game.World().SetPhoneWeapon(47);
  Shotgun(game);
}

// The rows cover both directions: the phone moves the hand (a key press changes the active slot)
// and the hand moves the phone (a slot change brings it out or puts it away). With a phone weapon,
// holding means slot 12 is active; without one it means slot 0, the empty hand. Either way slot 3
// has to be active again once the holding ends.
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
       // Slot 12 is filled after the usual arrangement and before the plug-in loads, so the
       // plug-in finds it occupied from the start. The phone still comes out, but the shotgun
       // stays active and the other weapon is not displaced.
       PhoneWeaponAndShotgun(g);
       g.World().SetPlayerWeapon(12, 40, 1);
     },
     "5 press P", {}, 10, false, 3, true},
    {"no phone weapon: CJ's hands are freed", Shotgun, "5 press P", {}, 10, true, 0, true},
    {"no phone weapon, put away: the shotgun returns", Shotgun, "5 press P\n10 press P", {}, 14, false, 3, false},
    {"no phone weapon, into a car: the shotgun returns", Shotgun, "5 press P",
     {{10, [](sim::SimGame& g) { g.World().SeatPlayer(g.World().SpawnVehicle(411, 0, 0, 0)); }}}, 14, false, 3, true},
};

class Holding : public ::testing::TestWithParam<HoldCase> {};

TEST_P(Holding, TheHandFollowsThePhone) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    const HoldCase& c = GetParam();
    // Empty settings mean that no ini file is written, so the phone runs on its defaults. The
    // row's arrangement is applied before the plug-in is attached.
    PhoneSession session({}, c.arrange);
    std::string error;
    // The script is loaded before PlayTo runs its frames. A script that can't be read ends the row
    // here, since the checks below would otherwise describe a phone nobody had touched.
    ASSERT_TRUE(session.game.Input().LoadScript(c.script, error)) << error;
    session.PlayTo(c.frames, c.at);
    EXPECT_EQ(g_phone.heldAsWeapon, c.held);
    EXPECT_EQ(ActiveSlot(session.game), c.activeSlot);
    EXPECT_EQ(g_phone.out, c.phoneOut);
    const std::vector<std::string> faults = session.game.Faults();
    // The message is built only when the check fails, that is when there is at least one fault, so
    // front() is not reached on an empty list.
    EXPECT_TRUE(faults.empty()) << faults.front();
  });
}

INSTANTIATE_TEST_SUITE_P(Table, Holding, ::testing::ValuesIn(kHoldCases), testsupport::RowName<HoldCase>);

TEST(PhoneWeapon, IsGivenOnceWithOneRoundAfterItsModelLoads) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PhoneSession session({}, PhoneWeaponAndShotgun);
    std::string error;
    // Out, away and out again: the second time out must find the weapon still in slot 12 and ask
    // for no further gift.
    ASSERT_TRUE(session.game.Input().LoadScript("5 press P\n10 press P\n15 press P", error));
    session.PlayTo(20);
    // The full list of gifts is compared, so a second gift of the same weapon would fail here even
    // though slot 12 might look the same afterwards.
    EXPECT_EQ(session.game.World().WeaponGifts(), (std::vector<sim::SimWorld::WeaponGift>{{47, 1}}));
    const std::vector<std::string> calls = session.game.World().ModelCalls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "RequestModel 199500 8"), calls.end());
    EXPECT_EQ(SlotOf(session.game, 12), (sim::SimWorld::Weapon{47, 1}));
  });
}

// [SECTION] The hand's matrix

// Where a point of the model lands in the hand bone's space: the pre-concatenated steps act
// on the point last first, as a row vector through their product.
std::array<float, 3> PhoneInHandPlace(const PhoneModel::MatrixStep* steps, int count, std::array<float, 3> p) {
  // Starts from the last step because a pre-concatenated step acts on the point before the ones
  // added earlier. For the steps offset, turn x, turn y, turn z, the point meets z first and the
  // offset last.
  for (int i = count - 1; i >= 0; --i) {
    const PhoneModel::MatrixStep& step = steps[i];
    // For a step that doesn't rotate, v is an offset; for one that does, it is the axis.
    if (!step.rotate) {
      for (int k = 0; k < 3; ++k) p[k] += step.v[k];
      continue;
    }
    // Right-handed, counter-clockwise looking down the axis (Rodrigues).
    const float a = step.degrees * 3.14159265f / 180.0f, c = std::cos(a), s = std::sin(a);
    // The axis has to be of unit length, as the formula below doesn't normalise it.
    const float* k = step.v;
    // The dot and cross products are both taken from the point as it was before the turn. That is
    // what lets the loop below overwrite p one component at a time. For a quarter turn about z of
    // (1, 0, 0), dot is 0 and cross is (0, 1, 0), which gives (0, 1, 0).
    const float dot = k[0] * p[0] + k[1] * p[1] + k[2] * p[2];
    const std::array<float, 3> cross{k[1] * p[2] - k[2] * p[1], k[2] * p[0] - k[0] * p[2], k[0] * p[1] - k[1] * p[0]};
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
    int steps;
  };
  // The step counts show what is left out. The offset is one step even when it stands alone, a
  // turn of zero degrees adds none, and a flip adds three: to the centre, the half turn, and back.
  // So the rows need 1 + 1 + 3 = 5, 1 + 3 = 4 and 1.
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
    // The 1 names y as the long axis for the flip, and {1, 2, 3} is the offset. The array has room
    // for the largest number of steps; only the first count entries are read afterwards.
    const int count = PhoneModel::HandMatrixSteps(c.turn, {1, 2, 3}, c.flip, 1, centre, steps);
    ASSERT_EQ(count, c.steps);
    const std::array<float, 3> placed = PhoneInHandPlace(steps, count, c.point);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(placed[k], c.expected[k], 1e-5f) << k;
  }
}

TEST(HandMatrix, TheLongestAxisPrefersXThenY) {
  // A later axis wins only when it is strictly longer: {1, 1, 1} gives x and {1, 2, 2} gives y,
  // although z is just as long.
  const float equal[3] = {1, 1, 1}, yz[3] = {1, 2, 2}, z[3] = {1, 1, 2}, y[3] = {0.5f, 3, 1};
  EXPECT_EQ(PhoneModel::LongestAxis(equal), 0);
  EXPECT_EQ(PhoneModel::LongestAxis(yz), 1);
  EXPECT_EQ(PhoneModel::LongestAxis(z), 2);
  EXPECT_EQ(PhoneModel::LongestAxis(y), 1);
}

// A 4 x 4 matrix as RenderWare keeps one, rows right, up, at and position (a point is a row
// vector on the left).
using Matrix4 = std::array<std::array<double, 4>, 4>;

// With points as row vectors, Product(a, b) applies a first and b second. The sums build on the
// zeros that out starts with.
Matrix4 Product(const Matrix4& a, const Matrix4& b) {
  Matrix4 out{};
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      for (int k = 0; k < 4; ++k) out[i][j] += a[i][k] * b[k][j];
    }
  }
  return out;
}

Matrix4 Translation(double x, double y, double z) { return {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {x, y, z, 1}}}; }

// Counter-clockwise looking down the axis at the origin.
Matrix4 Turn(int axis, double degrees) {
  const double a = degrees * 3.14159265358979 / 180.0, c = std::cos(a), s = std::sin(a);
  // Taking the other two axes in cyclic order keeps each turn right-handed. For axis 2 they are x
  // and y, so Turn(2, 90) has (0, 1, 0) as its first row and sends x to y. For axis 1 they are z
  // and x, in that order.
  const int u = (axis + 1) % 3, v = (axis + 2) % 3;
  // A translation by nothing is the identity, so the row and column of the turn's own axis stay as
  // they are.
  Matrix4 m = Translation(0, 0, 0);
  m[u][u] = c, m[u][v] = s, m[v][u] = -s, m[v][v] = c;
  return m;
}

// The hand bone (id 34) on CJ's skeleton, turned a quarter about z and standing at
// (1, 2, 3); nothing else of the ped matters here.
void GiveCjAHand(sim::SimGame& game, bool withHand = true) {
  // Without the hand, the ped keeps the plain skeleton, which the tests of a missing bone rely on.
  sim::SimModel ped = sim::SimModel::SkinnedPed();
  if (withHand) {
    // The id and the position go to the end of two parallel lists, so the hand is the last bone
    // and its matrix is found at size - 1 below.
    ped.boneIds.push_back(HostAddress::HandBoneId);
    ped.bones.push_back({1, 2, 3});
  }
  const HostAddr clump = game.World().PlayerClump();
  // The clump is built before its hierarchy is asked for, since the bone matrices written below
  // belong to the skeleton just built.
  game.RenderWare().Build(clump, ped);
  const HostAddr hierarchy = game.RenderWare().Hierarchy(clump);
  const HostAddr matrices = game.Invoke(HostAddress::HierarchyMatrices, sim::CallConv::Cdecl, 0, {hierarchy}).eax;
  // Four rows of four floats. The last float of each row is left at 0, even in the position row;
  // the test that multiplies matrices uses a proper 1 there in its own copy of the bone.
  const float hand[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 2, 3, 0};
  // Each matrix takes 64 bytes, sixteen floats, hence the step from one bone to the next.
  if (withHand) game.PokeBytes(matrices + 64 * static_cast<uint32_t>(ped.boneIds.size() - 1), hand, sizeof hand);
}

TEST(HandMatrix, RenderWaresStepsGiveTheProductOfTheHandsSteps) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    CheckedGame g;
    GiveCjAHand(g.game);
    // The centre is 0.01 off the y axis, so the moves to the centre and back show in the result:
    // the flip takes x to 0.02 - x, where a half turn about y through the origin would give -x.
    const float centre[3] = {0.01f, 0.06f, 0.0f};
    const HostAddr out = g.game.AllocHeap(64);
    ASSERT_TRUE(PhoneModel::HandMatrix(g.game.World().PlayerPed(), {30, 0, 45}, {0.04f, 0.05f, 0}, true, 1, centre, out));
    // Points go through the flip about the long axis (y) through the centre, the turn about
    // z, then x (y has none), the offset and last the hand bone.
    const Matrix4 bone = {{{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {1, 2, 3, 1}}};
    // Moves the centre to the origin, makes the half turn about y, and moves it back. Each later
    // Product adds its matrix on the right, so it acts after everything before it.
    Matrix4 expected = Product(Translation(-0.01, -0.06, 0), Product(Turn(1, 180), Translation(0.01, 0.06, 0)));
    expected = Product(expected, Turn(2, 45));
    expected = Product(expected, Turn(0, 30));
    expected = Product(expected, Translation(0.04, 0.05, 0));
    expected = Product(expected, bone);
    float got[16];
    g.game.PeekBytes(out, got, sizeof got);
    for (int row = 0; row < 4; ++row) {
      // Only the first three floats of each row are compared, as the fourth is not part of the
      // transform in the game's matrix. The tolerance covers the game's floats against the doubles
      // used here.
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[4 * row + k], expected[row][k], 1e-5) << row << " " << k;
    }
    for (const std::string& call : g.game.RenderWare().RenderCalls()) {
      EXPECT_EQ(call.back(), '1') << call;  // pre-concatenated, every one
    }
    // One call for the offset, two for the turns about x and z (y's zero is skipped) and three for
    // the flip.
    EXPECT_EQ(g.game.RenderWare().RenderCalls().size(), 6u);
  });
}

TEST(HandMatrix, NoHandBoneNoMatrix) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    CheckedGame g;
    GiveCjAHand(g.game, false);
    const float centre[3] = {};
    // The missing bone is noticed before any step is issued, so the caller gets false and no
    // RenderWare call has been made.
    EXPECT_FALSE(PhoneModel::HandMatrix(g.game.World().PlayerPed(), {}, {}, false, 1, centre, g.game.AllocHeap(64)));
    EXPECT_TRUE(g.game.RenderWare().RenderCalls().empty());
  });
}

// [SECTION] The hand-held model

// A model file whose first chunk is a clump (the simulated game reads a phone from it) or
// something else, and a dictionary for its textures.
struct ModelFiles {
  std::string model, textures;
};

ModelFiles WriteModel(const std::string& dir, uint32_t firstChunk = HostAddress::ClumpChunk) {
  // The header alone is the file: a chunk type, a length of 0 and a version word. Changing the
  // type is enough to make a file that is not a model.
  const uint32_t header[3] = {firstChunk, 0, 0x1803FFFF};
  // The length is given explicitly because the header contains zero bytes, at which a plain C
  // string would end.
  testsupport::WriteFile(dir + "hand.dff", std::string(reinterpret_cast<const char*>(header), sizeof header));
  testsupport::WriteDictionary(dir + "hand.txd", {"op_front", "op_back"});
  return {dir + "hand.dff", dir + "hand.txd"};
}

// The model's own log lines (the texture slot's load has its own).
std::vector<std::string> ModelLines(const CheckedGame& g) {
  std::vector<std::string> lines = g.Lines();
  // rfind with position 0 matches only at the start of the line, so a line that merely mentions
  // the words further in is dropped too.
  std::erase_if(lines, [](const std::string& line) { return line.rfind("phone model: ", 0) != 0; });
  return lines;
}

// Follows the game's own path: the pointer to the model table, the cellphone's record in it
// (pointers of 4 bytes), then the clump in that record. It is read afresh on each call, so
// comparing two results shows whether the model was swapped.
HostAddr CellphoneClump(sim::SimGame& game) {
  const HostAddr table = game.Peek32(HostAddress::ModelInfoTablePtr);
  return game.Peek32(game.Peek32(table + 4 * HostAddress::CellphoneModel) + HostOffset::ModelInfoClump);
}

TEST(HandHeldModel, LoadsWithoutTakingTheGamesPhoneUntilTheSwap) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    CheckedGame g;
    const ModelFiles files = WriteModel(g.dir.Path());
    const HostAddr gamesPhone = CellphoneClump(g.game);
    ASSERT_TRUE(PhoneModel::Load(files.model, files.textures)) << ::testing::PrintToString(g.Lines());
    EXPECT_EQ(ModelLines(g), (std::vector<std::string>{"phone model: loaded " + files.model}));
    const std::vector<std::string> calls = g.game.World().ModelCalls();
    // Loading goes through the game's SetClump, and still the record of model 330 must hold the
    // game's own clump afterwards.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "SetClump"), calls.end());
    EXPECT_EQ(CellphoneClump(g.game), gamesPhone);
    EXPECT_EQ(g.game.Textures().OpenStreams(), 0);

    PhoneModel::SwapIntoModel330(true);
    const HostAddr hand = CellphoneClump(g.game);
    EXPECT_NE(hand, gamesPhone);
    EXPECT_EQ(g.game.RenderWare().Textures(hand).size(), 3u);  // the phone's three materials
    // Swapping back restores the very clump that was there before, at the same address, and not a
    // copy of it.
    PhoneModel::SwapIntoModel330(false);
    EXPECT_EQ(CellphoneClump(g.game), gamesPhone);
  });
}

TEST(HandHeldModel, WhatIsWrongWithTheFilesOrTheGameKeepsTheGamesPhone) {
  struct Case {
    const char* name;
    std::function<ModelFiles(CheckedGame&)> arrange;
    // {dir} and {vtable} are filled in while the row runs, because the folder and the vtable's
    // address are known only inside its process.
    std::string line;  // after the folder
  };
  const Case cases[] = {
      {"no model file", [](CheckedGame& g) { return ModelFiles{g.dir / "none.dff", WriteModel(g.dir.Path()).textures}; },
       "phone model: no {dir}none.dff - the game's phone is used"},
      {"not a model", [](CheckedGame& g) { return WriteModel(g.dir.Path(), 0x16); },
       "phone model: {dir}hand.dff is not a model the game can read"},
      {"model 330 of another class",
       [](CheckedGame& g) {
         const HostAddr table = g.game.Peek32(HostAddress::ModelInfoTablePtr);
         const HostAddr record = g.game.Peek32(table + 4 * HostAddress::CellphoneModel);
         // Overwrites the CreateInstance entry inside the vtable and leaves the record's pointer
         // to it alone. The class is thus told by what the entry holds, while the log line reports
         // the vtable's address, which hasn't changed.
         g.game.Poke32(g.game.Peek32(record) + 4 * HostOffset::ModelInfoVtableCreateInstance, 0x4C5150);
         return WriteModel(g.dir.Path());
       },
       "phone model: model 330 is not the cellphone this expects (vtable {vtable}) - the game's phone is used"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OSTRELLE_EXPECT_IN_FRESH_PROCESS([&] {
      CheckedGame g;
      const ModelFiles files = c.arrange(g);
      // Taken after the row's arrangement and before the load, so a difference later on can only
      // come from the load or the swap.
      const HostAddr gamesPhone = CellphoneClump(g.game);
      EXPECT_FALSE(PhoneModel::Load(files.model, files.textures));
      std::string line = c.line;
      if (const size_t at = line.find("{dir}"); at != std::string::npos) line.replace(at, 5, g.dir.Path());
      if (const size_t at = line.find("{vtable}"); at != std::string::npos) {
        char vtable[16];
        const HostAddr table = g.game.Peek32(HostAddress::ModelInfoTablePtr);
        std::snprintf(vtable, sizeof vtable, "%08X", g.game.Peek32(g.game.Peek32(table + 4 * HostAddress::CellphoneModel)));
        line.replace(at, 8, vtable);
      }
      EXPECT_EQ(ModelLines(g), (std::vector<std::string>{line}));
      // After a failed load a swap has nothing to put in, and asking for one must leave the game's
      // phone where it is.
      PhoneModel::SwapIntoModel330(true);
      EXPECT_EQ(CellphoneClump(g.game), gamesPhone);
      // The file stream has to be closed on the failing paths too.
      EXPECT_EQ(g.game.Textures().OpenStreams(), 0);
    });
  }
}

TEST(HandHeldModel, EachMaterialReflectsAsItsTextureSaysTimesTheStrength) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    CheckedGame g;
    const ModelFiles files = WriteModel(g.dir.Path());
    ASSERT_TRUE(PhoneModel::Load(files.model, files.textures)) << ::testing::PrintToString(g.Lines());
    // The strength multiplies each texture's own share. At 0.5, the front's 0.45 gives 0.225, the
    // back's 0.3 gives 0.15 and the chrome's 1 gives 0.5.
    PhoneModel::MakeReflective(g.game.AllocHeap(0x58), 0.5f);
    // "op_front", "op_back", and "op_Chrome" matched ignoring case.
    EXPECT_EQ(g.game.RenderWare().RenderCalls(),
              (std::vector<std::string>{"EnableEffects", "EnvMap 0.225", "EnvMap 0.15", "EnvMap 0.5"}));
    EXPECT_EQ(g.Lines().back(), "phone model: 3 materials reflect (0.50)");
  });
}

TEST(HandHeldModel, NoCameraNoReflections) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    CheckedGame g;
    const ModelFiles files = WriteModel(g.dir.Path());
    ASSERT_TRUE(PhoneModel::Load(files.model, files.textures)) << ::testing::PrintToString(g.Lines());
    // The camera is taken away after the load, so the materials are there and only the camera is
    // missing. The attempt then logs a line and touches no material.
    g.game.Camera().SetSceneCamera(false);
    PhoneModel::MakeReflective(g.game.AllocHeap(0x58), 1.0f);
    EXPECT_TRUE(g.game.RenderWare().RenderCalls().empty());
    EXPECT_EQ(g.Lines().back(), "phone model: no camera to reflect from yet");
  });
}

// Works on its own copy of the list, so the calls recorded by the game stay as they are.
std::vector<std::string> PhoneInHandWithout(std::vector<std::string> calls, const char* prefix) {
  std::erase_if(calls, [prefix](const std::string& call) { return call.rfind(prefix, 0) == 0; });
  return calls;
}

TEST(HandHeldModel, ACopyIsMeasuredOnceAndDrawnAtTheHandInTheStatesItNeeds) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    CheckedGame g;
    GiveCjAHand(g.game);
    const ModelFiles files = WriteModel(g.dir.Path());
    ASSERT_TRUE(PhoneModel::Load(files.model, files.textures)) << ::testing::PrintToString(g.Lines());
    PhoneModel::SwapIntoModel330(true);
    const HostAddr ped = g.game.World().PlayerPed();
    ASSERT_TRUE(PhoneModel::DrawInHand(ped, {0, 0, 0}, {0, 0, 0}, false));
    // The order matters: the matrix is set and the frame's objects updated before the render, and
    // lighting and the three render states are switched on just around it. All of them are put
    // back afterwards, so what the game draws next isn't affected.
    const std::vector<std::string> drawn = {"Translate 0 0 0 1", "UpdateObjects", "RenderState 6 1", "RenderState 8 1",
                                            "RenderState 20 1", "Lighting on", "Render", "Lighting off 1",
                                            "RenderState 6 0", "RenderState 8 0", "RenderState 20 0"};
    EXPECT_EQ(g.game.RenderWare().RenderCalls(), drawn);
    // The second draw must reuse the copy. The log still holds one line of measurements, and the
    // render calls exactly double.
    ASSERT_TRUE(PhoneModel::DrawInHand(ped, {0, 0, 0}, {0, 0, 0}, false));
    EXPECT_EQ(ModelLines(g), (std::vector<std::string>{"phone model: loaded " + files.model,
                                                   "phone model: 0.060 x 0.120 x 0.012, longest along y"}));
    EXPECT_EQ(g.game.RenderWare().RenderCalls().size(), 2 * drawn.size());
    // Model 330's clump changes: a new copy, measured again.
    PhoneModel::SwapIntoModel330(false);
    // The copy now comes from the game's own phone, whose vertices can't be read here. The draw
    // succeeds all the same, with y taken as the long axis.
    ASSERT_TRUE(PhoneModel::DrawInHand(ped, {0, 0, 0}, {0, 0, 0}, false));
    EXPECT_EQ(g.Lines().back(), "phone model: its vertices could not be read - turned about y");
    // The earlier copy has to be destroyed when the clump changes; otherwise three would be alive.
    EXPECT_EQ(g.game.World().LiveClumps(), 2);  // the loaded model and one copy
  });
}

TEST(HandHeldModel, NothingIsDrawnWithoutTheEnginesCameraOrTheHandBone) {
  for (const bool camera : {false, true}) {
    SCOPED_TRACE(camera ? "no hand bone" : "no camera");
    OSTRELLE_EXPECT_IN_FRESH_PROCESS([camera] {
      CheckedGame g;
      // Each run lacks exactly one thing: the first has a hand but no camera, the second a camera
      // but no hand.
      GiveCjAHand(g.game, !camera);
      if (!camera) g.game.RenderWare().SetEngineCamera(0);
      EXPECT_FALSE(PhoneModel::DrawInHand(g.game.World().PlayerPed(), {}, {}, false));
      // Translate calls are set aside because they only build the matrix; any other call would
      // mean that drawing had begun.
      EXPECT_TRUE(PhoneInHandWithout(g.game.RenderWare().RenderCalls(), "Translate").empty());
    });
  }
}

// [SECTION] The weapon pass

TEST(WeaponPass, EveryCallOfThePassInTheRenderLoopIsRedirectedAndNoOther) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    CheckedGame g;
    // Only compared as a target and not run here, so it needs no code behind it.
    constexpr HostAddr kHook = 0x10000040;
    // A near call takes five bytes, so the one at 0x53EFFB ends exactly at 0x53F000, where the
    // site that must stay untouched begins. This checks the end of the range to the byte.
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

// The game's pass counted; the draw asked for.
struct PassFixture {
  CheckedGame g;
  int passes = 0;
  // The replacement routine captures this, so the fixture must stay where it was built for as long
  // as the game can call it.
  PassFixture() {
    GiveCjAHand(g.game);
    g.game.DefineFunction(
        HostAddress::WeaponPassRoutine, sim::CallConv::Cdecl,
        [this](const sim::CallArgs&) {
          ++passes;
          return sim::CallResult{};
        },
        "CVisibilityPlugins::RenderWeaponPedsForPC");
    // The request has to stand before a pass runs, since executing the call site passes no pose or
    // offset of its own.
    PhoneModel::RequestDraw(true, {}, {}, false);
  }
  int Renders() {
    const std::vector<std::string> calls = g.game.RenderWare().RenderCalls();
    // Compares whole strings, so the "RenderState" calls made around each draw aren't counted.
    return static_cast<int>(std::count(calls.begin(), calls.end(), "Render"));
  }
};

TEST(WeaponPass, WithoutACallOfThePassThePhoneIsDrawnOverTheFrame) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PassFixture f;
    // No call site has been written in this process, so the patch finds nothing to redirect and
    // says so by returning false. DrawOverFrame then does the drawing itself.
    EXPECT_FALSE(PhoneModel::PatchWeaponPass());
    EXPECT_EQ(f.g.Lines().back(), "phone model: the weapon pass was not found - drawn over the frame instead");
    EXPECT_TRUE(PhoneModel::DrawOverFrame(f.g.game.World().PlayerPed(), {}, {}, false));
    EXPECT_EQ(f.Renders(), 1);
  });
}

TEST(WeaponPass, AHookedPassDrawsThePhoneAfterTheGamesWeaponsAndNotInTheMirror) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PassFixture f;
    constexpr HostAddr kSite = 0x53E200;
    // The call must be in the code before PatchWeaponPass looks for it.
    f.g.game.WriteCall(kSite, HostAddress::WeaponPassRoutine);
    EXPECT_TRUE(PhoneModel::PatchWeaponPass());
    EXPECT_EQ(f.g.Lines().back(), "phone model: drawn in the game's weapon pass");
    // The frame's draw leaves it to the pass.
    EXPECT_TRUE(PhoneModel::DrawOverFrame(f.g.game.World().PlayerPed(), {}, {}, false));
    EXPECT_EQ(f.Renders(), 0);
    // Running the site goes through the redirected call. The count of passes proves that the
    // game's own routine still runs, and the one render is the phone's.
    f.g.game.ExecuteCallSite(kSite, sim::CallConv::Cdecl);
    EXPECT_EQ(f.passes, 1);
    EXPECT_EQ(f.Renders(), 1);
    // With the mirror's view being rendered, the game's pass still runs but the phone is left out,
    // so the renders stay at 1.
    f.g.game.Poke8(HostAddress::MirrorViewRendering, 1);
    f.g.game.ExecuteCallSite(kSite, sim::CallConv::Cdecl);
    EXPECT_EQ(f.passes, 2);
    EXPECT_EQ(f.Renders(), 1);
    // Cleared first, so that the mirror can't be the reason why nothing is drawn once the copy has
    // been dropped.
    f.g.game.Poke8(HostAddress::MirrorViewRendering, 0);
    PhoneModel::DropCopy();
    f.g.game.ExecuteCallSite(kSite, sim::CallConv::Cdecl);
    EXPECT_EQ(f.Renders(), 1);
  });
}

// [SECTION] The weapon icon

TEST(WeaponIcon, ThePhonesSquareIconIsCentredInTheHudsBox) {
  struct Case {
    const char* name;
    float width, height;
    PhoneModel::IconSquare expected;
  };
  // The box is 47 by 58 on a 640 x 448 screen and grows with it; the icon takes the shorter side
  // and is centred along the other. At 640 x 448 that is 47 wide, with top 20 + (58 - 47) / 2 =
  // 25.5. At 1920 x 1080 the box is 141 by about 139.82, so the height decides and left is about
  // 10.59. The corner (10, 20) itself is not scaled.
  const Case cases[] = {
      {"the HUD's own 640 x 448: wider than high", 640, 448, {10, 25.5f, 47}},
      {"1920 x 1080: higher than wide", 1920, 1080, {10.0f + (141.0f - 1080.0f * 58.0f / 448.0f) / 2.0f, 20,
                                                      1080.0f * 58.0f / 448.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PhoneModel::IconSquare box = PhoneModel::IconBox(c.width, c.height, 10, 20);
    EXPECT_FLOAT_EQ(box.left, c.expected.left);
    EXPECT_FLOAT_EQ(box.top, c.expected.top);
    EXPECT_FLOAT_EQ(box.size, c.expected.size);
  }
}

TEST(WeaponIcon, WhileCjHoldsThePhoneHisIconIsThePhonesAndAnotherPedsStaysTheGames) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PhoneSession session({}, Shotgun);
    // The phone's sprites with its app icon, which the HUD's box shows.
    testsupport::WriteDictionary(session.dir / "ostrelle-phone.txd", {"white", "body", "glow", "cursor", "app_phone"});
    sim::SimGame& game = session.game;
    std::string error;
    ASSERT_TRUE(game.Input().LoadScript("5 press P", error)) << error;
    // The dictionary with the app icon has replaced the session's smaller one before the first of
    // these frames runs, so it is there when the phone's sprites are loaded.
    session.PlayTo(10);
    // The icon changes only while the phone is held, so the rest of the test means nothing without
    // this. There is no phone weapon here, so it is the emptied hand that counts as holding.
    ASSERT_TRUE(g_phone.heldAsWeapon);
    // The call takes 32-bit words, so the float travels as its bits.
    const uint32_t alpha = std::bit_cast<uint32_t>(300.0f);  // past the top: drawn opaque
    const HostAddr ped = game.World().PlayerPed();
    game.ExecuteCallSite(HostAddress::CallSiteWeaponIcon[1], sim::CallConv::Cdecl, 0, {ped, 24, 36, alpha});
    // CJ's icon is drawn by the plug-in alone: the game's own icon routine isn't reached.
    EXPECT_TRUE(game.RedirectedCalls().empty());
    const Host::ScreenDims screen = Host::ScreenSize();
    const PhoneModel::IconSquare box = PhoneModel::IconBox(screen.width, screen.height, 24, 36);
    const sim::DisplayList list = game.Draw().List();
    const auto icon = std::find_if(list.items.begin(), list.items.end(), [&](const sim::DrawItem& item) {
      // Exact comparison works because the expected corner comes from the same IconBox calculation
      // with the same screen size and position.
      return item.texture && item.x[0] == box.left && item.y[0] == box.top;
    });
    ASSERT_NE(icon, list.items.end());
    EXPECT_FLOAT_EQ(icon->x[1] - icon->x[0], box.size);
    // An alpha of 300 has to be held to 255 before it goes into the colour's top byte; all ones is
    // opaque white, which leaves the sprite's colours unchanged.
    EXPECT_EQ(icon->colour, 0xFFFFFFFFu);

    constexpr HostAddr kOtherPed = 0x20003000;
    // For another ped the call goes on to the game's routine. The words arrive unchanged, with the
    // alpha still 300 and not limited.
    game.ExecuteCallSite(HostAddress::CallSiteWeaponIcon[0], sim::CallConv::Cdecl, 0, {kOtherPed, 24, 36, alpha});
    const std::vector<sim::SimGame::GameCall> calls = game.RedirectedCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].words, (std::vector<uint32_t>{kOtherPed, 24, 36, alpha}));
  });
}

}  // namespace
