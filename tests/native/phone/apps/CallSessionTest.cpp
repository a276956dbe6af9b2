// Calls in whole sessions of the simulated game, played with input scripts: the Phone icon
// tapped, numbers tapped or typed on the keypad, rows tapped and replies typed on the
// in-call screen, Enter; the frame update ringing, answering, failing and ending the calls
// by the signal where CJ stands.
//
// Index
//   [SECTION] What the sessions share
//   [SECTION] 911 at full signal
//   [SECTION] A restaurant
//   [SECTION] Signal
//   [SECTION] Special numbers
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "data/PhoneStore.h"
#include "host/HostTable.h"
#include "host/Platform.h"
#include "phone/apps/CallsApp.h"
#include "phone/apps/ServiceDispatcher.h"
#include "phone/apps/TrainerApp.h"
#include "phone/shell/PhoneFrame.h"
#include "phone/shell/SignalModel.h"
#include "tests/native/phone/apps/CallFixtures.h"

using testsupport::CursorAt;
using testsupport::CursorOnKey;
using testsupport::CursorOnText;
using testsupport::LinesBeginning;
using testsupport::LogHasInOrder;
using testsupport::OnHome;
using testsupport::PhoneSession;
using testsupport::PhoneSubtitles;

namespace {

// [SECTION] What the sessions share

constexpr const char* kSubtitlesOn = "[Features]\r\nSubtitles=1\r\n";

// P takes the phone out at frame 5; on the home screen the Phone icon is tapped at frame 32
// and the keypad is up by frame 45.
constexpr const char* kToTheKeypad = "5 press P\n32 click left\n";
// The steps are separate from the input script: a step sets the cursor or the game at its frame,
// the script clicks or types. The cursor is placed at frame 31 because the click comes at 32; a
// step on a later frame would leave that click landing elsewhere.
const std::vector<testsupport::At> kOpening = {{30, OnHome}, {31, CursorAt(40, 420)}};

// Works on a copy, so kOpening stays the same for the next caller. The added steps go behind the
// opening ones whatever their frame, so the list is not in frame order: a step for frame 0 may
// follow those for 30 and 31.
std::vector<testsupport::At> With(std::vector<testsupport::At> more) {
  std::vector<testsupport::At> at = kOpening;
  at.insert(at.end(), more.begin(), more.end());
  return at;
}

// Compares whole texts, so a command with the same opcode but other arguments is not counted.
int Count(const std::vector<std::string>& texts, const std::string& text) {
  return static_cast<int>(std::count(texts.begin(), texts.end(), text));
}

// The signal without its drifting noise: the level is the grid's.
void StillSignal(sim::SimGame&) {
  // The current noise and the target it moves towards are both zeroed, so there is nothing left to
  // drift to, and the next change of target is put at a tick the session cannot reach. Without
  // this a quality compared with an exact figure would vary.
  SignalModel& model = SignalModel::Get();
  model.noise = model.noiseTarget = 0.0f;
  model.nextNoiseTick = std::numeric_limits<uint64_t>::max();
}

// A session in a game folder with a grid of that level, the trainer's subtitles aside.
struct SignalSession : PhoneSession {
  // A higher level is a weaker signal: the tests below get no service at 255, quality 0.2 at 143
  // and an answered call at 100. The lambda holds its own copy of the level, so it does not depend
  // on the parameter when the base class runs it.
  explicit SignalSession(uint8_t level)
      : PhoneSession(kSubtitlesOn, [level](sim::SimGame& g) {
          testsupport::WriteFile(g.Process().GameDir() + "ostrelle-signal.bin", testsupport::SignalGridOfLevel(level));
        }) {}
};

// Mission audio loads and finishes at once: a looping track is loaded again every other frame.
void QuickAudio(sim::SimGame& g) {
  g.Script().Answer(HostOpcode::HasMissionAudioLoaded, sim::ScriptReply().Condition(true));
  g.Script().Answer(HostOpcode::HasMissionAudioFinished, sim::ScriptReply().Condition(true));
}

// Counts from the start of the session, so a test that wants to know whether the ringback has
// stopped must compare two readings.
int RingbackLoads(sim::SimGame& g) { return Count(g.Script().Texts(), "03CF(4, 3600)"); }

// [SECTION] 911 at full signal

// Fresh game processes stay where a session starts the whole plug-in (its start-up, the trainer's
// hooks, the maps thread).
TEST(CallSession, NineOneOneAtFullSignalSendsThePolice) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PhoneSession s(kSubtitlesOn);
    s.game.World().SetPlayerPosition(2495.0f, -1687.0f, 13.5f);
    s.game.World().SetGameClock(6, 21, 40);
    // The one road node lies 200 units east of CJ, at x = 2495 + 200 = 2695. The dispatch has no
    // other place to start the car from, which fixes the position and the distance expected in the
    // log line further down.
    s.game.GameScript().SetRoadNodes({{2495.0f + 200.0f, -1687.0f, 13.0f}});
    std::string error;
    // The clicks at 46, 50 and 54 enter 9, 1 and 1, and the one at 58 calls. The later input must
    // wait for its state: the row is clicked at 135, after the answer, and the text at 140 needs
    // the call to be asking for a description.
    ASSERT_TRUE(s.game.Input().LoadScript(std::string(kToTheKeypad) +
                                              "46 click left\n50 click left\n54 click left\n58 click left\n"
                                              "135 click left\n140 type Shots fired\n143 press Enter\n",
                                          error))
        << error;
    // Each cursor step comes one frame before the click it serves. The click at 54 has no step of
    // its own: the cursor is still on the 1 from frame 49, so the same key is tapped twice.
    const std::vector<testsupport::At> at = With({{0, QuickAudio},
                                     {45, CursorOnKey('9')},
                                     {49, CursorOnKey('1')},
                                     {57, CursorAt(160, 370)},
                                     {134, CursorOnText("Police")}});
    s.PlayTo(60, at);
    ASSERT_TRUE(g_phone.inCall);
    EXPECT_EQ(g_phone.callNumber, "911");
    EXPECT_EQ(g_calls.dialled, "");
    EXPECT_TRUE(LogHasInOrder(s.Log(), {"phone: calling 911"}));
    ASSERT_EQ(PhoneStore::Get().recentCalls.size(), 1u);
    EXPECT_EQ(PhoneStore::Get().recentCalls[0].stamp.hour, 21);
    const std::string file = testsupport::ReadFile(s.game.Process().UserDir() + "/ostrelle-phone.dat");
    EXPECT_NE(file.find("911"), std::string::npos) << "saved at the dial";

    // Rung out, the ringback loading again each time it ends, until the first frame more
    // than 2200 ms after the dial.
    const uint64_t dialled = g_calls.callStateTick;
    uint64_t lastRinging = 0;
    // The tick is read before the next frame is played, so lastRinging ends as the tick of the
    // last frame that was still dialling. At 33 ms a frame, ringing takes 67 frames (2211 ms);
    // from frame 58 that is about frame 125, under the limit of 130, which keeps the loop clear of
    // the click at 135.
    while (g_calls.callState == CallState::Dialing && s.game.FrameCount() < 130) {
      lastRinging = Platform::TickCount64();
      s.PlayTo(s.game.FrameCount() + 1, at);
    }
    ASSERT_EQ(g_calls.callState, CallState::Choose);
    // Together the three checks pin the answer to one frame: the last ringing frame was not yet
    // past 2200 ms, the answering frame was, and by no more than one frame of 33 ms.
    EXPECT_LE(lastRinging - dialled, 2200u);
    EXPECT_GT(g_calls.callConnectTick - dialled, 2200u);
    EXPECT_LE(g_calls.callConnectTick - dialled, 2200u + 33);
    // Kept to be compared again at frame 139. With audio that finishes at once, a ringback still
    // looping would have raised the count by then.
    const int loads = RingbackLoads(s.game);
    EXPECT_GT(loads, 2) << "looping";
    // The operator is the one the clock names at the answer.
    const char* const names[] = {"Monica", "Jacqueline", "Janette", "Kaitlin", "Shenelle", "Brandi",
                                 "Rosalia", "Carlos",     "Andrea",  "Jason",   "Marcus"};
    const std::string greeting = std::string("9-1-1 Emergency, ") + names[g_calls.callConnectTick % 11] +
                                 " speaking.  Which emergency service do you require?";
    EXPECT_EQ(g_calls.callStatus, greeting);
    EXPECT_EQ(PhoneSubtitles(s.game), std::vector<std::string>{"Line Operator says (phone): " + greeting});

    // Stops between the click on the row at 135 and the typing at 140, the only stretch in which
    // the call is describing and has no reply yet.
    s.PlayTo(139, at);
    EXPECT_EQ(g_calls.callState, CallState::Describe);
    EXPECT_EQ(g_calls.callOption, 0);
    EXPECT_EQ(RingbackLoads(s.game), loads) << "the ringback stopped at the answer";
    s.PlayTo(150, at);
    EXPECT_EQ(g_calls.callReply, "Shots fired");
    EXPECT_EQ(g_calls.callState, CallState::Ending);
    EXPECT_EQ(LinesBeginning(s.Log(), "services: police requested"), 1);
    // The next frame's update sends the car: from the road search to its blip, in one frame.
    EXPECT_EQ(ServiceDispatcher::PendingCount(), 0u);
    ASSERT_EQ(ServiceDispatcher::Units().size(), 1u);
    // Held in a local so that the iterator found below and the end it is compared with belong to
    // the same vector.
    const std::vector<sim::ScriptCall> calls = s.game.Script().Calls();
    const auto created = std::find_if(calls.begin(), calls.end(), [](const sim::ScriptCall& c) { return c.opcode == 0x00A5; });
    ASSERT_NE(created, calls.end());
    // The phone at CJ's ear runs its own commands earlier in the frame.
    std::vector<std::string> dispatch = s.game.Script().TextsIn(created->frame);
    // Drops what comes before the road search, whose command is 02C1. If there is no such command
    // the whole list goes, and the size check below fails before back() is used on an empty
    // vector.
    dispatch.erase(dispatch.begin(), std::find_if(dispatch.begin(), dispatch.end(),
                                                  [](const std::string& t) { return t.starts_with("02C1("); }));
    ASSERT_EQ(dispatch.size(), 19u) << "the road search, the car and crew, the drive and the blip";
    EXPECT_EQ(dispatch.back(), "0165(5000, 2)");
    EXPECT_TRUE(LogHasInOrder(s.Log(), {"services: police requested",
                                        "services: vehicle 596 with crew 280 sent from 2695, -1687, 13 - 200 from the caller"}));
    EXPECT_EQ(PhoneSubtitles(s.game).back(),
              "Line Operator says (phone): Thank you, the police have been notified of your location.");
    EXPECT_TRUE(LogHasInOrder(s.Log(), {"phone: call to 911 - choose", "phone: call to 911 - describe",
                                        "services: police requested", "phone: call to 911 - ending"}));

    // Ended 3000 ms after the last state change.
    const uint64_t ending = g_calls.callStateTick;
    // The same method as for the ringing, with lastRinging reused as the tick of the last frame on
    // which the call was still on. 3000 ms take 91 frames of 33 ms, so the limit of 300 is reached
    // only if the call fails to end.
    while (g_phone.inCall && s.game.FrameCount() < 300) {
      lastRinging = Platform::TickCount64();
      s.PlayTo(s.game.FrameCount() + 1, at);
    }
    EXPECT_FALSE(g_phone.inCall);
    EXPECT_LE(lastRinging - ending, 3000u);
    EXPECT_GT(Platform::TickCount64() - ending, 3000u);
    EXPECT_EQ(LinesBeginning(s.Log(), "phone: call to 911 ended"), 1);
    EXPECT_TRUE(s.game.Faults().empty());
  });
}

// [SECTION] A restaurant

int32_t Ordered(int32_t, int32_t) { return 0; }

TEST(CallSession, APizzaTypedOnTheKeypadOffersFourRowsAndTakesTheOrder) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PhoneSession s(kSubtitlesOn);
    // Ordered answers 0, the result for an order taken, so the reply does not depend on CJ's money
    // or on a road near him.
    CallsApp::SetOrderPlacer(Ordered);
    std::string error;
    // Here the number is typed and Enter dials it, the other way in beside tapping the keys and
    // the call button.
    ASSERT_TRUE(s.game.Input().LoadScript(std::string(kToTheKeypad) + "46 type 5557492\n49 press Enter\n"
                                                                      "135 click left\n",
                                          error))
        << error;
    const std::vector<testsupport::At> at = With({{134, CursorOnText("Full Rack  $10")}});
    s.PlayTo(52, at);
    ASSERT_TRUE(g_phone.inCall);
    EXPECT_EQ(g_phone.callNumber, "5557492");
    // Past the answer and before the cursor moves at 134: dialled at 49, the call rings for 67
    // frames of 33 ms, to about frame 116.
    s.PlayTo(130, at);
    ASSERT_EQ(g_calls.callState, CallState::Choose);
    const sim::DisplayList list = s.game.Draw().List();
    for (const char* row : {"Buster  $2", "Double D-Luxe  $5", "Full Rack  $10", "Salad Meal  $10"}) {
      EXPECT_TRUE(testsupport::FindText(list, row)) << row;
    }
    s.PlayTo(140, at);
    EXPECT_EQ(g_calls.callState, CallState::Ending);
    EXPECT_EQ(PhoneSubtitles(s.game).back(),
              "Well Stacked Pizza says (phone): One Full Rack, that's $10.  It's on its way to you now.");
  });
}

// [SECTION] Signal

TEST(CallSession, WithoutSignalTheCallSaysNoServiceRingsNotAndIsStillRecorded) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    SignalSession s(255);
    std::string error;
    ASSERT_TRUE(s.game.Input().LoadScript(std::string(kToTheKeypad) + "46 type 911\n49 press Enter\n", error));
    // QuickAudio would let a ringback load again and again, so the count of 0 below means that it
    // never started.
    s.PlayTo(52, With({{0, QuickAudio}}));
    ASSERT_TRUE(g_phone.inCall);
    EXPECT_EQ(g_calls.callStatus, "No Service");
    EXPECT_EQ(g_calls.callState, CallState::Unreachable);
    EXPECT_EQ(RingbackLoads(s.game), 0);
    // The status and the screen's own text differ: callStatus gives the cause, No Service, while
    // the screen also shows Call Failed.
    EXPECT_TRUE(testsupport::FindText(s.game.Draw().List(), "Call Failed"));
    const std::string file = testsupport::ReadFile(s.game.Process().UserDir() + "/ostrelle-phone.dat");
    EXPECT_NE(file.find("recent\t911"), std::string::npos) << file;
    // 92 frames of 33 ms are 3036 ms, just over the 3000 ms a failed call stays up. No steps are
    // passed, as those of the opening are already behind.
    s.PlayTo(52 + 92);
    EXPECT_FALSE(g_phone.inCall) << "ended 3 s later";
  });
}

// One row of the weak signal test: the value the draw returns and the state in which the ringing
// must end.
struct WeakCase {
  const char* name;
  float draw;
  CallState state;
};

// The draw is handed over as a plain function without arguments, which cannot carry a value of its
// own, so the row's value reaches it through this global.
float g_draw = 0.0f;
float TheDraw() { return g_draw; }

// The two draws lie on either side of the limit of 0.35, so a limit moved past either one, or a
// comparison turned round, breaks a row.
const WeakCase kWeak[] = {
    {"a draw of 0.3 fails the dial", 0.3f, CallState::Unreachable},
    {"a draw of 0.4 lets it through", 0.4f, CallState::Choose},
};

class WeakSignal : public ::testing::TestWithParam<WeakCase> {};

// Level 143 is quality 0.2: the dial rings 2200 + 0.8 x 2500 ms, then a draw below 0.35
// fails it.
TEST_P(WeakSignal, AtQualityPointTwoTheDrawDecides) {
  const WeakCase c = GetParam();
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([c] {
    SignalSession s(143);
    // Set inside the fresh process, where TheDraw will read it, and before any frame is played, so
    // the value is there when the ringing ends.
    g_draw = c.draw;
    CallsApp::SetCallFailureDraw(TheDraw);
    std::string error;
    ASSERT_TRUE(s.game.Input().LoadScript(std::string(kToTheKeypad) + "46 type 911\n49 press Enter\n", error));
    s.PlayTo(52, With({{0, StillSignal}}));
    ASSERT_TRUE(g_phone.inCall);
    EXPECT_FLOAT_EQ(SignalModel::Quality(), 0.2f);
    // Ringing for 4200 ms takes 128 frames of 33 ms, so a call dialled at frame 49 is decided at
    // about frame 177, within the limit of 200 in the loop below.
    const uint64_t dialled = g_calls.callStateTick;
    while (g_calls.callState == CallState::Dialing && s.game.FrameCount() < 200) s.PlayTo(s.game.FrameCount() + 1);
    EXPECT_EQ(g_calls.callState, c.state);
    // callStateTick moves on with the state, so its new value less the one read at the dial is the
    // ringing time. It must pass 2200 + 0.8 x 2500 = 4200 ms by no more than one frame.
    const uint64_t rang = g_calls.callStateTick - dialled;
    EXPECT_GT(rang, 4200u);
    EXPECT_LE(rang, 4200u + 33);
    // A failed draw reads Call Failed, not the No Service of a dial made without any signal. The
    // row that gets through must have reached the operator, which the call's kind shows.
    if (c.state == CallState::Unreachable) {
      EXPECT_EQ(g_calls.callStatus, "Call Failed");
    } else {
      EXPECT_EQ(g_calls.callKind, CallKind::Emergency);
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Table, WeakSignal, ::testing::ValuesIn(kWeak), testsupport::RowName<WeakCase>);

TEST(CallSession, ServiceLostForThreeSecondsAfterTheAnswerLosesTheCall) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    SignalSession s(100);
    std::string error;
    // 666 is answered into Connected, a state that waits for no choice or reply, so nothing but
    // the loss of signal is left to move the call on during the loop.
    ASSERT_TRUE(s.game.Input().LoadScript(std::string(kToTheKeypad) + "46 type 666\n49 press Enter\n", error));
    const std::vector<testsupport::At> at = With({{0, StillSignal}});
    s.PlayTo(130, at);
    ASSERT_EQ(g_calls.callState, CallState::Connected);
    // The signal is cut only once the call is connected. Cut before the dial, it would test the No
    // Service path instead.
    s.game.World().SetNoSignalAmount(1.0f);
    const uint64_t lost = Platform::TickCount64();
    while (g_calls.callState == CallState::Connected && s.game.FrameCount() < 300) s.PlayTo(s.game.FrameCount() + 1);
    EXPECT_EQ(g_calls.callState, CallState::Unreachable);
    EXPECT_EQ(g_calls.callStatus, "Call Lost");
    // The loop ends on the frame that gives the call up, so the tick here is that frame's. A call
    // dropped as soon as the signal went would fail this check.
    EXPECT_GT(Platform::TickCount64() - lost, 3000u);
    EXPECT_TRUE(LogHasInOrder(s.Log(), {"phone: call to 666 - connected", "phone: call to 666 lost - no service",
                                        "phone: call to 666 - unreachable"}));
    // One more frame is played so that the list read below is drawn after the change of state.
    s.PlayTo(s.game.FrameCount() + 1);
    EXPECT_TRUE(testsupport::FindText(s.game.Draw().List(), "Call Lost"));
    EXPECT_TRUE(testsupport::FindText(s.game.Draw().List(), "Call Failed"));
  });
}

// [SECTION] Special numbers

struct SpecialCase {
  const char* name;
  const char* typed;
  ScreenId screen;
};

const SpecialCase kSpecial[] = {
    {"the save-game number", "100", ScreenId::SaveGame},
    {"the trainer code", "*#31590#", ScreenId::Trainer},
};

class SpecialNumber : public ::testing::TestWithParam<SpecialCase> {};

TEST_P(SpecialNumber, OpensItsScreenWithoutACall) {
  const SpecialCase c = GetParam();
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([c] {
    PhoneSession s(kSubtitlesOn);
    // Each character tapped on its key, three frames apart, then Call.
    std::string script = kToTheKeypad;
    // Gives the trainer app a group and a list at frame 40, before the first key at 46, so that a
    // reset to the empty group and -1 can be told from values that were never set.
    std::vector<testsupport::At> at = With({{40, [](sim::SimGame&) {
                                  g_trainerApp.trainerGroup = "Weapons";
                                  g_trainerApp.trainerList = 2;
                                }}});
    const std::string typed = c.typed;
    uint64_t frame = 46;
    // The frames follow from the length of the number: 100 is tapped at 46, 49 and 52 and called
    // at 55, while the eight characters of the trainer code put the call at 46 + 8 x 3 = 70.
    for (const char key : typed) {
      at.push_back({frame - 1, CursorOnKey(key)});
      script += std::to_string(frame) + " click left\n";
      frame += 3;
    }
    at.push_back({frame - 1, CursorAt(160, 370)});
    script += std::to_string(frame) + " click left\n";
    std::string error;
    ASSERT_TRUE(s.game.Input().LoadScript(script, error)) << error;
    // Stops one frame before the click on Call, the last moment at which the whole number is still
    // on the keypad. Two frames after that click it must be gone.
    s.PlayTo(frame - 1, at);
    EXPECT_EQ(g_calls.dialled, typed);
    s.PlayTo(frame + 2, at);
    EXPECT_EQ(g_phone.screen, c.screen);
    EXPECT_FALSE(g_phone.inCall);
    EXPECT_EQ(g_calls.dialled, "");
    EXPECT_TRUE(PhoneStore::Get().recentCalls.empty());
    EXPECT_EQ(LinesBeginning(s.Log(), "phone: calling"), 0);
    // Opening the trainer by its code starts it from the top, with no group and no list chosen.
    // The save-game number must leave the trainer's place as it was.
    EXPECT_EQ(g_trainerApp.trainerGroup, c.screen == ScreenId::Trainer ? "" : "Weapons");
    EXPECT_EQ(g_trainerApp.trainerList, c.screen == ScreenId::Trainer ? -1 : 2);
  });
}

INSTANTIATE_TEST_SUITE_P(Table, SpecialNumber, ::testing::ValuesIn(kSpecial), testsupport::RowName<SpecialCase>);

}  // namespace
