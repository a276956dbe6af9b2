// What the frame update times while the phone lives in the simulated game: calls ending
// and ended by CJ's state, the phone at CJ's ear, the phone radio on foot, the alarm on the
// change into its minute and the timer. Each row is a session of its own; its check says
// what the row is about.
#include <gtest/gtest.h>

#include <algorithm>

#include "data/PhoneStore.h"
#include "host/HostTable.h"
#include "host/Platform.h"
#include "phone/apps/CallsApp.h"
#include "phone/apps/ClockApp.h"
#include "phone/apps/RadioApp.h"
#include "phone/shell/PhonePose.h"
#include "phone/shell/PhoneState.h"
#include "tests/native/phone/shell/PhoneSession.h"

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using testsupport::LinesBeginning;
using testsupport::LogHasInOrder;
using testsupport::PhoneSession;
using testsupport::PhoneSubtitles;
using testsupport::WriteFile;
namespace world = testsupport::world;

namespace {

// Each row drives one session: files are laid down, actions change the simulated game or the
// phone's globals before chosen frames, the frames play, and a check reads what is left. The
// actions do no phone logic themselves; they set up a state and leave the frame update to react to
// it. Many rows come in pairs one frame apart, which pins a limit to a single 33 ms step. The
// checks read globals such as g_phone and g_calls beside the log and the game's own records, so a
// row can prove both the outcome and the way it came about.
struct Timing {
  const char* name;
  std::string settings;
  std::string store;  // the data file in the user folder before the start, when not empty
  bool masts = false;  // a signal grid beside the game: masts everywhere, so the game decides
  // Pairs of a frame and what is done before it. Several entries may name the same frame, as when
  // a call starts and the speaker goes on before frame 5, so that frame sees both.
  std::vector<testsupport::At> at;
  // The bound is exclusive: 95 plays frames 0 to 94. Something stamped before frame 5 is 33 ms old
  // in frame 5 and 90 * 33 = 2970 ms old in frame 94. Changing a limit in the phone means working
  // this number out again.
  uint64_t frames = 10;
  std::function<void(PhoneSession&)> check;
};

// [SECTION] What the rows do

// A call in state, dialled to 555 just now.
std::function<void(sim::SimGame&)> Call(CallState state) {
  // The call is written straight into the globals, past the calls app, so a row can begin in any
  // state. Stamping the state with the present tick makes its age 0 here. The connect tick is left
  // alone, which lets a row tell whether the update itself connected the call.
  return [state](sim::SimGame&) {
    g_phone.inCall = true;
    g_phone.callNumber = "555";
    g_calls.callState = state;
    g_calls.callStateTick = Platform::TickCount64();
  };
}

// The game's own word that no signal reaches CJ (a value it keeps above 0 then).
std::function<void(sim::SimGame&)> NoSignal(bool none) {
  // The rows that need this also set masts, since otherwise the grid could decide the signal
  // before the game's value counts.
  return [none](sim::SimGame& g) { g.World().SetNoSignalAmount(none ? 1.0f : 0.0f); };
}

std::function<void(sim::SimGame&)> HangUp() {
  // Only the flag drops. Taking the phone from the ear and starting the radio again are left to
  // the next frame, which has to notice the change by itself.
  return [](sim::SimGame&) { g_phone.inCall = false; };
}

// The phone radio playing station 3 on foot, as the radio app starts it.
std::function<void(sim::SimGame&)> Radio() {
  return [](sim::SimGame& g) {
    g_radio.radioStation = 3;
    g_radio.radioStartTick = Platform::TickCount64();
    // The game's side has to agree with the phone's. Without this the first report would find the
    // game's radio off instead of on station 3.
    g.Audio().SetRadio(3);
  };
}

std::function<void(sim::SimGame&)> PhoneFrameTimingPower(bool on) {
  // Only the stored switch changes; a radio that is playing is left for the frame update to stop.
  return [on](sim::SimGame&) { PhoneStore::Get().power = on; };
}

std::function<void(sim::SimGame&)> Alarm(const char* minutes, const char* on) {
  // Minutes are counted from midnight as text, so "725" is 12 * 60 + 5 = 12:05. The rows using
  // this set the alarm while the clock already reads 12:05, so there is no change into the minute
  // until the clock has left it and come back.
  return [=](sim::SimGame&) {
    PhoneStore::Get().values["alarm"] = minutes;
    PhoneStore::Get().values["alarm.on"] = on;
  };
}

std::function<void(sim::SimGame&)> TimerIn(uint64_t ms) {
  // The end is an absolute tick taken when the action runs, not when the row is built, so the
  // table can be made long before any session has a clock.
  return [ms](sim::SimGame&) {
    g_clock.timerRunning = true;
    g_clock.timerEnd = Platform::TickCount64() + ms;
  };
}

std::function<void(sim::SimGame&)> Answer(uint16_t opcode, bool condition) {
  // The reply stands for later frames too, until another one replaces it: the row that brings CJ
  // back to the ground has to answer false for the same opcode.
  return [=](sim::SimGame& g) { g.Script().Answer(opcode, sim::ScriptReply().Condition(condition)); };
}

std::function<void(sim::SimGame&)> IntoACar() {
  return [](sim::SimGame& g) { g.World().SeatPlayer(g.World().SpawnVehicle(411, 2490, -1680, 13)); };
}

// Something knocks CJ out of his phone animation mid-call (the game plays it while the phone
// is at his ear).
std::function<void(sim::SimGame&)> KnockedOutOfThePhone() {
  // The call and the ear flag stay as they were, so the phone still believes it is at the ear
  // while the game no longer plays the animation. The update has to find that mismatch.
  return [](sim::SimGame& g) { g.CharAnimations().Stop(); };
}

// Counts whole matches, unlike LinesBeginning, which takes a prefix. The arguments are part of the
// text, so "0729(1, 1)", which raises the phone, is counted apart from "0729(1, 0)", which takes
// it down.
int PhoneFrameTimingCount(const std::vector<std::string>& texts, const std::string& text) {
  return static_cast<int>(std::count(texts.begin(), texts.end(), text));
}

// Fields are parted by tabs and records by line ends. The alarm value 725 is 12:05 in minutes from
// midnight.
const char* const kAlarmAt1205 = "number\t160001\nstore\talarm\t725\nstore\talarm.on\t1\n";

// [SECTION] The rows
// Frames are 33 ms apart; what a row does before frame f is seen by that frame 33 ms later.

const Timing kTimings[] = {
    // Calls.
    {.name = "an unreachable call is still on after 2970 ms",
     .at = {{5, Call(CallState::Unreachable)}},
     .frames = 95,
     .check = [](PhoneSession&) { EXPECT_TRUE(g_phone.inCall); }},
    {.name = "an unreachable call ends after 3 s",
     .at = {{5, Call(CallState::Unreachable)}},
     .frames = 96,
     .check =
         [](PhoneSession& s) {
           // Frame 95 is the last one played and sees the call 91 * 33 = 3003 ms old, the first
           // step past 3000.
           EXPECT_FALSE(g_phone.inCall);
           EXPECT_EQ(LinesBeginning(s.Log(), "phone: call to 555 ended"), 1);
         }},
    {.name = "an ending call ends after 3 s",
     .at = {{5, Call(CallState::Ending)}},
     .frames = 96,
     .check = [](PhoneSession&) { EXPECT_FALSE(g_phone.inCall); }},
    {.name = "a call ends when CJ can no longer use the phone",
     .at = {{5, Call(CallState::Connected)}, {10, world::Health(0.0f)}},
     .frames = 11,
     .check =
         [](PhoneSession& s) {
           // Health drops before frame 10 and frame 10 is the last, so the call has to end in the
           // very frame that sees it, with no 3 s wait.
           EXPECT_FALSE(g_phone.inCall);
           EXPECT_TRUE(LogHasInOrder(s.Log(), {"phone: to the ear", "phone: call to 555 ended"}));
         }},
    {.name = "a task that takes CJ's hands neither ends a call nor puts the phone away",
     .at = {{3, [](sim::SimGame& g) { std::string e; g.Input().LoadScript("3 press P", e); }},
            {5, Call(CallState::Connected)},
            {10, world::Busy(true)}},
     .frames = 20,
     .check =
         [](PhoneSession&) {
           // Being busy is weaker than being unable to use the phone: the call and the phone in
           // hand outlive it, and only the ear pose is given up. The key press at frame 3 is what
           // brought the phone out.
           EXPECT_TRUE(g_phone.inCall);
           EXPECT_TRUE(g_phone.out);
           EXPECT_FALSE(g_phone.atEar);  // his hands are taken: the phone is not at his ear
         }},
    {.name = "a dial without signal still rings at 4.7 s",
     .masts = true,
     .at = {{0, NoSignal(true)}, {5, Call(CallState::Dialing)}},
     .frames = 147,
     .check =
         [](PhoneSession&) {
           // The last frame, 146, sees the dial 142 * 33 = 4686 ms old, one step short of the
           // limit.
           EXPECT_EQ(g_calls.callState, CallState::Dialing);
           EXPECT_EQ(g_calls.callStatus, "");
         }},
    {.name = "a dial without signal fails after 4.7 s",
     .masts = true,
     .at = {{0, NoSignal(true)}, {5, Call(CallState::Dialing)}},
     .frames = 148,
     .check =
         [](PhoneSession& s) {
           // Frame 147 sees 143 * 33 = 4719 ms. The dial does not end the call at once but moves
           // it to the unreachable state, which has its own 3 s before the call is over.
           EXPECT_EQ(g_calls.callState, CallState::Unreachable);
           EXPECT_EQ(g_calls.callStatus, "Call Failed");
           EXPECT_EQ(LinesBeginning(s.Log(), "phone: call to 555 - unreachable"), 1);
         }},
    {.name = "a dial with full signal is answered instead",
     .masts = true,
     .at = {{5, Call(CallState::Dialing)}},
     .frames = 200,
     .check =
         [](PhoneSession&) {
           EXPECT_NE(g_calls.callStatus, "Call Failed");
           // A connect tick proves that the call was answered, whatever state it has reached by
           // frame 199.
           EXPECT_NE(g_calls.callConnectTick, 0u);
         }},
    {.name = "an answered call without service is kept for 3 s",
     .masts = true,
     .at = {{0, NoSignal(true)}, {5, Call(CallState::Connected)}},
     .frames = 96,
     .check = [](PhoneSession&) { EXPECT_EQ(g_calls.callState, CallState::Connected); }},
    {.name = "an answered call without service is lost after 3 s",
     .masts = true,
     .at = {{0, NoSignal(true)}, {5, Call(CallState::Connected)}},
     .frames = 97,
     .check =
         [](PhoneSession& s) {
           // The wait runs from the first frame that finds no service, not from the answer. That
           // is frame 5, so frame 95 has counted 2970 ms and frame 96 has 3003 ms. This is why the
           // row needs one frame more than the unreachable call does.
           EXPECT_EQ(g_calls.callState, CallState::Unreachable);
           EXPECT_EQ(g_calls.callStatus, "Call Lost");
           EXPECT_TRUE(LogHasInOrder(s.Log(), {"phone: call to 555 lost - no service",
                                               "phone: call to 555 - unreachable"}));
         }},
    {.name = "service back before 3 s keeps the call",
     .masts = true,
     .at = {{0, NoSignal(true)}, {5, Call(CallState::Connected)}, {60, NoSignal(false)}},
     .frames = 200,
     .check =
         [](PhoneSession&) {
           // Service is gone from frame 5 and back at frame 60, after 55 * 33 = 1815 ms. The row
           // then plays well past 3 s from the first loss, so a count that was not cleared would
           // have lost the call.
           EXPECT_EQ(g_calls.callState, CallState::Connected);
           EXPECT_EQ(g_calls.noServiceSince, 0u);
         }},
    {.name = "an answered call with service counts no loss",
     .at = {{5, Call(CallState::Connected)}, {5, [](sim::SimGame&) { g_calls.noServiceSince = 1234; }}},
     .frames = 6,
     .check = [](PhoneSession&) { EXPECT_EQ(g_calls.noServiceSince, 0u); }},

    // The ear.
    {.name = "a call puts the phone to CJ's ear",
     .at = {{5, Call(CallState::Connected)}, {5, Answer(HostOpcode::IsCharPlayingAnim, true)}},
     .frames = 100,
     .check =
         [](PhoneSession& s) {
           EXPECT_TRUE(g_phone.atEar);
           // One raise over 95 frames: the task is given when the call begins, not again in each
           // frame.
           EXPECT_EQ(PhoneFrameTimingCount(s.game.Script().Texts(), "0729(1, 1)"), 1);
           EXPECT_EQ(LinesBeginning(s.Log(), "phone: to the ear"), 1);
           EXPECT_EQ(LinesBeginning(s.Log(), "phone: CJ lost the phone"), 0);
         }},
    {.name = "on the speaker the phone stays in hand",
     .at = {{5, Call(CallState::Connected)}, {5, [](sim::SimGame&) { g_phone.speakerOn = true; }}},
     .frames = 20,
     .check =
         [](PhoneSession& s) {
           EXPECT_FALSE(g_phone.atEar);
           // No task at all was given, which rules out a phone raised for a moment and lowered
           // again.
           EXPECT_EQ(s.game.Script().Count(HostOpcode::TaskUseMobilePhone), 0);
         }},
    {.name = "the call's end takes the phone from the ear and has the pose look at CJ after",
     .at = {{5, Call(CallState::Connected)}, {5, Answer(HostOpcode::IsCharPlayingAnim, true)}, {10, HangUp()}},
     .frames = 11,
     .check =
         [](PhoneSession& s) {
           EXPECT_FALSE(g_phone.atEar);
           EXPECT_EQ(PhoneFrameTimingCount(s.game.Script().Texts(), "0729(1, 0)"), 1);
           EXPECT_TRUE(LogHasInOrder(s.Log(), {"phone: to the ear", "phone: away from the ear"}));
           const PoseRecord& pose = PhonePose::Pose();
           // The order counts here, since the vectors are compared element by element.
           EXPECT_EQ(pose.usedAnimations, (std::vector<std::string>{"phone_talk", "phone_in"}));
           // Frame 10 sees the hang-up and is the last one, so the clock still stands at the tick
           // from which both times were set. One more frame would make these two comparisons fail
           // by 33 ms.
           EXPECT_EQ(pose.checkTick, Platform::TickCount64() + 2500);
           EXPECT_EQ(pose.dropTick, Platform::TickCount64() + 5500);
           EXPECT_FALSE(pose.checked);
         }},
    {.name = "a whole call keeps the phone at the ear without a loss",
     .at = {{5, Call(CallState::Connected)}},
     .frames = 300,
     .check =
         [](PhoneSession& s) {
           EXPECT_TRUE(g_phone.atEar);
           // Here nothing forces the animation answer: the simulated game plays its own
           // animations. The raise has to give way to the talk animation without the change being
           // taken for a loss.
           EXPECT_EQ(s.game.CharAnimations().Playing(), "phone_talk");
           EXPECT_EQ(PhoneFrameTimingCount(s.game.Script().Texts(), "0729(1, 1)"), 1);
           EXPECT_EQ(LinesBeginning(s.Log(), "phone: CJ lost the phone"), 0);
         }},
    {.name = "the phone lost from the ear is put back after 1.2 s",
     .at = {{5, Call(CallState::Connected)}, {20, KnockedOutOfThePhone()}},
     .frames = 58,
     .check =
         [](PhoneSession& s) {
           // Frame 20 is the first to see the loss, and frame 57 is 37 * 33 = 1221 ms after it,
           // the first step past 1200.
           EXPECT_EQ(LinesBeginning(s.Log(), "phone: CJ lost the phone from his ear mid-call - putting it back"), 1);
           // One raise from the start of the call and one from putting the phone back.
           EXPECT_EQ(PhoneFrameTimingCount(s.game.Script().Texts(), "0729(1, 1)"), 2);
           EXPECT_EQ(s.game.CharAnimations().Playing(), "phone_in") << "the game raises the phone again";
         }},
    {.name = "the phone lost from the ear is not put back before 1.2 s",
     .at = {{5, Call(CallState::Connected)}, {20, KnockedOutOfThePhone()}},
     .frames = 57,
     .check =
         [](PhoneSession& s) {
           // Frame 56 is 36 * 33 = 1188 ms after the loss was first seen, still inside the wait.
           EXPECT_EQ(LinesBeginning(s.Log(), "phone: CJ lost the phone"), 0);
           EXPECT_EQ(PhoneFrameTimingCount(s.game.Script().Texts(), "0729(1, 1)"), 1);
         }},
    {.name = "in the air CJ is not given the phone back",
     .at = {{5, Call(CallState::Connected)}, {5, Answer(HostOpcode::IsCharInAir, true)}, {20, KnockedOutOfThePhone()}},
     .frames = 200,
     .check =
         [](PhoneSession& s) {
           // By frame 199 the phone has been gone for 179 * 33 = 5907 ms, so it is the air that
           // holds it back and not the 1.2 s wait.
           EXPECT_EQ(LinesBeginning(s.Log(), "phone: CJ lost the phone"), 0);
           EXPECT_EQ(s.game.CharAnimations().Playing(), "") << "the phone stays lost while he is in the air";
         }},
    {.name = "in the water CJ is not given the phone back",
     .at = {{5, Call(CallState::Connected)}, {5, Answer(HostOpcode::IsCharInWater, true)}, {20, KnockedOutOfThePhone()}},
     .frames = 200,
     .check = [](PhoneSession& s) { EXPECT_EQ(LinesBeginning(s.Log(), "phone: CJ lost the phone"), 0); }},
    {.name = "back on the ground after the air, the lost phone is put back",
     .at = {{5, Call(CallState::Connected)},
            {5, Answer(HostOpcode::IsCharInAir, true)},
            {20, KnockedOutOfThePhone()},
            {100, Answer(HostOpcode::IsCharInAir, false)}},
     .frames = 200,
     .check =
         [](PhoneSession& s) {
           // The loss is not forgotten while he is in the air: once the answer turns false at
           // frame 100, it is handled, and just once.
           EXPECT_EQ(LinesBeginning(s.Log(), "phone: CJ lost the phone from his ear mid-call - putting it back"), 1);
           // Enough frames follow for the raise to finish, so the talk animation is playing again,
           // unlike the row that stops in the frame of the raise.
           EXPECT_EQ(s.game.CharAnimations().Playing(), "phone_talk");
         }},

    // The phone radio on foot.
    {.name = "the radio's start is watched twice a second for 6 s",
     .at = {{5, Radio()}},
     .frames = 400,
     .check =
         [](PhoneSession& s) {
           const std::vector<std::string> log = s.Log();
           // Reports fall on whole frames: half a second becomes 16 * 33 = 528 ms. From 33 ms on,
           // the twelfth is at 33 + 11 * 528 = 5841 ms, and the next would be at 6369 ms, past the
           // 6 s.
           EXPECT_EQ(LinesBeginning(log, "phone: radio 3 after"), 12);
           EXPECT_EQ(LinesBeginning(log, "phone: radio 3 after 33 ms: the game says on, station 3"), 1);
           EXPECT_EQ(g_radio.radioStation, 3);
         }},
    {.name = "a radio the game stopped is let go after 5 s",
     .at = {{5, Radio()}, {20, [](sim::SimGame& g) { g.Audio().SetRadio(0); }}},
     .frames = 300,
     .check =
         [](PhoneSession& s) {
           // The game's radio goes off before frame 20, but the second report is due only in frame
           // 21, at 17 * 33 = 561 ms, so that is the first line to say off. The station is kept
           // through it and let go later.
           EXPECT_TRUE(LogHasInOrder(s.Log(), {"phone: radio 3 after 33 ms: the game says on, station 3",
                                               "phone: radio 3 after 561 ms: the game says off, station 0",
                                               "phone: radio 3 stopped by the game"}));
           EXPECT_EQ(g_radio.radioStation, 0);
         }},
    {.name = "in a vehicle the car's radio takes over",
     .at = {{5, Radio()}, {10, IntoACar()}},
     .frames = 12,
     .check =
         [](PhoneSession& s) {
           EXPECT_EQ(g_radio.radioStation, 0);
           // The phone forgets its station without telling the game to stop, as a stop here would
           // silence the car's radio.
           EXPECT_EQ(s.game.Audio().RadioStops(), 0);
         }},
    {.name = "a CJ who cannot use the phone has the radio stopped",
     .at = {{5, Radio()}, {10, world::Health(0.0f)}},
     .frames = 12,
     .check =
         [](PhoneSession& s) {
           EXPECT_EQ(g_radio.radioStation, 0);
           // On foot nothing else takes the radio over, so the phone has to stop the game's radio
           // as well as clear its own station.
           EXPECT_EQ(s.game.Audio().RadioStops(), 1);
         }},
    {.name = "a phone switched off has the radio stopped",
     .at = {{5, Radio()}, {10, PhoneFrameTimingPower(false)}},
     .frames = 12,
     .check = [](PhoneSession& s) { EXPECT_EQ(s.game.Audio().RadioStops(), 1); }},
    {.name = "a call pauses the radio and its end starts it again",
     .at = {{5, Radio()}, {10, Call(CallState::Connected)}, {20, HangUp()}},
     .frames = 22,
     .check =
         [](PhoneSession& s) {
           EXPECT_EQ(s.game.Audio().RadioStops(), 1);
           // The row's own start sets the game's radio directly and is not in this list, so the
           // single 3 is the restart after the call.
           EXPECT_EQ(s.game.Audio().RadioStarts(), std::vector<int32_t>{3});
           EXPECT_EQ(g_radio.radioStation, 3);
           // The station to come back to is used up by the restart; left set, it could bring the
           // radio on again later.
           EXPECT_EQ(g_radio.radioResume, 0);
           EXPECT_EQ(LinesBeginning(s.Log(), "phone: radio station 3 started"), 1);
         }},
    {.name = "switched off during the call the radio stays silent after it",
     .at = {{5, Radio()}, {10, Call(CallState::Connected)}, {15, PhoneFrameTimingPower(false)}, {20, HangUp()}},
     .frames = 22,
     .check =
         [](PhoneSession& s) {
           EXPECT_TRUE(s.game.Audio().RadioStarts().empty());
           EXPECT_EQ(g_radio.radioStation, 0);
           // Switching off has to drop the remembered station too. Otherwise the hang-up at frame
           // 20 would bring back a radio on a phone that is off.
           EXPECT_EQ(g_radio.radioResume, 0);
         }},
    {.name = "in a vehicle when the call ends the radio stays silent",
     .at = {{5, Radio()}, {10, Call(CallState::Connected)}, {15, IntoACar()}, {20, HangUp()}},
     .frames = 22,
     .check = [](PhoneSession& s) { EXPECT_TRUE(s.game.Audio().RadioStarts().empty()); }},

    // The alarm.
    {.name = "the alarm rings on the change into its minute",
     .store = kAlarmAt1205,
     .at = {{0, world::Clock(12, 4)}, {10, world::Clock(12, 5)}},
     .frames = 11,
     .check =
         [](PhoneSession& s) {
           // The clock moves to 12:05 before frame 10, the last frame, so the alarm rings in the
           // first frame that sees the new minute.
           EXPECT_TRUE(g_phone.ringing);
           EXPECT_EQ(g_clock.ringTitle, "Alarm");
           EXPECT_EQ(LinesBeginning(s.Log(), "phone: alarm"), 1);
           // The first ringtone, a mission-audio track of the game, looping.
           EXPECT_EQ(s.game.Script().Count(HostOpcode::LoadMissionAudio), 1);
           EXPECT_TRUE(PhoneSubtitles(s.game).empty());  // [Features] Subtitles is off
         }},
    {.name = "the alarm waits for its minute",
     .store = kAlarmAt1205,
     .at = {{0, world::Clock(12, 4)}},
     .frames = 30,
     .check = [](PhoneSession&) { EXPECT_FALSE(g_phone.ringing); }},
    {.name = "an alarm set to the minute that is now waits for it to come round",
     .at = {{0, world::Clock(12, 5)}, {5, Alarm("725", "1")}, {20, world::Clock(12, 6)}},
     .frames = 30,
     .check = [](PhoneSession&) { EXPECT_FALSE(g_phone.ringing); }},
    {.name = "the next day the alarm rings in its minute",
     .at = {{0, world::Clock(12, 5)}, {5, Alarm("725", "1")}, {20, world::Clock(12, 6)}, {30, world::Clock(12, 5, 2)}},
     .frames = 31,
     .check = [](PhoneSession&) { EXPECT_TRUE(g_phone.ringing); }},
    {.name = "an alarm rings once in its minute",
     .store = kAlarmAt1205,
     .at = {{0, world::Clock(12, 4)}, {10, world::Clock(12, 5)}, {15, [](sim::SimGame&) { g_phone.ringing = false; }}},
     .frames = 60,
     .check =
         [](PhoneSession& s) {
           // The ring is silenced by hand before frame 15 while the clock has been set to nothing
           // later than 12:05. Comparing the minute alone would start it again in the next frame;
           // the change into the minute happens once.
           EXPECT_FALSE(g_phone.ringing);
           EXPECT_EQ(LinesBeginning(s.Log(), "phone: alarm"), 1);
         }},
    {.name = "an alarm that is off does not ring",
     .store = "number\t160001\nstore\talarm\t725\nstore\talarm.on\t0\n",
     .at = {{0, world::Clock(12, 4)}, {10, world::Clock(12, 5)}},
     .frames = 11,
     .check = [](PhoneSession&) { EXPECT_FALSE(g_phone.ringing); }},
    {.name = "a phone switched off does not ring",
     .store = "number\t160001\npower\t0\nstore\talarm\t725\nstore\talarm.on\t1\n",
     .at = {{0, world::Clock(12, 4)}, {10, world::Clock(12, 5)}},
     .frames = 11,
     .check = [](PhoneSession&) { EXPECT_FALSE(g_phone.ringing); }},
    {.name = "the alarm at 07:00 when none was set",
     .store = "number\t160001\nstore\talarm.on\t1\n",
     .at = {{0, world::Clock(6, 59)}, {10, world::Clock(7, 0)}},
     .frames = 11,
     .check = [](PhoneSession&) { EXPECT_TRUE(g_phone.ringing); }},
    {.name = "with subtitles on the alarm is said on the screen",
     .settings = "[Features]\r\nSubtitles=1\r\n",
     .store = kAlarmAt1205,
     .at = {{0, world::Clock(12, 4)}, {10, world::Clock(12, 5)}},
     .frames = 11,
     .check =
         [](PhoneSession& s) {
           EXPECT_EQ(PhoneSubtitles(s.game), std::vector<std::string>{"CJ's phone alarm is ringing."});
         }},

    // The timer.
    {.name = "the timer does not ring before its end",
     .at = {{5, TimerIn(1000)}},
     .frames = 35,
     .check = [](PhoneSession&) { EXPECT_FALSE(g_phone.ringing); }},
    {.name = "the timer rings at its end",
     .settings = "[Features]\r\nSubtitles=1\r\n",
     .at = {{5, TimerIn(1000)}},
     .frames = 36,
     .check =
         [](PhoneSession& s) {
           // The timer is set before frame 5 and frame 35 sees 31 * 33 = 1023 ms. The row before
           // stops at frame 34, with 990 ms.
           EXPECT_TRUE(g_phone.ringing);
           // The timer is cleared as it rings, so its end, now in the past, cannot set it off
           // again in the next frame.
           EXPECT_FALSE(g_clock.timerRunning);
           EXPECT_EQ(g_clock.ringTitle, "Timer Done");
           EXPECT_EQ(s.game.Script().Count(HostOpcode::LoadMissionAudio), 1);
           EXPECT_EQ(PhoneSubtitles(s.game), std::vector<std::string>{"CJ's phone: the timer is done."});
         }},
    {.name = "the timer rings before the phone is made ready",
     .at = {{0, world::Player(false)}, {5, TimerIn(100)}},
     .frames = 10,
     .check =
         [](PhoneSession&) {
           // With no player the phone is not made ready, yet frame 9 is 5 * 33 = 165 ms after the
           // start of a 100 ms timer. The timer must therefore not wait behind the step that makes
           // the phone ready.
           EXPECT_FALSE(g_phone.madeReady);
           EXPECT_TRUE(g_phone.ringing);
         }},
};

// GoogleTest finds this by the namespace of Timing and prints the row's name in failures, instead
// of the bytes of the struct.
void PrintTo(const Timing& timing, std::ostream* out) { *out << timing.name; }

class FrameTiming : public ::testing::TestWithParam<Timing> {};

// Fresh game processes stay where a session starts the whole plug-in (its start-up, the trainer's
// hooks, the maps thread).
TEST_P(FrameTiming, PlaysOut) {
  // The phone's state is in globals, so a process for each row also keeps one row's call, radio or
  // alarm out of the next.
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([&] {
    const Timing& timing = GetParam();
    PhoneSession session(timing.settings, [&](sim::SimGame& g) {
      // Both files are written in the session's set-up step, before any frame is played. A row
      // with no store text gets no file, rather than an empty one.
      if (!timing.store.empty()) WriteFile(g.Process().UserDir() + "/ostrelle-phone.dat", timing.store);
      if (timing.masts) {
        WriteFile(g.Process().GameDir() + "ostrelle-signal.bin", testsupport::SignalGridOfLevel(0));
      }
    });
    session.PlayTo(timing.frames, timing.at);
    // The check runs while the session is still alive, with the clock and the globals as the last
    // frame left them.
    timing.check(session);
    const std::vector<std::string> faults = session.game.Faults();
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(faults.empty()) << faults.front();
  });
}

// GoogleTest needs a distinct name for each row, made of letters, digits and underscores; RowName
// supplies it.
INSTANTIATE_TEST_SUITE_P(Table, FrameTiming, ::testing::ValuesIn(kTimings), testsupport::RowName<Timing>);

}  // namespace
