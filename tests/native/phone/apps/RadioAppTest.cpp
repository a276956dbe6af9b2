// The phone radio in the simulated game: starting a station on foot and in a car, the game's
// audio step reaching the pause check and the ambience stops through their real call sites
// (answered while the phone radio plays on foot, chained on otherwise), the frame rules
// around a call and a stop by the game, and the radio screen's list and now-playing bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "data/PhoneSettings.h"
#include "host/Platform.h"
#include "phone/apps/CallsApp.h"
#include "phone/apps/RadioApp.h"
#include "phone/kit/PhoneCanvas.h"
#include "phone/shell/PhoneState.h"
#include "phone/shell/ShellGlobals.h"
#include "tests/native/phone/shell/PhoneSession.h"
#include "tests/native/phone/shell/WidgetFixtures.h"

using testsupport::LinesBeginning;
using testsupport::LogHasInOrder;
using testsupport::PhoneSession;

namespace {

constexpr const char* kAmbienceLine = "phone: the ambience manager asked to stop the phone's radio - left playing";
constexpr HostAddr kObject = 0x20002000;

// [SECTION] Starting a station

// Fresh game processes stay where a session starts the whole plug-in (its start-up, the trainer's
// hooks, the maps thread); hooks patched into the game's code are remembered for the process.
TEST(RadioStation, OnFootTheOldStationStopsBeforeTheNewStarts) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PhoneSession session;
    session.PlayTo(3);
    RadioApp::StartStation(3);
    EXPECT_EQ(session.game.Audio().RadioStops(), 0);
    RadioApp::StartStation(9);
    EXPECT_EQ(session.game.Audio().RadioStops(), 1);
    EXPECT_EQ(session.game.Audio().RadioStarts(), (std::vector<int32_t>{3, 9}));
    EXPECT_EQ(session.game.Audio().RadioStationPlaying(), 9);
    EXPECT_EQ(g_radio.radioStation, 9);
    EXPECT_TRUE(LogHasInOrder(session.Log(), {"phone: radio station 3 started", "phone: radio station 9 started"}));
  });
}

TEST(RadioStation, InACarOnlyRetunesTheCarsRadio) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PhoneSession session;
    session.PlayTo(3);
    session.game.World().SeatPlayer(session.game.World().SpawnVehicle(411, 0, 0, 0));
    RadioApp::StartStation(5);
    EXPECT_EQ(session.game.Audio().RadioRetunes(), std::vector<int32_t>{5});
    EXPECT_TRUE(session.game.Audio().RadioStarts().empty());
    EXPECT_EQ(session.game.Audio().RadioStops(), 0);
    EXPECT_EQ(g_radio.radioStation, 0);
  });
}

// [SECTION] The detours through the game's call sites

TEST(RadioDetours, KeepThePhoneRadioPlayingOnFootFrameAfterFrame) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PhoneSession session;
    session.PlayTo(3);
    RadioApp::StartStation(3);
    session.PlayTo(100);
    EXPECT_EQ(session.game.Audio().RadioStopsByGame(), 0);
    EXPECT_EQ(session.game.Audio().RadioStationPlaying(), 3);
    EXPECT_EQ(g_radio.radioStation, 3);
    // The game's own functions never ran: both kinds of call were answered on the way.
    EXPECT_TRUE(session.game.RedirectedCalls().empty());
    // Once per site in the first 10 s.
    EXPECT_EQ(LinesBeginning(session.Log(), kAmbienceLine), 3);
  });
}

TEST(RadioDetours, LeaveTheGamesRadioToTheGameWithoutThePhoneRadio) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PhoneSession session;
    session.PlayTo(3);
    session.game.Audio().SetRadio(4);  // the game's radio, not the phone's
    session.PlayTo(5);
    EXPECT_EQ(session.game.Audio().RadioStopsByGame(), 1);
    const std::vector<sim::SimGame::GameCall> calls = session.game.RedirectedCalls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0].function, "the radio's pause check");
    EXPECT_EQ(calls[0].self, sim::Layout::RadioTrackObject);
    EXPECT_TRUE(calls[0].words.empty());
    EXPECT_EQ(LinesBeginning(session.Log(), kAmbienceLine), 0);
  });
}

struct PauseCase {
  const char* name;
  bool phoneRadio;
  bool inCar;
  bool gameSays;
  bool answer;
  bool chained;
};

const PauseCase kPauseCases[] = {
    {"the phone radio on foot is let play", true, false, false, true, false},
    {"without the phone radio the game answers no", false, false, false, false, true},
    {"without the phone radio the game answers yes", false, false, true, true, true},
    {"in a car the game answers", true, true, false, false, true},
};

class PauseCheck : public ::testing::TestWithParam<PauseCase> {};

TEST_P(PauseCheck, AnswersOrChainsWithTheSameObject) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    const PauseCase& c = GetParam();
    PhoneSession session;
    session.PlayTo(3);
    if (c.inCar) session.game.World().SeatPlayer(session.game.World().SpawnVehicle(411, 0, 0, 0));
    g_radio.radioStation = c.phoneRadio ? 3 : 0;
    session.game.SetRadioMayPlay(c.gameSays);
    const sim::CallResult result =
        session.game.ExecuteCallSite(HostAddress::CallSiteRadioPauseCheck, sim::CallConv::Thiscall, kObject, {});
    EXPECT_EQ((result.eax & 0xFF) != 0, c.answer);
    const std::vector<sim::SimGame::GameCall> calls = session.game.RedirectedCalls();
    ASSERT_EQ(calls.size(), c.chained ? 1u : 0u);
    if (c.chained) {
      EXPECT_EQ(calls[0].self, kObject);
    }
    EXPECT_TRUE(session.game.Faults().empty()) << session.game.Faults().front();
  });
}

INSTANTIATE_TEST_SUITE_P(Table, PauseCheck, ::testing::ValuesIn(kPauseCases), testsupport::RowName<PauseCase>);

TEST(RadioDetours, AnAmbienceStopIsLoggedAtMostEveryTenSecondsPerSite) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PhoneSession session;
    session.PlayTo(3);
    RadioApp::StartStation(3);
    sim::SimGame& game = session.game;
    const auto stop = [&](int site) {
      const sim::CallResult r = game.ExecuteCallSite(HostAddress::CallSiteAmbienceStop[site], sim::CallConv::Thiscall,
                                                     kObject, {7, 9});
      EXPECT_EQ(r.eax, 0u);  // nothing was stopped
    };
    const auto lines = [&] { return LinesBeginning(session.Log(), kAmbienceLine); };
    stop(0);
    EXPECT_EQ(lines(), 1);  // at 0 s
    game.Clock().AdvanceClock(9900);
    stop(0);
    EXPECT_EQ(lines(), 1);  // not at 9.9 s
    stop(1);
    EXPECT_EQ(lines(), 2);  // another site logs for itself
    game.Clock().AdvanceClock(200);
    stop(0);
    EXPECT_EQ(lines(), 3);  // again at 10.1 s
    EXPECT_TRUE(game.RedirectedCalls().empty());
    EXPECT_EQ(game.Audio().RadioStationPlaying(), 3);
  });
}

TEST(RadioDetours, AnAmbienceStopWithoutThePhoneRadioReachesTheGameWithItsArguments) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PhoneSession session;
    session.PlayTo(3);
    session.game.Audio().SetRadio(4);
    session.game.ExecuteCallSite(HostAddress::CallSiteAmbienceStop[2], sim::CallConv::Thiscall, kObject, {7, 9});
    const std::vector<sim::SimGame::GameCall> calls = session.game.RedirectedCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].function, "the ambience manager's radio stop");
    EXPECT_EQ(calls[0].self, kObject);
    EXPECT_EQ(calls[0].words, (std::vector<uint32_t>{7, 9}));
    EXPECT_EQ(session.game.Audio().RadioStationPlaying(), 0);
  });
}

// [SECTION] With the frame rules

TEST(PhoneRadio, ACallPausesItItsEndRestartsItAndAStopByTheGameIsSeenAfterFiveSeconds) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PhoneSession session;
    session.PlayTo(3);
    RadioApp::StartStation(3);
    session.PlayTo(20, {{10,
                         [](sim::SimGame&) {
                           g_phone.inCall = true;
                           g_phone.callNumber = "555";
                           g_calls.callState = CallState::Connected;
                           g_calls.callStateTick = Platform::TickCount64();
                         }},
                        {15, [](sim::SimGame&) { g_phone.inCall = false; }}});
    EXPECT_EQ(session.game.Audio().RadioStarts(), (std::vector<int32_t>{3, 3}));
    EXPECT_EQ(session.game.Audio().RadioStops(), 1);
    EXPECT_EQ(g_radio.radioStation, 3);
    const uint64_t restarted = g_radio.radioStartTick;

    // The game stops it (something the detours did not catch): noticed once 5 s are over.
    session.game.Audio().StopRadioByGame();
    while (Platform::TickCount64() - restarted < 4900) session.game.RunFrame();
    EXPECT_EQ(g_radio.radioStation, 3);
    while (Platform::TickCount64() - restarted < 5100) session.game.RunFrame();
    EXPECT_EQ(g_radio.radioStation, 0);
    EXPECT_EQ(LinesBeginning(session.Log(), "phone: radio 3 stopped by the game"), 1);
  });
}

// [SECTION] The screen

// The settings list stations; the game's front-end dictionary has the logos of two only.
struct RadioScreen : testsupport::WidgetGame {
  explicit RadioScreen(const char* stations) {
    std::filesystem::create_directory(dir / "models");
    testsupport::WriteDictionary(dir / "models/fronten1.txd", {"radio_KDST", "radio_RLS"});
    testsupport::WriteFile(dir / "ostrelle-phone.ini", std::string("[Radio]\r\nStations=") + stations + "\r\n");
    PhoneSettings::Load(Platform::FolderOf(Platform::ExecutablePath()));
    Shell().gameFolder = Platform::FolderOf(Platform::ExecutablePath());
  }
};

TEST(RadioList, ShowsTheSettingsStationsOnceInTableOrder) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    RadioScreen w("3,9,3");
    w.Frame();
    RadioApp::Screen();
    const sim::DisplayList list = w.List();
    const std::vector<std::string> texts = testsupport::Texts(list);
    std::vector<std::string> names;
    for (const std::string& text : texts) {
      if (text == "K-DST" || text == "K-Jah West" || text == "Playback FM") names.push_back(text);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"K-DST", "K-Jah West"}));
    // K-DST has its logo; K-Jah West's disc carries its first two letters.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "K-"), 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Now playing"), 0);
  });
}

TEST(RadioList, TheNowPlayingBarOnFootStopsThePhoneRadio) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    RadioScreen w("3,9");
    g_radio.radioStation = 9;
    w.game.Audio().SetRadio(9);
    w.Frame();
    RadioApp::Screen();
    {
      const sim::DisplayList list = w.List();
      EXPECT_NE(testsupport::FindText(list, "Now playing"), nullptr);
      EXPECT_NE(testsupport::FindRect(list, 0, 64 + 58, 320, 58), nullptr);  // K-Jah West's row, highlighted
    }
    w.Frame(testsupport::Tap(263, 450));
    RadioApp::Screen();
    EXPECT_EQ(g_radio.radioStation, 0);
    EXPECT_EQ(w.game.Audio().RadioStops(), 1);
  });
}

TEST(RadioList, InACarShowsTheCarsStation) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    RadioScreen w("3,9");
    w.game.World().SeatPlayer(w.game.World().SpawnVehicle(411, 0, 0, 0));
    w.game.Audio().SetRadio(3);
    w.Frame();
    RadioApp::Screen();
    const sim::DisplayList list = w.List();
    EXPECT_NE(testsupport::FindText(list, "On the car's radio"), nullptr);
    EXPECT_EQ(testsupport::FindText(list, "Stop"), nullptr);
  });
}

}  // namespace
