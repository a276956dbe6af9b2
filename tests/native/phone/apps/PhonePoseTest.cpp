// The phone pose: which animation CJ is asked to play for the phone's state, how the game's
// answer is watched (asked again, given up on, frozen, knocked out), and the check after the
// phone went away. The pose runs frame by frame in a simulated game whose animation model
// plays what it is asked for (or never); the phone's state is set by the test.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "data/PhoneSettings.h"
#include "phone/shell/PhonePose.h"
#include "phone/shell/PhoneState.h"
#include "tests/native/GameFixtures.h"
#include "tests/native/ProcessState.h"
#include "tests/native/phone/shell/PhoneSession.h"

using testsupport::LinesBeginning;

namespace {

// Starts from the state in which the phone is looked at, so a test changes only what it is about.
// The flags and the pose are globals, which is why each test body runs in a reset process. The two
// libraries hold one animation each, betslp_loop of length 2 and picstnd_in of length 1; the
// selfie's ARRESTgun is in neither.
struct PoseGame : testsupport::CheckedGame {
  explicit PoseGame(const std::string& settings = {}) {
    game.Animation().AddLibrary("otb", {{"betslp_loop", 2.0f}}, false, 3);
    game.Animation().AddLibrary("camera", {{"picstnd_in", 1.0f}}, false, 3);
    if (!settings.empty()) {
      testsupport::WriteFile(dir / "ostrelle-phone.ini", settings);
      PhoneSettings::Load(dir.Path() + "/");
      // The lines the load has just logged are added to those already counted as setup, so they
      // stay apart from the lines a test causes.
      setupLines = Lines().size() + setupLines;
    }
    // The pose needs the phone in the hand and focused: the table below turns each of these off in
    // turn and gets no animation.
    g_phone.heldAsWeapon = true;
    g_phone.out = true;
    g_phone.focused = true;
  }
  // Frames of the game, the pose stepped after each world update.
  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      game.RunFrame();
      PhonePose::Update();
    }
  }
  // Counts the calls of one opcode that carry the text in some argument. The break leaves the
  // arguments at the first match, so a call naming the text twice still counts once.
  int Runs(uint16_t opcode, const std::string& text) {
    int runs = 0;
    for (const sim::ScriptCall& call : game.Script().Calls()) {
      if (call.opcode != opcode) continue;
      for (const sim::ScriptValue& value : call.args) {
        if (value.text == text) {
          ++runs;
          break;
        }
      }
    }
    return runs;
  }
};

// 31 * 33 is 1023 ms, just over a second, so something done once a second comes round once in each
// kSecond.
constexpr int kSecond = 31;  // frames of 33 ms

// [SECTION] The wanted pose

struct WantedCase {
  const char* name;
  // Runs after PoseGame has set its flags and before the first frame, so a row states only its
  // difference from them.
  std::function<void(sim::SimGame&)> arrange;
  // Null means more than silence: no animation of whatever name is asked for, and the pose's kind
  // stays 0.
  const char* plays;  // the animation asked for, or null
};

const WantedCase kWanted[] = {
    {"out and focused looks at the phone", [](sim::SimGame&) {}, "betslp_loop"},
    {"the rear camera takes a picture", [](sim::SimGame&) { g_phone.cameraOn = true; }, "picstnd_in"},
    {"the front camera takes a selfie",
     [](sim::SimGame&) {
       // The camera flag alone gives picstnd_in, as in the row above; with selfie set too the
       // choice turns to ARRESTgun.
       g_phone.cameraOn = true;
       g_phone.selfie = true;
     },
     "ARRESTgun"},
    {"out but unfocused plays nothing", [](sim::SimGame&) { g_phone.focused = false; }, nullptr},
    {"not in the hand plays nothing", [](sim::SimGame&) { g_phone.heldAsWeapon = false; }, nullptr},
    {"at the ear plays nothing", [](sim::SimGame&) { g_phone.atEar = true; }, nullptr},
    {"a call at the ear plays nothing", [](sim::SimGame&) { g_phone.inCall = true; }, nullptr},
    {"a call on the speaker plays",
     [](sim::SimGame&) {
       // A call counts as held at the ear unless the speaker is on, so inCall alone plays nothing
       // and the two flags together bring back the looking pose.
       g_phone.inCall = true;
       g_phone.speakerOn = true;
     },
     "betslp_loop"},
    {"in a vehicle plays nothing",
     [](sim::SimGame& g) { g.World().SeatPlayer(g.World().SpawnVehicle(411, 0, 0, 0)); }, nullptr},
    {"a busy ped state plays nothing", [](sim::SimGame& g) { g.World().SetPlayerPedState(41); }, nullptr},
    {"ped state 46 is no busy state", [](sim::SimGame& g) { g.World().SetPlayerPedState(46); }, "betslp_loop"},
    {"in the water plays nothing",
     [](sim::SimGame& g) { g.Script().Answer(HostOpcode::IsCharInWater, sim::ScriptReply{}.Condition(true)); },
     nullptr},
    {"in the air plays nothing",
     [](sim::SimGame& g) { g.Script().Answer(HostOpcode::IsCharInAir, sim::ScriptReply{}.Condition(true)); },
     nullptr},
    {"under the menu plays nothing", [](sim::SimGame& g) { g.World().SetMenuActive(true); }, nullptr},
};

class Wanted : public ::testing::TestWithParam<WantedCase> {};

TEST_P(Wanted, AsksForThePosesAnimation) {
  const WantedCase c = GetParam();
  OSTRELLE_IN_RESET_PROCESS([c] {
    PoseGame g;
    c.arrange(g.game);
    // Long enough for the library to stream in and the first ask to be made, too short for a
    // second ask a second after it.
    g.Frames(kSecond);
    const std::vector<sim::ScriptCall> plays = [&] {
      std::vector<sim::ScriptCall> found;
      // Calls are gathered by opcode alone, so an ask for a wrong animation also breaks the count
      // instead of being passed over.
      for (const sim::ScriptCall& call : g.game.Script().Calls()) {
        if (call.opcode == HostOpcode::TaskPlayAnim) found.push_back(call);
      }
      return found;
    }();
    if (!c.plays) {
      EXPECT_TRUE(plays.empty());
      EXPECT_EQ(PhonePose::Pose().poseKind, 0);
      return;
    }
    ASSERT_EQ(plays.size(), 1u) << "asked once, and it took";
    // Argument 0 is the character and argument 1 the animation's name, as in 0605(1,
    // "betslp_loop", ...).
    EXPECT_EQ(plays[0].args[1].text, c.plays);
    EXPECT_EQ(g.game.CharAnimations().Playing(), c.plays);
    EXPECT_TRUE(PhonePose::Pose().took);
  });
}

INSTANTIATE_TEST_SUITE_P(Table, Wanted, ::testing::ValuesIn(kWanted), testsupport::RowName<WantedCase>);

TEST(Pose, PlaysWithTheGamesArgumentsOnceTheLibraryIsIn) {
  OSTRELLE_IN_RESET_PROCESS([] {
    PoseGame g;
    g.Frames(2);
    EXPECT_EQ(g.Runs(HostOpcode::TaskPlayAnim, "betslp_loop"), 0) << "the library streams in first";
    g.Frames(kSecond);
    ASSERT_EQ(g.Runs(HostOpcode::TaskPlayAnim, "betslp_loop"), 1);
    // The call is compared as a whole text, so a changed value, a changed order or an added
    // argument fails. rfind with position 0 tests for the prefix only.
    for (const std::string& text : g.game.Script().Texts()) {
      if (text.rfind("0605(", 0) == 0) { EXPECT_EQ(text, "0605(1, \"betslp_loop\", \"otb\", 4, 1, 0, 0, 0, -1)"); }
    }
    EXPECT_EQ(LinesBeginning(g.Lines(), "phone: pose betslp_loop from otb (looping)"), 1);
    // At least one, since the request may be repeated while the library streams in; the ask to
    // play above must be exactly one.
    EXPECT_GE(g.Runs(HostOpcode::RequestAnimation, "otb"), 1);
  });
}

// [SECTION] Watching the game

TEST(Pose, AnAnimationThatNeverPlaysIsGivenUpAfterThreeRoundsOfSix) {
  OSTRELLE_IN_RESET_PROCESS([] {
    PoseGame g;
    // With 0 the model never plays the animation, however often it is asked; a positive number is
    // the ask at which it starts.
    g.game.CharAnimations().SetPlaysAfter("betslp_loop", 0);
    g.Frames(17 * kSecond);
    EXPECT_EQ(g.Runs(HostOpcode::TaskPlayAnim, "betslp_loop"), 17) << "one a second";
    // Three more seconds would allow three more asks, but only the 18th comes: three rounds of six
    // are then used up.
    g.Frames(3 * kSecond);
    EXPECT_EQ(g.Runs(HostOpcode::TaskPlayAnim, "betslp_loop"), 18);
    const std::vector<std::string> lines = g.Lines();
    // The log gets one line a round, not one an ask: 18 asks give 3 lines.
    EXPECT_EQ(LinesBeginning(lines, "phone: betslp_loop not on CJ yet - asking again"), 3);
    EXPECT_EQ(LinesBeginning(lines, "phone: animation betslp_loop in otb.ifp never plays - check [Animations]"), 1);
    EXPECT_FALSE(PhonePose::Pose().playing);
    // Keeping the kind although nothing plays is what stops the pose from being started afresh on
    // the next frame.
    EXPECT_EQ(PhonePose::Pose().poseKind, 1) << "the pose counts as current";
    EXPECT_EQ(g.Runs(HostOpcode::RemoveAnimation, "otb"), 1) << "the library is given back";
    // Nothing more, and the same pair is skipped when it is wanted again.
    g_phone.focused = false;
    // Two frames without focus make the wanted pose none, so the next focus is a real change of
    // pose. The count still at 18 shows that the failed pair is remembered across it; five seconds
    // would otherwise bring several asks.
    g.Frames(2);
    g_phone.focused = true;
    g.Frames(5 * kSecond);
    EXPECT_EQ(g.Runs(HostOpcode::TaskPlayAnim, "betslp_loop"), 18);
    EXPECT_TRUE(g.game.Faults().empty());
  });
}

TEST(Pose, AnAnimationThatTakesLateIsReported) {
  OSTRELLE_IN_RESET_PROCESS([] {
    PoseGame g;
    g.game.CharAnimations().SetPlaysAfter("betslp_loop", 3);
    // Four seconds leave room for a fourth ask, so a count of 3 also shows that asking ends once
    // the animation is on him.
    g.Frames(4 * kSecond);
    EXPECT_EQ(g.Runs(HostOpcode::TaskPlayAnim, "betslp_loop"), 3);
    EXPECT_EQ(LinesBeginning(g.Lines(), "phone: betslp_loop took on try 3"), 1);
    EXPECT_TRUE(PhonePose::Pose().took);
  });
}

TEST(Pose, AHeldAnimationIsFrozenNearItsEndAndALoopingOneNever) {
  OSTRELLE_IN_RESET_PROCESS([] {
    PoseGame g;
    g_phone.cameraOn = true;
    g.Frames(3 * kSecond);
    // One call in three seconds: the freeze is done once, not renewed each frame.
    EXPECT_EQ(g.Runs(HostOpcode::SetCharAnimPlayingFlag, "picstnd_in"), 1);
    EXPECT_TRUE(g.game.CharAnimations().Frozen());
    // The window is narrow on purpose. Earlier than 0.95 the arm would not be up yet, and at 1.0
    // the animation would be over, with nothing left to hold.
    EXPECT_GE(g.game.CharAnimations().Time(), 0.95f);
    EXPECT_LT(g.game.CharAnimations().Time(), 1.0f) << "frozen with the phone up, before the end";
    EXPECT_TRUE(PhonePose::Pose().paused);
    // The camera off: the frozen pose is let go before it is cleared, and its library given back.
    g_phone.cameraOn = false;
    // The phone is put away as well, because with only the camera off the looking pose would be
    // wanted and betslp_loop would follow.
    g_phone.out = false;
    g.Frames(1);
    const std::vector<std::string> texts = g.game.Script().Texts();
    // Counting back from the end pins both the order of the three calls and that no other call
    // follows them.
    EXPECT_EQ(texts[texts.size() - 3], "0612(1, \"picstnd_in\", 0)");
    EXPECT_EQ(texts[texts.size() - 2], "0687(1)");
    EXPECT_EQ(texts.back(), "04EF(\"camera\")");
    EXPECT_EQ(LinesBeginning(g.Lines(), "phone: pose off (picstnd_in)"), 1);
  });
  OSTRELLE_IN_RESET_PROCESS([] {
    PoseGame g;
    g.Frames(4 * kSecond);
    EXPECT_EQ(g.game.Script().Count(HostOpcode::SetCharAnimPlayingFlag), 0);
    // For a looping animation the time is not even asked for, as there is no end to stop short of.
    EXPECT_EQ(g.game.Script().Count(HostOpcode::GetCharAnimCurrentTime), 0);
  });
}

TEST(Pose, CjKnockedOutOfThePoseLowersThePhone) {
  OSTRELLE_IN_RESET_PROCESS([] {
    PoseGame g;
    g.Frames(2 * kSecond);
    // The knock-out is told from a slow start by this flag: an animation that has not taken yet is
    // asked for again, one that took and then vanished lowers the phone.
    ASSERT_TRUE(PhonePose::Pose().took);
    g.game.CharAnimations().Stop();
    g.Frames(kSecond);
    EXPECT_EQ(LinesBeginning(g.Lines(), "phone: CJ was knocked out of the pose - lowering the phone"), 1);
    EXPECT_FALSE(g_phone.focused);
    // Lowering clears the focus, which makes the wanted pose none, so the kind drops to 0 and the
    // library is given back in the same second.
    EXPECT_EQ(PhonePose::Pose().poseKind, 0);
    EXPECT_EQ(g.Runs(HostOpcode::RemoveAnimation, "otb"), 1);
  });
}

TEST(Pose, ThePedLibraryIsNeverRequestedNorGivenBack) {
  OSTRELLE_IN_RESET_PROCESS([] {
    PoseGame g;
    g_phone.cameraOn = true;
    g_phone.selfie = true;
    g.Frames(2 * kSecond);
    // It plays although PoseGame adds no library for it, so the pose must ask at once and not wait
    // for one to load.
    EXPECT_EQ(g.game.CharAnimations().Playing(), "ARRESTgun");
    g_phone.cameraOn = false;
    g_phone.out = false;
    // Frames after the phone is away are needed here, since that is when a pose gives its library
    // back.
    g.Frames(2);
    EXPECT_EQ(g.Runs(HostOpcode::RequestAnimation, "ped"), 0);
    EXPECT_EQ(g.Runs(HostOpcode::HasAnimationLoaded, "ped"), 0);
    EXPECT_EQ(g.Runs(HostOpcode::RemoveAnimation, "ped"), 0);
    EXPECT_TRUE(g.game.Faults().empty());
  });
}

TEST(Pose, ChangingPosesClearsTheOldAndGivesItsLibraryBack) {
  OSTRELLE_IN_RESET_PROCESS([] {
    PoseGame g;
    g.Frames(2 * kSecond);
    g_phone.cameraOn = true;
    g.Frames(2 * kSecond);
    EXPECT_EQ(g.game.CharAnimations().Playing(), "picstnd_in");
    // Exactly one, given back at the change although the phone stays out; requestedFile then names
    // the new library, the one to give back next.
    EXPECT_EQ(g.Runs(HostOpcode::RemoveAnimation, "otb"), 1);
    EXPECT_EQ(PhonePose::Pose().requestedFile, "camera");
  });
}

TEST(Pose, AnEmptyAnimationNamePlaysNothingForThatPose) {
  OSTRELLE_IN_RESET_PROCESS([] {
    PoseGame g("[Animations]\nUse=\nUseFile=otb\n");
    g.Frames(2 * kSecond);
    EXPECT_EQ(g.game.Script().Count(HostOpcode::TaskPlayAnim), 0);
    // The kind is 1, unlike the rows of the table that play nothing and leave it 0: the pose is
    // wanted and counts as current, it only has no animation.
    EXPECT_EQ(PhonePose::Pose().poseKind, 1);
    g_phone.cameraOn = true;
    g.Frames(2 * kSecond);
    EXPECT_EQ(g.game.CharAnimations().Playing(), "picstnd_in") << "the other poses are unchanged";
  });
}

// [SECTION] After the phone went away

TEST(Pose, APhoneAnimationLeftOnCjIsClearedOnce) {
  OSTRELLE_IN_RESET_PROCESS([] {
    PoseGame g;
    g.Frames(2 * kSecond);
    g_phone.out = false;
    g_phone.focused = false;
    // The pose has to see the phone gone for one frame, which clears the animation and starts the
    // wait for the later check.
    g.Frames(1);
    // Taken after the pose's own clear, so that the counts below measure only the later check.
    const int cleared = g.game.Script().Count(HostOpcode::ClearCharTasks);
    g.game.CharAnimations().SetPlaying("betslp_loop");  // the game put it back on him
    g.Frames(44);  // 1452 ms
    EXPECT_EQ(g.game.Script().Count(HostOpcode::ClearCharTasks), cleared) << "not before 1.5 s";
    // 64 frames in all, 2112 ms. Frame 45 is at 1485 ms and frame 46 at 1518 ms, so the check
    // falls on the first frame past 1.5 s, and the pattern below accepts 1500 to 1539.
    g.Frames(20);
    EXPECT_EQ(g.game.Script().Count(HostOpcode::ClearCharTasks), cleared + 1);
    const std::vector<std::string> lines = g.Lines();
    ASSERT_EQ(LinesBeginning(lines, "phone: betslp_loop still on CJ "), 1);
    for (const std::string& line : lines) {
      if (line.rfind("phone: betslp_loop still on CJ ", 0) != 0) continue;
      EXPECT_TRUE(std::regex_match(line, std::regex(
                                             "phone: betslp_loop still on CJ 15[0-3][0-9] ms after the phone went away - cleared")))
          << line;
    }
    g.game.CharAnimations().SetPlaying("betslp_loop");
    // Twice the waiting time, so a check that was armed again would have cleared him by now.
    g.Frames(3 * kSecond);
    EXPECT_EQ(g.game.Script().Count(HostOpcode::ClearCharTasks), cleared + 1) << "checked once";
  });
}

TEST(Pose, PedStatesInWhichCjCannotPose) {
  OSTRELLE_IN_RESET_PROCESS([] {
    PoseGame g;
    const HostAddr ped = g.game.World().PlayerPed();
    std::vector<int32_t> busy;
    // The states are swept on the same ped, so the list below pins the free ones as much as the
    // busy ones: 46, 49 to 52 and 54 to 56 lie between busy states and must stay out.
    for (int32_t state = 0; state < 70; ++state) {
      g.game.World().SetPlayerPedState(state);
      if (PhonePose::PedStateBusy(ped)) busy.push_back(state);
    }
    EXPECT_EQ(busy, (std::vector<int32_t>{41, 42, 43, 44, 45, 47, 48, 53, 57, 58, 59, 60, 61}));
    // No ped at all counts as not busy.
    EXPECT_FALSE(PhonePose::PedStateBusy(0));
  });
}

}  // namespace
