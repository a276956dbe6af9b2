// The save-game screen: why the game cannot be saved (the vehicle before the mission, the
// on-mission variable read only through an offset the main script could have set), the
// alerts' buttons and Enter, the dialled number kept or spent; and whole sessions in which
// 100 is dialled in a car or on foot, and the game's save menu opens once, when the phone
// is down.
//
// Index
//   [SECTION] Reasons
//   [SECTION] The alerts
//   [SECTION] Sessions
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/GameState.h"
#include "phone/apps/SaveGameApp.h"
#include "tests/native/phone/apps/CallFixtures.h"

using testsupport::CallGame;
using testsupport::CursorAt;
using testsupport::CursorOnText;
using testsupport::FindText;
using testsupport::OnHome;
using testsupport::PhoneSession;
using testsupport::Tap;

namespace {

constexpr const char* kInVehicle = "Get out of the vehicle to save.";
constexpr const char* kOnMission = "You can't save during a mission.";

void SeatInCar(sim::SimGame& game) {
  float x = 0, y = 0, z = 0;
  ASSERT_TRUE(Host::PlayerPosition(x, y, z));
  game.World().SeatPlayer(game.World().SpawnVehicle(411, x, y, z));
}

// [SECTION] Reasons

struct ReasonCase {
  const char* name;
  bool inVehicle;
  uint32_t offset;  // where the game keeps the on-mission variable
  uint32_t value;   // the variable there
  const char* reason;
};

const ReasonCase kReasons[] = {
    {"on foot off a mission saves", false, sim::SimWorld::kOnMissionVariable, 0, nullptr},
    {"in a vehicle", true, sim::SimWorld::kOnMissionVariable, 0, kInVehicle},
    {"on a mission", false, sim::SimWorld::kOnMissionVariable, 1, kOnMission},
    {"in a vehicle on a mission the vehicle wins", true, sim::SimWorld::kOnMissionVariable, 1, kInVehicle},
    {"an offset of 0 is not read", false, 0, 1, nullptr},
    {"an offset past the scripts is not read", false, 0x40001, 1, nullptr},
    {"the last offset is read", false, 0x40000, 1, kOnMission},
    {"a variable of 2 is no mission", false, sim::SimWorld::kOnMissionVariable, 2, nullptr},
};

class SaveReason : public ::testing::TestWithParam<ReasonCase> {};

// Fresh game processes stay where a session starts the whole plug-in (its start-up, the trainer's
// hooks, the maps thread).
TEST_P(SaveReason, IsSaidInTheAlert) {
  const ReasonCase c = GetParam();
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([c] {
    CallGame g;
    if (c.inVehicle) SeatInCar(g.game);
    g.game.World().SetOnMissionOffset(c.offset);
    g.game.World().SetScriptVariable(c.offset, c.value);
    const char* reason = SaveGameApp::Reason();
    EXPECT_STREQ(reason ? reason : "(none)", c.reason ? c.reason : "(none)");
    g_phone.screen = ScreenId::SaveGame;
    g.Frame();
    SaveGameApp::Screen();
    const sim::DisplayList list = g.List();
    EXPECT_NE(FindText(list, c.reason ? "Can't Save" : "Save"), nullptr);
    EXPECT_EQ(FindText(list, c.reason ? "Cancel" : "OK"), nullptr);
  });
}

INSTANTIATE_TEST_SUITE_P(Table, SaveReason, ::testing::ValuesIn(kReasons), testsupport::RowName<ReasonCase>);

// [SECTION] The alerts

struct AlertCase {
  const char* name;
  bool inVehicle;
  const char* button;  // the button tapped; null: Enter pressed
  bool saves;
};

const AlertCase kAlerts[] = {
    {"OK closes the can't-save alert", true, "OK", false},
    {"Enter closes the can't-save alert", true, nullptr, false},
    {"Cancel keeps the number", false, "Cancel", false},
    {"Save saves", false, "Save", true},
    {"Enter saves", false, nullptr, true},
};

class SaveAlert : public ::testing::TestWithParam<AlertCase> {};

TEST_P(SaveAlert, AnswersItsButtonAndEnter) {
  const AlertCase c = GetParam();
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([c] {
    CallGame g;
    if (c.inVehicle) SeatInCar(g.game);
    g_phone.screen = ScreenId::SaveGame;
    g_phone.phonePage = ScreenId::Recents;
    g_calls.dialled = "100";
    sim::DisplayList list;
    for (int frame = 0; frame < 10; ++frame) {  // the alert has risen into place
      g.Frame();
      SaveGameApp::Screen();
      list = g.List();
    }
    testsupport::Pointer pointer;
    if (c.button) {
      const sim::DrawItem* label = FindText(list, c.button);
      ASSERT_NE(label, nullptr) << c.button;
      pointer = Tap(label->x[0], label->y[0] + 6);
    } else {
      g_phone.enterPressed = true;
    }
    g.Frame(pointer);
    SaveGameApp::Screen();
    list = g.List();
    EXPECT_EQ(g_phone.screen, ScreenId::Recents) << "back to the Phone app's page";
    EXPECT_EQ(g_calls.dialled, c.saves ? "" : "100");
    EXPECT_EQ(g_saveGame.savePending, c.saves);
    EXPECT_EQ(g_phone.out, !c.saves);
    const std::vector<std::string> saved = {"phone: put away", "phone: saving where CJ stands"};
    EXPECT_EQ(g.Lines(), c.saves ? saved : std::vector<std::string>{});
    if (c.button && std::string(c.button) == "Cancel") {
      EXPECT_EQ(FindText(list, "Save"), nullptr) << "Save not drawn after Cancel";
    }
    EXPECT_TRUE(g.game.Script().Texts().empty()) << "the save menu waits for the frame update";
  });
}

INSTANTIATE_TEST_SUITE_P(Table, SaveAlert, ::testing::ValuesIn(kAlerts), testsupport::RowName<AlertCase>);

// [SECTION] Sessions

// P takes the phone out at frame 5; the Phone icon is tapped at frame 32, 100 typed on the
// keypad at frame 45 and dialled with Enter at frame 48.
constexpr const char* kDialSave = "5 press P\n32 click left\n45 type 100\n48 press Enter\n";
const std::vector<testsupport::At> kSaveGameAppToTheKeypad = {{30, OnHome}, {31, CursorAt(40, 420)}};

int SaveMenus(sim::SimGame& game) {
  const std::vector<std::string> texts = game.Script().Texts();
  return static_cast<int>(std::count(texts.begin(), texts.end(), "03D8()"));
}

TEST(SaveWhileDriving, DiallingTheSaveNumberSaysWhyNot) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PhoneSession s;
    std::string error;
    ASSERT_TRUE(s.game.Input().LoadScript(kDialSave, error)) << error;
    std::vector<testsupport::At> at = kSaveGameAppToTheKeypad;
    at.push_back({40, SeatInCar});
    s.PlayTo(75, at);
    EXPECT_EQ(g_phone.screen, ScreenId::SaveGame);
    EXPECT_TRUE(FindText(s.game.Draw().List(), "Can't Save"));
    EXPECT_STREQ(SaveGameApp::Reason(), kInVehicle);
  });
}

struct SessionCase {
  const char* name;
  const char* button;
  const char* after;  // script lines once the button is clicked
  int menus;          // the game's save menus opened
};

const SessionCase kSaveGameAppSessions[] = {
    {"Save puts the phone away and opens the save menu once it is down", "Save", "", 1},
    // Cancel leaves the phone out: the player puts it away with P.
    {"Cancel never opens it", "Cancel", "90 press P\n", 0},
};

class SaveSession : public ::testing::TestWithParam<SessionCase> {};

TEST_P(SaveSession, OnFoot) {
  const SessionCase c = GetParam();
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([c] {
    PhoneSession s;
    std::string error;
    // The button clicked once the alert is up.
    ASSERT_TRUE(s.game.Input().LoadScript(std::string(kDialSave) + "76 click left\n" + c.after, error)) << error;
    std::vector<testsupport::At> at = kSaveGameAppToTheKeypad;
    at.push_back({75, CursorOnText(c.button)});
    s.PlayTo(78, at);
    EXPECT_EQ(g_phone.screen, ScreenId::Keypad);
    // Frame by frame: the save menu opens on the first frame the phone finds itself down.
    std::vector<float> raised;  // the raise each frame left
    int firstMenuFrame = -1;
    for (int frame = 78; frame < 240; ++frame) {
      s.PlayTo(static_cast<uint64_t>(frame) + 1, at);
      raised.push_back(g_phone.raise);
      if (firstMenuFrame < 0 && SaveMenus(s.game) > 0) firstMenuFrame = frame;
    }
    EXPECT_FALSE(g_phone.out);
    EXPECT_FALSE(g_saveGame.savePending);
    EXPECT_EQ(SaveMenus(s.game), c.menus);
    if (c.menus) {
      ASSERT_GE(firstMenuFrame, 80);
      const size_t k = static_cast<size_t>(firstMenuFrame - 78);
      EXPECT_LE(raised[k - 1], 0.0f) << "down when the frame began";
      EXPECT_GT(raised[k - 2], 0.0f) << "and not a frame earlier";
      EXPECT_EQ(g_calls.dialled, "");
      EXPECT_TRUE(testsupport::LogHasInOrder(s.Log(), {"phone: put away", "phone: saving where CJ stands"}));
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Table, SaveSession, ::testing::ValuesIn(kSaveGameAppSessions), testsupport::RowName<SessionCase>);

}  // namespace
