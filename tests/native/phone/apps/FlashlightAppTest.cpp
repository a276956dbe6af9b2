// The flashlight in the simulated game: how dark the game's clock says it is, what the light
// asks of the game's shadow, point-light and corona routines (every word as the game takes
// it), where the light leaves the phone, when it is cast at all, and the switch.
#include <gtest/gtest.h>

#include <bit>
#include <functional>

#include "host/Log.h"
#include "phone/apps/FlashlightApp.h"
#include "phone/shell/PhoneState.h"
#include "tests/native/ProcessState.h"
#include "tests/native/phone/shell/WidgetFixtures.h"

using testsupport::WidgetGame;

namespace {

// [SECTION] Night

struct Hour {
  const char* name;
  int hours, minutes;
  // 1 is full night and 0 is full day. The two ramps each take two hours, and the rows pin their
  // shape: at 06:30, 90 of the dawn's 120 minutes are gone, which leaves 0.25; at 20:00, 60 of the
  // dusk's 120 have passed, which gives 0.5.
  float factor;
};

// The rows sit on both sides of the ramps' ends, so a boundary moved by a minute shows at 04:59 or
// 05:00. Midnight is a row of its own because its hour, 0, is the smallest number and yet belongs
// to the night.
const Hour kHours[] = {
    {"04:59 is night", 4, 59, 1.0f},   {"05:00 begins the dawn", 5, 0, 1.0f},
    {"06:30 is half way", 6, 30, 0.25f}, {"07:00 is day", 7, 0, 0.0f},
    {"noon", 12, 0, 0.0f},               {"19:00 is still day", 19, 0, 0.0f},
    {"20:00 is half dark", 20, 0, 0.5f}, {"21:00 is night", 21, 0, 1.0f},
    {"midnight", 0, 0, 1.0f},
};

class NightFactor : public ::testing::TestWithParam<Hour> {};

TEST_P(NightFactor, FollowsTheClock) {
  EXPECT_FLOAT_EQ(FlashlightApp::NightFactor(GetParam().hours, GetParam().minutes), GetParam().factor);
}

INSTANTIATE_TEST_SUITE_P(Table, NightFactor, ::testing::ValuesIn(kHours), testsupport::RowName<Hour>);

// [SECTION] The light in the game

uint32_t Bits(float value) { return std::bit_cast<uint32_t>(value); }

// CJ at (100, 200, 10) facing north with the phone out in his hand and the light on; his
// left hand (bone 35, no phone weapon in this game) at (100.3, 200.1, 11.2).
struct FlashlightGame : WidgetGame {
  // Kept because LightOrigin and SetHeldWeapon are told which ped they work on.
  HostAddr ped = 0;
  // The clock is set to the full hour, so the hour alone picks the night factor: 12 gives 0 and 22
  // gives 1.
  explicit FlashlightGame(int hour) {
    ped = game.World().PlayerPed();
    game.World().SetPlayerPosition(100, 200, 10);
    game.World().SetEntityForward(ped, 0, 1);
    game.World().SetGameClock(1, static_cast<uint8_t>(hour), 0);
    game.Lights().SetBone(HostAddress::PedBoneLeftHand, 100.3f, 200.1f, 11.2f);
    // These three flags, together with a living player on foot and no menu, are the state in which
    // light is cast. The rows of kNoLights each take one of these conditions away.
    g_phone.out = true;
    g_phone.heldAsWeapon = true;
    g_phone.flashlightOn = true;
  }
};

struct Cast {
  const char* name;
  int hour;
  // By day the strength is a quarter of the night's, and whole numbers are cut, not rounded: 255
  // becomes 63 (from 63.75), 200 becomes 50 and 175 becomes 43 (from 43.75). The floats in light
  // follow the same quarter, 0.85 to 0.2125 and 0.72 to 0.18.
  uint32_t intensity, red, green, blue;
  float light[3];
  // The corona's alpha has a range of its own, 90 by day to 230 at night; a quarter of 230 would
  // be 57.5.
  uint32_t alpha;
};

const Cast kCasts[] = {
    {"at noon dimmer", 12, 63, 50, 50, 43, {0.2125f, 0.2125f, 0.18f}, 90},
    {"at night full", 22, 255, 200, 200, 175, {0.85f, 0.85f, 0.72f}, 230},
};

class Flashlight : public ::testing::TestWithParam<Cast> {};

TEST_P(Flashlight, AsksTheGameForItsShadowLightAndCorona) {
  OSTRELLE_IN_RESET_PROCESS([] {
    // GetParam is a static member of the parameterised fixture, so the lambda can call it without
    // capturing anything.
    const Cast& c = GetParam();
    FlashlightGame w(c.hour);
    FlashlightApp::CastLight();
    const std::vector<sim::SimLights::Call> calls = w.game.Lights().Calls();
    // The assertion leaves the lambda on a wrong count, before the fixed indices below could read
    // past the end.
    ASSERT_EQ(calls.size(), 3u);

    EXPECT_EQ(calls[0].routine, "StoreShadowToBeRendered");
    // Words 3 to 6 follow from the forward direction (0, 1): it is scaled by 6 to 0 and 6, then
    // its perpendicular (y, -x) by 3.2 to 3.2 and -0. The words are compared as bits, so the minus
    // sign counts: -0.0f is 0x80000000, not 0. Word 2 is copied from the call itself and so is
    // left open here; the place is compared as floats below.
    const std::vector<uint32_t> shadow = {2,          w.game.Lights().LightPoolTexture(),
                                          calls[0].words[2], Bits(0.0f),
                                          Bits(6.0f), Bits(3.2f),
                                          Bits(-0.0f), c.intensity,
                                          c.red,      c.green,
                                          c.blue,     Bits(4.0f),
                                          0,          Bits(1.0f),
                                          0,          1};
    EXPECT_EQ(calls[0].words, shadow);
    EXPECT_FLOAT_EQ(calls[0].position[0], 100.0f);
    // The shadow's centre lies 6 units ahead of CJ, 200 + 6 along his forward direction, at his
    // own height.
    EXPECT_FLOAT_EQ(calls[0].position[1], 206.0f);
    EXPECT_FLOAT_EQ(calls[0].position[2], 10.0f);

    EXPECT_EQ(calls[1].routine, "AddLight");
    // The point light stands 5 units ahead of CJ, at y 205. Its x is CJ's 100 and not the hand's
    // 100.3, while its height, 11.2, is the hand's.
    const std::vector<uint32_t> light = {0,          Bits(100.0f),       Bits(205.0f),       Bits(11.2f),
                                         Bits(0.0f), Bits(0.0f),         Bits(0.0f),         Bits(4.5f),
                                         Bits(c.light[0]), Bits(c.light[1]), Bits(c.light[2]), 0,
                                         0,          0};
    // Both vectors are indexed together below, so their lengths must agree first.
    ASSERT_EQ(calls[1].words.size(), light.size());
    for (size_t i = 0; i < light.size(); ++i) {
      // Read as floats, the words may differ by a few units in the last place, which scaled
      // colours such as 0.2125 need. The integer words expected here are all 0, which has the same
      // bits as 0.0f.
      EXPECT_FLOAT_EQ(std::bit_cast<float>(calls[1].words[i]), std::bit_cast<float>(light[i])) << "word " << i;
    }

    EXPECT_EQ(calls[2].routine, "RegisterCorona");
    // The colour 255, 250, 225 is the same at both hours; only the alpha changes. Word 6 is taken
    // from the call, and the corona's place, which is the hand itself, is checked after this.
    const std::vector<uint32_t> corona = {FlashlightApp::kCoronaId,
                                          0,
                                          255,
                                          250,
                                          225,
                                          c.alpha,
                                          calls[2].words[6],
                                          Bits(0.22f),
                                          Bits(60.0f),
                                          0,
                                          0,
                                          0,
                                          1,
                                          0,
                                          Bits(0.0f),
                                          0,
                                          Bits(0.3f),
                                          0,
                                          Bits(15.0f),
                                          0,
                                          0};
    EXPECT_EQ(calls[2].words, corona);
    EXPECT_FLOAT_EQ(calls[2].position[0], 100.3f);
    EXPECT_FLOAT_EQ(calls[2].position[1], 200.1f);
    EXPECT_FLOAT_EQ(calls[2].position[2], 11.2f);
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(w.game.Faults().empty()) << w.game.Faults().front();
  });
}

INSTANTIATE_TEST_SUITE_P(Table, Flashlight, ::testing::ValuesIn(kCasts), testsupport::RowName<Cast>);

struct Origin {
  const char* name;
  int32_t weaponType;
  bool holdsModel;
  float expected[3];
  // The bones asked for, in order. An empty list means that the place came from the held model's
  // frame without a bone.
  std::vector<uint32_t> bonesAsked;
};

// The first row puts the lens 0.054 along right, 0.064 along at and 0.016 along up from the
// model's place, hence 10.054, 20.064, 30.016. The last row holds a model too, yet type -1 still
// leads to the left hand.
const Origin kOrigins[] = {
    // The model's frame: right along x, up along z, at along y, placed at (10, 20, 30).
    {"the lens of the game's phone weapon", 3, true, {10.054f, 20.064f, 30.016f}, {}},
    {"the right hand when the model is not in it", 3, false, {1, 2, 3}, {HostAddress::PedBoneRightHand}},
    {"the left hand without a phone weapon", -1, true, {4, 5, 6}, {HostAddress::PedBoneLeftHand}},
};

class LightOrigin : public ::testing::TestWithParam<Origin> {};

TEST_P(LightOrigin, IsWhereThePhoneIs) {
  OSTRELLE_IN_RESET_PROCESS([] {
    const Origin& o = GetParam();
    FlashlightGame w(12);
    w.game.Lights().SetBone(HostAddress::PedBoneRightHand, 1, 2, 3);
    // This replaces the left hand's place from the fixture. The two hands, the model and the
    // player's position all differ, so a light taken from the wrong source cannot match.
    w.game.Lights().SetBone(HostAddress::PedBoneLeftHand, 4, 5, 6);
    const float right[3] = {1, 0, 0}, up[3] = {0, 0, 1}, at[3] = {0, 1, 0}, position[3] = {10, 20, 30};
    if (o.holdsModel) w.game.Lights().SetHeldWeapon(w.ped, right, up, at, position);
    const Host::Vec3 origin = FlashlightApp::LightOrigin(w.ped, {100, 200, 10}, o.weaponType);
    EXPECT_FLOAT_EQ(origin.x, o.expected[0]);
    EXPECT_FLOAT_EQ(origin.y, o.expected[1]);
    EXPECT_FLOAT_EQ(origin.z, o.expected[2]);
    EXPECT_EQ(w.game.Lights().BonesAsked(), o.bonesAsked);
  });
}

INSTANTIATE_TEST_SUITE_P(Table, LightOrigin, ::testing::ValuesIn(kOrigins), testsupport::RowName<Origin>);

struct NoLight {
  const char* name;
  std::function<void(FlashlightGame&)> arrange;
  // Whether the switch is still on after the cast. Only putting the phone away turns it off; in
  // the other cases it stays on.
  bool stillOn;
};

const NoLight kNoLights[] = {
    {"the phone put away switches it off", [](FlashlightGame&) { g_phone.out = false; }, false},
    {"in a car nothing is cast, the switch stays on",
     [](FlashlightGame& w) { w.game.World().SeatPlayer(w.game.World().SpawnVehicle(411, 0, 0, 0)); }, true},
    {"the phone not in the hand", [](FlashlightGame&) { g_phone.heldAsWeapon = false; }, true},
    {"under the game's menu", [](FlashlightGame& w) { w.game.World().SetMenuActive(true); }, true},
    {"a dead CJ", [](FlashlightGame& w) { w.game.World().SetPlayerHealth(0); }, true},
};

class NoFlashlight : public ::testing::TestWithParam<NoLight> {};

TEST_P(NoFlashlight, CastsNothing) {
  OSTRELLE_IN_RESET_PROCESS([] {
    // The same hour gives three calls in the night row of kCasts, so an empty list here is due to
    // what arrange changed. It has to run after the constructor, which sets the flags it takes
    // back.
    FlashlightGame w(22);
    GetParam().arrange(w);
    FlashlightApp::CastLight();
    EXPECT_TRUE(w.game.Lights().Calls().empty());
    EXPECT_EQ(g_phone.flashlightOn, GetParam().stillOn);
  });
}

INSTANTIATE_TEST_SUITE_P(Table, NoFlashlight, ::testing::ValuesIn(kNoLights), testsupport::RowName<NoLight>);

// A plain TEST can share the name Flashlight with the fixture class because the parameterised
// tests are registered under Table/Flashlight.
TEST(Flashlight, WithoutTheLightPoolTextureOnlyTheLightAndCorona) {
  OSTRELLE_IN_RESET_PROCESS([] {
    FlashlightGame w(22);
    // With this word at 0 the shadow is left out and the other two calls move up by one index.
    w.game.Poke32(HostAddress::LightPoolTexture, 0);
    FlashlightApp::CastLight();
    const std::vector<sim::SimLights::Call> calls = w.game.Lights().Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].routine, "AddLight");
    EXPECT_EQ(calls[1].routine, "RegisterCorona");
  });
}

// [SECTION] The screen

TEST(FlashlightScreen, TheButtonSwitchesTheLight) {
  OSTRELLE_IN_RESET_PROCESS([] {
    WidgetGame w;
    w.Frame();
    FlashlightApp::Screen();
    {
      const sim::DisplayList list = w.List();
      EXPECT_NE(testsupport::FindText(list, "Off"), nullptr);
    }
    // The tap belongs to this frame, and Screen has to run in it to take the tap. The new label is
    // looked for in the next frame, which has no tap.
    w.Frame(testsupport::Tap(160, 214));
    FlashlightApp::Screen();
    EXPECT_TRUE(g_phone.flashlightOn);
    w.Frame();
    FlashlightApp::Screen();
    {
      const sim::DisplayList list = w.List();
      const sim::DrawItem* on = testsupport::FindText(list, "On");
      // The colour is read through the pointer, so a missing label must stop the test here.
      ASSERT_NE(on, nullptr);
      EXPECT_EQ(on->colour, 0xFFFFE890u);
    }
    w.Frame(testsupport::Tap(160, 214));
    FlashlightApp::Screen();
    EXPECT_FALSE(g_phone.flashlightOn);
    // The whole log is compared, so the frames without a tap must have written nothing.
    EXPECT_EQ(w.Lines(), (std::vector<std::string>{"phone: flashlight on", "phone: flashlight off"}));
  });
}

}  // namespace
