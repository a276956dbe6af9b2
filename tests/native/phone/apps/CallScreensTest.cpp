// The Phone app's screens one frame at a time: the keypad (its display, keys, buttons and
// tabs), the recent calls and the in-call screen (status texts, the option grid, the rows
// of each state), through the display lists they leave and the pointer frames they are
// given; and their frames allocating nothing once warm.
//
// Index
//   [SECTION] Keypad
//   [SECTION] Recents
//   [SECTION] In-call screen
//   [SECTION] Allocations
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "benchmarks/AllocationCounter.h"
#include "data/PhoneStore.h"
#include "data/TonePlayer.h"
#include "host/Platform.h"
#include "phone/apps/CallsApp.h"
#include "phone/apps/ContactsApp.h"
#include "phone/apps/DeliveryOrder.h"
#include "phone/apps/ServiceDispatcher.h"
#include "phone/kit/PhoneDraw.h"
#include "phone/shell/ShellGlobals.h"
#include "tests/native/ProcessState.h"
#include "tests/native/phone/apps/CallFixtures.h"

using testsupport::CallGame;
using testsupport::DrawScreen;
using testsupport::FindRect;
using testsupport::FindText;
using testsupport::Near;
using testsupport::Pointer;
using testsupport::Tap;
using testsupport::Texts;

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {


// True when a text item of the list matches as a whole: the tests count on "Police" not being
// found in "Police Department", and on "Calling" not being found in "Calling...".
bool CallScreensHas(const sim::DisplayList& list, const std::string& text) { return FindText(list, text) != nullptr; }

// [SECTION] Keypad

// The display's characters: the texts printed at y 36.
std::string DisplayText(const sim::DisplayList& list) {
  // Joins the matching items in the order they were drawn. A star is drawn as bars and not as
  // text, so it leaves no trace here: "1*2" comes back as "12". With nothing on the display the
  // result is empty.
  std::string shown;
  for (const sim::DrawItem& item : list.items) {
    if (item.op == sim::DrawOp::Text && Near(item.y[0], 36)) shown += list.Text(item);
  }
  return shown;
}

// Measures with the text style the display is expected to use, so the sums of these widths can
// stand for its layout. A change of the display's size or edge has to be made here too.
float DigitWidth(char c) {
  return PhoneCanvas::TextWidth(std::string_view(&c, 1), TextStyle{.size = 32, .edge = 2});
}

// The centre of each star bar drawn (a quad on the "white" sprite): its corners' mean.
std::vector<std::pair<float, float>> BarCentres(const sim::DisplayList& list) {
  // Takes in every quad of the list without looking at its sprite, so the caller has to pick out a
  // star's bars by position. The mean of the corners is the same however far a bar is turned,
  // which is why the centre is compared and not a corner.
  std::vector<std::pair<float, float>> centres;
  for (const sim::DrawItem& item : list.items) {
    if (item.op != sim::DrawOp::Quad) continue;
    centres.emplace_back((item.x[0] + item.x[1] + item.x[2] + item.x[3]) / 4,
                         (item.y[0] + item.y[1] + item.y[2] + item.y[3]) / 4);
  }
  return centres;
}

// The call button's centre and the height of the button row. The row's other two buttons are
// tapped at x 57 (add contact) and x 262 (backspace), the same columns as the keys above them.
constexpr float kCallX = 160, kCallScreensButtonsY = 370;

// The number has no star in it, so the display's text items give all the characters shown and
// their widths add up to the whole line.
TEST(Keypad, ALongNumbersEndShowsWithin290Units) {
  OSTRELLE_IN_RESET_PROCESS([] {
    CallGame g;
    const std::string number = "5550101555010255501035550104";  // recalled: longer than the keypad types
    g_calls.dialled = number;
    const sim::DisplayList list = DrawScreen(g, CallsApp::Keypad);
    const std::string shown = DisplayText(list);
    ASSERT_FALSE(shown.empty());
    ASSERT_LT(shown.size(), number.size());
    EXPECT_EQ(number.substr(number.size() - shown.size()), shown) << "the end";
    float width = 0;
    for (const char c : shown) width += DigitWidth(c);
    EXPECT_LE(width, 290.0f);
    // The tail must also be as long as it can be: putting back the digit just before it has to
    // pass 290, or the display would have cut more than it needed to.
    EXPECT_GT(width + DigitWidth(number[number.size() - shown.size() - 1]), 290.0f) << "no more than must go";
    const sim::DrawItem* first = FindText(list, shown.substr(0, 1));
    ASSERT_TRUE(first);
    // What is left after the cut is centred on x 160, so its first digit starts half the line's
    // width to the left.
    EXPECT_TRUE(Near(first->x[0], 160 - width / 2));
  });
}

TEST(Keypad, AStarIsDrawnAsThreeBarsTwentyUnitsWide) {
  OSTRELLE_IN_RESET_PROCESS([] {
    CallGame g;
    g_calls.dialled = "1*2";
    const sim::DisplayList list = DrawScreen(g, CallsApp::Keypad);
    EXPECT_EQ(DisplayText(list), "12");
    // The line is centred with the star counted as 20 units, whatever width the font gives that
    // character. The same 20 units place the bars' centre at 10 past the "1" and the "2" at 20
    // past it.
    const float left = 160 - (DigitWidth('1') + 20 + DigitWidth('2')) / 2;
    int bars = 0;
    // The three bars cross at one point, so all of them have to share this centre. Its y is the
    // text's top plus half the text size: 36 + 16 = 52. Other quads on the screen fail the test
    // and add nothing.
    for (const auto& [x, y] : BarCentres(list)) bars += Near(x, left + DigitWidth('1') + 10) && Near(y, 52);
    EXPECT_EQ(bars, 3);
    const sim::DrawItem* two = FindText(list, "2");
    ASSERT_TRUE(two);
    EXPECT_TRUE(Near(two->x[0], left + DigitWidth('1') + 20));
  });
}

TEST(Keypad, KeysTypeUpToTwelveCharactersWithTheKeyTone) {
  OSTRELLE_IN_RESET_PROCESS([] {
    CallGame g("[Sounds]\nKey=1054\n");
    g.game.World().SetPlayerPosition(2495.0f, -1687.0f, 13.5f);
    DrawScreen(g, CallsApp::Keypad);
    // Key centres lie at x = 57 + 102.67 per column and y = 118 + 56 per row. The star is in
    // column 0 of row 3, so y is 118 + 168 = 286, and the 5 is in column 1 of row 1, at about
    // (160, 174).
    DrawScreen(g, CallsApp::Keypad, Tap(57, 118));   // 1
    DrawScreen(g, CallsApp::Keypad, Tap(57, 286));   // *
    DrawScreen(g, CallsApp::Keypad, Tap(262, 286));  // #
    EXPECT_EQ(g_calls.dialled, "1*#");
    EXPECT_EQ(g.game.Script().Texts().size(), 3u) << "a tone a key";
    g_calls.dialled = "123456789012";
    DrawScreen(g, CallsApp::Keypad, Tap(160, 286));  // 0
    EXPECT_EQ(g_calls.dialled, "123456789012") << "the thirteenth is ignored";
    PhoneStore::Get().silent = true;
    // Emptied first, or the 5 would be refused for length and the silent key could not be seen to
    // type.
    g_calls.dialled.clear();
    DrawScreen(g, CallsApp::Keypad, Tap(160, 174));  // 5
    EXPECT_EQ(g_calls.dialled, "5");
    // Five keys have been tapped by now and four tones played. Silent mode accounts for the 5, so
    // the refused 0 did sound: a full display stops the character but not the tone.
    EXPECT_EQ(g.game.Script().Texts().size(), 4u) << "silent";
    // The keyboard is pointed at the same string that the keys type into, under the same limit of
    // twelve, so both ways of typing share one number.
    EXPECT_EQ(g_phone.keyboardTarget.text, &g_calls.dialled);
    EXPECT_EQ(g_phone.keyboardTarget.maxLength, 12);
    EXPECT_TRUE(g_phone.keyboardTarget.digitsOnly);
  });
}

TEST(Keypad, WithoutAKeyToneATapCutsOffNoToneThatPlays) {
  OSTRELLE_IN_RESET_PROCESS([] {
    CallGame g;
    TonePlayer::Play("20600", false);  // a text tone, say
    DrawScreen(g, CallsApp::Keypad, Tap(57, 118));
    EXPECT_EQ(g_calls.dialled, "1");
    // The whole script history is compared, so the tap may add neither a tone of its own nor a
    // stop, which would have silenced the one that is playing.
    EXPECT_EQ(g.game.Script().Texts(), std::vector<std::string>{"03CF(4, 20600)"});
  });
}

TEST(Keypad, CallWithAnEmptyDisplayRecallsTheNewestNumberAndASecondCallDialsItAsRecorded) {
  OSTRELLE_IN_RESET_PROCESS([] {
    CallGame g;
    // The newest call is at the front. Its number has 13 characters, one more than the keypad lets
    // anyone type, so a recall or a call that applied the typing limit would cut it and fail here.
    PhoneStore::Get().recentCalls = {{"5557492123456", true, {}}, {"311", true, {}}};
    DrawScreen(g, CallsApp::Keypad, Tap(kCallX, kCallScreensButtonsY));
    EXPECT_EQ(g_calls.dialled, "5557492123456");
    // The first tap only fills the display, which lets the player see the number before a second
    // tap dials it.
    EXPECT_FALSE(g_phone.inCall);
    DrawScreen(g, CallsApp::Keypad, Tap(kCallX, kCallScreensButtonsY));
    EXPECT_TRUE(g_phone.inCall);
    EXPECT_EQ(g_phone.callNumber, "5557492123456");
    EXPECT_EQ(g_calls.dialled, "");
  });
}

TEST(Keypad, EnterCallsAndBackspaceTakesTheLastCharacter) {
  OSTRELLE_IN_RESET_PROCESS([] {
    CallGame g;
    g_calls.dialled = "3112";
    DrawScreen(g, CallsApp::Keypad, Tap(262, kCallScreensButtonsY));
    EXPECT_EQ(g_calls.dialled, "311");
    g_phone.enterPressed = true;
    DrawScreen(g, CallsApp::Keypad);
    EXPECT_TRUE(g_phone.inCall);
    EXPECT_EQ(g_phone.callNumber, "311");
  });
}

TEST(Keypad, AddContactOpensTheEditorWithTheNumberAndNothingWithAnEmptyDisplay) {
  OSTRELLE_IN_RESET_PROCESS([] {
    CallGame g;
    g_phone.screen = ScreenId::Keypad;
    DrawScreen(g, CallsApp::Keypad, Tap(57, kCallScreensButtonsY));
    EXPECT_EQ(g_phone.screen, ScreenId::Keypad);
    g_calls.dialled = "5550199";
    // Leftovers of an earlier edit, set so that the clearing can be seen. An index of -1 means
    // that no existing contact is being edited; had the 3 stayed, the editor would still point at
    // an old one.
    g_contacts.editName = "old";
    g_contacts.contactIndex = 3;
    DrawScreen(g, CallsApp::Keypad, Tap(57, kCallScreensButtonsY));
    EXPECT_EQ(g_phone.screen, ScreenId::ContactEditor);
    EXPECT_EQ(g_contacts.editNumber, "5550199");
    EXPECT_EQ(g_contacts.editName, "");
    EXPECT_EQ(g_contacts.contactIndex, -1);
    EXPECT_EQ(g_contacts.configContactIndex, -1);
    EXPECT_EQ(g_contacts.editField, 0);
    EXPECT_EQ(g_contacts.editCancelScreen, ScreenId::Keypad);
    EXPECT_EQ(g_calls.dialled, "5550199") << "kept";
  });
}

// One tap on the tab bar: the page it is made on, the tab's x, and the page expected afterwards.
struct TabCase {
  const char* name;
  ScreenId on;
  float x;
  ScreenId to;  // the screen stays when the tab is the selected one
};

// The tabs' centres are x 50 for the recents, 160 for the contacts and 270 for the keypad.
const TabCase kTabs[] = {
    {"Recents from the keypad", ScreenId::Keypad, 50, ScreenId::Recents},
    {"Contacts from the keypad", ScreenId::Keypad, 160, ScreenId::Contacts},
    {"Keypad from the recents", ScreenId::Recents, 270, ScreenId::Keypad},
    {"the selected tab does nothing", ScreenId::Recents, 50, ScreenId::Recents},
};

class PhoneTab : public ::testing::TestWithParam<TabCase> {};

TEST_P(PhoneTab, BecomesThePhoneAppsPage) {
  const TabCase c = GetParam();
  OSTRELLE_IN_RESET_PROCESS([c] {
    CallGame g;
    // Both are set to the starting page, so the selected-tab row shows that neither moves and the
    // other rows that both do.
    g_phone.screen = g_phone.phonePage = c.on;
    g_phone.pickContact = true;
    DrawScreen(g, c.on == ScreenId::Keypad ? CallsApp::Keypad : CallsApp::Recents, Tap(c.x, 455));
    EXPECT_EQ(g_phone.screen, c.to);
    EXPECT_EQ(g_phone.phonePage, c.to);
    // Contact picking was switched on before the tap. Going to another page drops it, while a tap
    // on the selected tab must leave it as it was, hence true only when the two pages are equal.
    EXPECT_EQ(g_phone.pickContact, c.to == c.on);
  });
}

INSTANTIATE_TEST_SUITE_P(Table, PhoneTab, ::testing::ValuesIn(kTabs), testsupport::RowName<TabCase>);

// [SECTION] Recents

TEST(Recents, WithoutCallsSaysSoAndOffersNoClear) {
  OSTRELLE_IN_RESET_PROCESS([] {
    CallGame g;
    g_phone.screen = ScreenId::Recents;
    const sim::DisplayList list = DrawScreen(g, CallsApp::Recents);
    EXPECT_TRUE(CallScreensHas(list, "No Recents"));
    EXPECT_FALSE(CallScreensHas(list, "Clear"));
    EXPECT_TRUE(CallScreensHas(list, "Recents"));
  });
}

TEST(Recents, ListsTheCallsNewestFirstByNameAndClearEmptiesTheFile) {
  OSTRELLE_IN_RESET_PROCESS([] {
    CallGame g;
    g_phone.screen = ScreenId::Recents;
    // The times are day, hour and minute, with day 1 shown as Sunday. Hour 14 becomes 2 PM and
    // hour 0 becomes 12 AM, so {3, 14, 25} reads "Tuesday 2:25 PM" and {1, 0, 5} reads "Sunday
    // 12:05 AM".
    PhoneStore::Get().recentCalls = {{"5550102", true, {3, 14, 25}}, {"911", true, {1, 0, 5}}};
    // The file must hold the two calls before Clear is tapped. Only then does the empty list read
    // back below prove that Clear wrote the file and did not just empty the list in memory.
    ASSERT_TRUE(PhoneStore::Save());
    const sim::DisplayList list = DrawScreen(g, CallsApp::Recents);
    EXPECT_FALSE(CallScreensHas(list, "No Recents"));
    const sim::DrawItem* kendl = FindText(list, "Kendl");
    const sim::DrawItem* nine = FindText(list, "911");
    ASSERT_TRUE(kendl && nine);
    EXPECT_LT(kendl->y[0], nine->y[0]);
    EXPECT_TRUE(Near(nine->y[0] - kendl->y[0], 44));
    EXPECT_TRUE(CallScreensHas(list, "Tuesday 2:25 PM"));
    EXPECT_TRUE(CallScreensHas(list, "Sunday 12:05 AM"));
    const sim::DrawItem* clear = FindText(list, "Clear");
    ASSERT_TRUE(clear);
    DrawScreen(g, CallsApp::Recents, Tap(clear->x[0], 42));
    EXPECT_TRUE(PhoneStore::Get().recentCalls.empty());
    ASSERT_EQ(PhoneStore::Load(), StoreLoad::Read);
    EXPECT_TRUE(PhoneStore::Get().recentCalls.empty()) << "read back";
    // The tap on Clear must not also be taken as a tap on a row, which would start a call.
    EXPECT_FALSE(g_phone.inCall);
  });
}

TEST(Recents, ATappedRowCallsItsNumber) {
  OSTRELLE_IN_RESET_PROCESS([] {
    CallGame g;
    g_phone.screen = ScreenId::Recents;
    PhoneStore::Get().recentCalls = {{"5550102", true, {}}, {"666", true, {}}};
    DrawScreen(g, CallsApp::Recents);
    // The list starts at y 64 and a row is 44 high, so y 128 is 20 units into the second row.
    DrawScreen(g, CallsApp::Recents, Tap(160, 64 + 44 + 20));
    EXPECT_TRUE(g_phone.inCall);
    EXPECT_EQ(g_phone.callNumber, "666");
    EXPECT_EQ(PhoneStore::Get().recentCalls.front().number, "666");
  });
}

// [SECTION] In-call screen

struct StatusCase {
  const char* name;
  CallState state;
  uint64_t sinceConnect;  // ms
  uint64_t tickPhase;     // the tick modulo 1400 at the frame
  const char* shown;
};

// A dot is added every 350 ms and the cycle starts again at 1400, so phase 1399 still shows three.
// The call's time is cut down to whole seconds: 59999 ms is 0:59, and 720000 ms is 720 seconds, or
// 12:00.
const StatusCase kStatuses[] = {
    {"dialling, no dot", CallState::Dialing, 0, 0, "Calling"},
    {"one dot after 350 ms", CallState::Dialing, 0, 350, "Calling."},
    {"two", CallState::Dialing, 0, 700, "Calling.."},
    {"three", CallState::Dialing, 0, 1050, "Calling..."},
    {"three until the 1400th ms", CallState::Dialing, 0, 1399, "Calling..."},
    {"five seconds after the answer", CallState::Connected, 5000, 0, "0:05"},
    {"twelve minutes", CallState::Choose, 720000, 0, "12:00"},
    {"a minute less a moment", CallState::Describe, 59999, 0, "0:59"},
    {"failed", CallState::Unreachable, 0, 0, "Call Failed"},
    {"ended", CallState::Ending, 0, 0, "Call Ended"},
};

class CallStatus : public ::testing::TestWithParam<StatusCase> {};

TEST_P(CallStatus, SaysHowFarTheCallHasGot) {
  const StatusCase c = GetParam();
  OSTRELLE_IN_RESET_PROCESS([c] {
    CallGame g;
    // The connect tick is found below by taking up to 720000 ms from the clock. The ticks are
    // unsigned, so the clock has to be well past that or the subtraction would wrap round.
    g.game.Clock().AdvanceClock(800000);
    CallsApp::StartCall("666");
    g_calls.callState = c.state;
    // The frame's tick lands on the phase.
    const uint64_t next = Platform::TickCount64() + 33;
    // With next at phase 500 and 350 wanted, the step is (350 + 1400 - 500) % 1400 = 1250, and 500
    // + 1250 = 1750 is phase 350 again. Adding 1400 keeps the unsigned difference from going below
    // zero.
    g.game.Clock().AdvanceClock(static_cast<uint32_t>((c.tickPhase + 1400 - next % 1400) % 1400));
    // Worked out after the clock has been moved to the phase, and with the 33 ms that the frame
    // itself will add, so that the drawn frame sees exactly sinceConnect.
    g_calls.callConnectTick = Platform::TickCount64() + 33 - c.sinceConnect;
    const sim::DisplayList list = DrawScreen(g, CallsApp::InCallScreen);
    const sim::DrawItem* status = FindText(list, c.shown);
    ASSERT_TRUE(status) << testing::PrintToString(Texts(list));
    EXPECT_TRUE(Near(status->y[0], 80));
    EXPECT_TRUE(CallScreensHas(list, "666"));
  });
}

INSTANTIATE_TEST_SUITE_P(Table, CallStatus, ::testing::ValuesIn(kStatuses), testsupport::RowName<StatusCase>);

// The option grid's panel, wherever it lies.
const sim::DrawItem* GridPanel(const sim::DisplayList& list) {
  // The panel is known by its colour, its left edge and its size of 280 by 148, and its y is left
  // open because that is what the tests measure. The pointer goes into the list passed in, so that
  // list must outlive it.
  for (const sim::DrawItem& item : list.items) {
    if (item.op == sim::DrawOp::Rect && item.colour == 0xC8101012u && Near(item.x[0], 20) &&
        Near(item.x[1] - item.x[0], 280) && Near(item.y[1] - item.y[0], 148)) {
      return &item;
    }
  }
  return nullptr;
}

TEST(InCall, TheOptionGridIsNeverAboveY190AndFollowsALongStatus) {
  OSTRELLE_IN_RESET_PROCESS([] {
    CallGame g;
    CallsApp::StartCall("666");
    // Each list is kept while an item found in it is looked at: DrawScreen hands out a copy.
    const sim::DisplayList bare = DrawScreen(g, CallsApp::InCallScreen);
    const sim::DrawItem* panel = GridPanel(bare);
    ASSERT_TRUE(panel);
    EXPECT_TRUE(Near(panel->y[0], 190)) << "no status";
    g_calls.callStatus = "Short.";
    const sim::DisplayList shortStatus = DrawScreen(g, CallsApp::InCallScreen);
    panel = GridPanel(shortStatus);
    ASSERT_TRUE(panel);
    EXPECT_TRUE(Near(panel->y[0], 190)) << "one line: 120 + 35 + 14 is above 190";
    g_calls.callStatus =
        "A line long enough to be wrapped over several lines of the panel, since whoever answered had a great deal "
        "to say about the weather, the traffic and the price of a Full Rack these days.";
    std::vector<std::string> lines;
    // Wrapped as the screen is expected to do it: the status box is 292 wide with 10 units kept
    // free on each side, which leaves 272.
    PhoneDraw::WrapLines(g_calls.callStatus, 272, TextStyle{.size = 15}, lines);
    // The grid moves only when 120 + 19 a line + 16 + 14 passes 190, which takes three lines. Four
    // or more make sure that the long status really pushes it down.
    ASSERT_GE(lines.size(), 4u);
    const sim::DisplayList list = DrawScreen(g, CallsApp::InCallScreen);
    panel = GridPanel(list);
    ASSERT_TRUE(panel);
    // Each line takes 19 units and the box adds 16. One line gives 35; four give 92, which puts
    // the grid at 120 + 92 + 14 = 226.
    const float height = static_cast<float>(lines.size()) * 19 + 16;
    EXPECT_TRUE(Near(panel->y[0], 120 + height + 14));
    EXPECT_TRUE(FindRect(list, 14, 120, 292, height));
    const sim::DrawItem* first = FindText(list, lines[0]);
    ASSERT_TRUE(first);
    EXPECT_TRUE(Near(first->x[0], 24) && Near(first->y[0], 128));
  });
}

TEST(InCall, TheGridIsHiddenWhileChoosingAndDescribing) {
  OSTRELLE_IN_RESET_PROCESS([] {
    CallGame g;
    testsupport::Answered("911");
    sim::DisplayList list = DrawScreen(g, CallsApp::InCallScreen);
    EXPECT_FALSE(GridPanel(list));
    EXPECT_TRUE(CallScreensHas(list, "Police") && CallScreensHas(list, "Fire") && CallScreensHas(list, "Medical"));
    // Choosing a service moves the call from the choice rows to the describing state, the second
    // of the two in which the grid gives way.
    CallsApp::ServiceDialogue(1);
    list = DrawScreen(g, CallsApp::InCallScreen);
    EXPECT_FALSE(GridPanel(list));
    EXPECT_TRUE(CallScreensHas(list, "Speak"));
    EXPECT_TRUE(CallScreensHas(list, "End Call"));
  });
}

TEST(InCall, OnlyMuteKeypadSpeakerAndHoldLightUp) {
  OSTRELLE_IN_RESET_PROCESS([] {
    CallGame g;
    CallsApp::StartCall("666");
    // Cells of 93.3 x 74 from (20, 190): mute, keypad, speaker; add call, hold, contacts.
    DrawScreen(g, CallsApp::InCallScreen, Tap(66, 227));
    // A cell's centre is 46.7 to the right of and 37 below its corner, so the columns are tapped
    // at x 66, 160 and 253 and the rows at y 227 and 301.
    DrawScreen(g, CallsApp::InCallScreen, Tap(253, 227));
    DrawScreen(g, CallsApp::InCallScreen, Tap(66, 301));   // add call
    DrawScreen(g, CallsApp::InCallScreen, Tap(253, 301));  // contacts
    EXPECT_TRUE(g_calls.callMute);
    EXPECT_TRUE(g_phone.speakerOn);
    EXPECT_FALSE(g_calls.callKeypad || g_calls.callHold);
    const sim::DisplayList list = DrawScreen(g, CallsApp::InCallScreen, Tap(160, 301));  // hold
    EXPECT_TRUE(g_calls.callHold);
    // The lit mark is the cell drawn 2 units in on every side: 93.3 - 4 wide and 74 - 4 high, from
    // (22, 192).
    EXPECT_TRUE(FindRect(list, 22, 192, 89.333336f, 70)) << "mute lit";
    const sim::DrawItem* add = FindText(list, "add call");
    ASSERT_TRUE(add);
    EXPECT_EQ(add->font.colour, Shell().theme.dimGrey);
    // The test never sets the screen, so Settings is simply the one that was there before the
    // taps.
    EXPECT_EQ(g_phone.screen, ScreenId::Settings) << "contacts goes nowhere";
    DrawScreen(g, CallsApp::InCallScreen, Tap(66, 227));
    EXPECT_FALSE(g_calls.callMute) << "toggled off";
  });
}

// A number to call, the texts its answer must offer and the texts it must not.
struct RowsCase {
  const char* name;
  const char* number;
  std::vector<std::string> shown;
  std::vector<std::string> hidden;
};

const RowsCase kRows[] = {
    {"911 offers the services", "911", {"Police", "Fire", "Medical"}, {"Police Department"}},
    {"311 the departments", "311", {"Police Department", "Fire Department", "City Services"}, {"Police"}},
    {"a restaurant its menu with prices", "5557492",
     {"Buster  $2", "Double D-Luxe  $5", "Full Rack  $10", "Salad Meal  $10"}, {"Police"}},
};

class ChooseRows : public ::testing::TestWithParam<RowsCase> {};

TEST_P(ChooseRows, AreOfferedByWhoAnswered) {
  const RowsCase c = GetParam();
  OSTRELLE_IN_RESET_PROCESS([c] {
    CallGame g;
    testsupport::Answered(c.number);
    const sim::DisplayList list = DrawScreen(g, CallsApp::InCallScreen);
    for (const std::string& text : c.shown) EXPECT_TRUE(CallScreensHas(list, text)) << text;
    for (const std::string& text : c.hidden) EXPECT_FALSE(CallScreensHas(list, text)) << text;
  });
}

INSTANTIATE_TEST_SUITE_P(Table, ChooseRows, ::testing::ValuesIn(kRows), testsupport::RowName<RowsCase>);

TEST(InCall, ARowTappedChoosesIt) {
  OSTRELLE_IN_RESET_PROCESS([] {
    CallGame g;
    g.game.World().SetPlayerPosition(2495.0f, -1687.0f, 13.5f);
    testsupport::Answered("5552582");
    const sim::DisplayList list = DrawScreen(g, CallsApp::InCallScreen);
    const sim::DrawItem* huge = FindText(list, "Cluckin' Huge Meal  $10");
    ASSERT_TRUE(huge);
    DrawScreen(g, CallsApp::InCallScreen, Tap(160, huge->y[0] + 5));
    EXPECT_EQ(g_calls.callOption, 2);
    // Picking a dish completes the order, so the call goes straight to its end without asking for
    // a description as an emergency call does.
    EXPECT_EQ(g_calls.callState, CallState::Ending);
  });
}

struct PhraseCase {
  const char* name;
  const char* number;
  int32_t option;
  std::vector<std::string> phrases;  // none: none of the phrases show
};

const PhraseCase kPhrases[] = {
    {"police", "911", 0, {"Shots fired", "Robbery", "I'm being attacked"}},
    {"fire", "911", 1, {"Fire", "Car on fire", "Explosion"}},
    {"medical", "911", 2, {"I'm hurt", "Someone's hurt", "Car crash"}},
    {"311 has none", "311", 0, {}},
    {"the hotline has none", "726", 0, {}},
};

class ReadyPhrases : public ::testing::TestWithParam<PhraseCase> {};

TEST_P(ReadyPhrases, AreOfferedOnEmergencyCallsOnly) {
  const PhraseCase c = GetParam();
  OSTRELLE_IN_RESET_PROCESS([c] {
    CallGame g;
    testsupport::Answered(c.number);
    // Only some numbers answer with a choice. The others are ready for a reply as soon as they
    // answer, so their option is not used.
    if (g_calls.callState == CallState::Choose) CallsApp::ServiceDialogue(c.option);
    const sim::DisplayList list = DrawScreen(g, CallsApp::InCallScreen);
    EXPECT_TRUE(CallScreensHas(list, "Speak"));
    for (const std::string& phrase : c.phrases) EXPECT_TRUE(CallScreensHas(list, phrase)) << phrase;
    if (c.phrases.empty()) {
      // With no phrases listed the loop above checks nothing, so a sample from all three emergency
      // services is looked for instead.
      for (const char* phrase : {"Shots fired", "Fire", "I'm hurt", "Robbery", "Car crash"}) {
        EXPECT_FALSE(CallScreensHas(list, phrase)) << phrase;
      }
    }
    // While a reply is awaited the keyboard writes into it, with letters allowed and a limit of
    // 128, unlike the keypad's twelve digits.
    EXPECT_EQ(g_phone.keyboardTarget.text, &g_calls.callReply);
    EXPECT_EQ(g_phone.keyboardTarget.maxLength, 128);
    EXPECT_FALSE(g_phone.keyboardTarget.digitsOnly);
  });
}

INSTANTIATE_TEST_SUITE_P(Table, ReadyPhrases, ::testing::ValuesIn(kPhrases), testsupport::RowName<PhraseCase>);

TEST(InCall, AReadyPhraseIsSaidAsTheReply) {
  OSTRELLE_IN_RESET_PROCESS([] {
    CallGame g;
    g.game.World().SetPlayerPosition(2495.0f, -1687.0f, 13.5f);
    testsupport::Answered("911");
    CallsApp::ServiceDialogue(2);
    const sim::DisplayList list = DrawScreen(g, CallsApp::InCallScreen);
    const sim::DrawItem* crash = FindText(list, "Car crash");
    ASSERT_TRUE(crash);
    DrawScreen(g, CallsApp::InCallScreen, Tap(160, crash->y[0] + 5));
    EXPECT_EQ(g_calls.callReply, "Car crash");
    EXPECT_EQ(g_calls.callState, CallState::Ending);
    // Saying the phrase is enough to send help: one dispatch is waiting, and its kind comes from
    // the service chosen, not from the words.
    ASSERT_EQ(ServiceDispatcher::PendingCount(), 1u);
    EXPECT_EQ(ServiceDispatcher::PendingKind(0), ServiceDispatcher::kMedical);
  });
}

TEST(InCall, EndCallEndsItWithItsLine) {
  OSTRELLE_IN_RESET_PROCESS([] {
    CallGame g;
    CallsApp::StartCall("666");
    DrawScreen(g, CallsApp::InCallScreen, Tap(160, 436));
    EXPECT_FALSE(g_phone.inCall);
    EXPECT_TRUE(testsupport::LogHasInOrder(g.Lines(), {"phone: calling 666", "phone: call to 666 ended"}));
    EXPECT_EQ(g.game.Script().Last()->Text(), "040D(4)") << "the ringback stopped";
  });
}

// [SECTION] Allocations

TEST(CallScreens, FramesAllocateNothingOnceWarm) {
  OSTRELLE_IN_RESET_PROCESS([] {
    CallGame g({}, false);
    // Forty rows are more than the screen can hold, and the two numbers alternate so that
    // neighbouring rows differ.
    for (int i = 0; i < 40; ++i) PhoneStore::Get().recentCalls.push_back({i % 2 ? "5550102" : "5557492", true, {}});
    const auto count = [&](void (*draw)(), int frames) {
      uint64_t allocations = 0;
      for (int frame = 0; frame < frames; ++frame) {
        // The frame is set up before the first count is read, so what the fixture allocates is
        // left out. The pointer's last value changes from frame to frame, which keeps the input
        // from standing still.
        g.Frame({160, 300, false, false, false, frame % 2 ? 0 : -1});
        const uint64_t before = AllocationCounter::Count();
        draw();
        // Flushed inside the measured part, so that allocations made while the text is sent out
        // count as the screen's own.
        PhoneCanvas::FlushText();
        allocations += AllocationCounter::Count() - before;
      }
      return allocations;
    };
    g_calls.dialled = "5550101*55501#";
    g_phone.screen = ScreenId::Keypad;
    // A warm-up whose result is dropped: buffers may grow during these frames, and only the ones
    // after them must allocate nothing.
    count(CallsApp::Keypad, 3);
    EXPECT_EQ(count(CallsApp::Keypad, 30), 0u) << "keypad";
    g_phone.screen = ScreenId::Recents;
    count(CallsApp::Recents, 60);
    EXPECT_EQ(count(CallsApp::Recents, 60), 0u) << "recents";
    testsupport::Answered("5557492");
    count(CallsApp::InCallScreen, 3);
    EXPECT_EQ(count(CallsApp::InCallScreen, 30), 0u) << "the menu";
    CallsApp::EndCall();
    testsupport::Answered("911");
    CallsApp::ServiceDialogue(0);
    count(CallsApp::InCallScreen, 3);
    EXPECT_EQ(count(CallsApp::InCallScreen, 30), 0u) << "describing";
    CallsApp::EndCall();
    testsupport::Answered("666");
    count(CallsApp::InCallScreen, 3);
    // Sixty frames of 33 ms make 1980 ms, so the timer's text is sure to change at least once
    // while allocations are counted. Thirty frames would be only 990 ms and could miss it.
    EXPECT_EQ(count(CallsApp::InCallScreen, 60), 0u) << "the grid and the timer";
  });
}

}  // namespace
