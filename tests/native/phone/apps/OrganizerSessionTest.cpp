// The clock's script played in a whole session of the phone (sim/scripts/clock.script, as the
// runner plays it): the alarm set by taps and switched on rings when the game's clock
// reaches its minute, with its tone in the game's mission-audio slot, looping, and its
// subtitle; Stop ends it; the ten-second timer set by taps rings later as "Timer Done".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/TonePlayer.h"
#include "host/HostTable.h"
#include "phone/apps/ClockApp.h"
#include "tests/native/phone/shell/PhoneSession.h"

using testsupport::PhoneSession;
using testsupport::PhoneSubtitles;

namespace {

// Fresh game processes stay where a session starts the whole plug-in (its start-up, the trainer's
// hooks, the maps thread).
TEST(ClockSession, TheAlarmSetByTapsRingsAtItsMinuteAndTheTimerAfterIt) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PhoneSession s("[Features]\r\nSubtitles=1\r\n");
    std::string error;
    const std::string script = testsupport::ReadFile(std::string(OSTRELLE_SOURCE_DIR) + "/sim/scripts/clock.script");
    ASSERT_TRUE(s.game.Input().LoadScript(script, error)) << error;
    s.PlayTo(260);
    EXPECT_EQ(ClockApp::AlarmMinutes(), 12 * 60 + 5);
    EXPECT_TRUE(ClockApp::IsAlarmOn());
    EXPECT_EQ(g_clock.laps.size(), 3u);
    EXPECT_TRUE(g_clock.timerRunning);
    EXPECT_FALSE(g_phone.ringing);
    s.PlayTo(285);
    EXPECT_TRUE(g_phone.ringing);
    EXPECT_EQ(g_clock.ringTitle, "Alarm");
    EXPECT_EQ(PhoneSubtitles(s.game), std::vector<std::string>{"CJ's phone alarm is ringing."});
    EXPECT_EQ(s.game.Script().Count(HostOpcode::LoadMissionAudio), 1);
    EXPECT_NE(TonePlayer::MissionState(), TonePlayer::MissionAudio::Idle) << "the tone plays on, looping";
    s.PlayTo(292);
    EXPECT_FALSE(g_phone.ringing) << "Stop";
    EXPECT_EQ(TonePlayer::MissionState(), TonePlayer::MissionAudio::Idle);
    s.PlayTo(601);
    EXPECT_TRUE(g_phone.ringing);
    EXPECT_EQ(g_clock.ringTitle, "Timer Done");
    EXPECT_FALSE(g_clock.timerRunning);
    s.PlayTo(606);
    EXPECT_FALSE(g_phone.ringing);
    EXPECT_TRUE(s.game.Faults().empty());
  });
}

}  // namespace
