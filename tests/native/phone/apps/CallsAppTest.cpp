// The call engine: who answers each number, what is said to CJ's reply and the request it
// makes, the restaurants' orders with a stand-in for the delivery, the menu and its
// numbers, dialling's refusals and special numbers, and the recent calls read back from
// the data file.
//
// Index
//   [SECTION] Answering
//   [SECTION] Replies
//   [SECTION] Orders and the menu
//   [SECTION] Dialling and the recent calls
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/PhoneSettings.h"
#include "data/PhoneStore.h"
#include "host/Platform.h"
#include "phone/apps/CallsApp.h"
#include "phone/apps/DeliveryOrder.h"
#include "phone/apps/ServiceDispatcher.h"
#include "phone/apps/TrainerApp.h"
#include "phone/shell/SignalModel.h"
#include "tests/native/ProcessState.h"
#include "tests/native/phone/apps/CallFixtures.h"

using testsupport::Answered;
using testsupport::CallGame;
using testsupport::LinesBeginning;

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

// The clock moved on to the tick at which the operator is Carlos (index 7 of 11).
void ClockOnCarlos(CallGame& g) {
  // The 11 added before the subtraction keeps the unsigned result from wrapping. With now % 11 = 9
  // the clock moves (18 - 9) % 11 = 9 ticks, and 9 + 9 = 18 leaves 7; with a remainder of 7
  // already, it moves 0.
  const uint64_t now = Platform::TickCount64();
  g.game.Clock().AdvanceClock(static_cast<uint32_t>((7 + 11 - now % 11) % 11));
  // A failed ASSERT returns from this helper only, so the calling test would still go on to its
  // own checks.
  ASSERT_STREQ(CallsApp::OperatorName(), "Carlos");
}

// The delivery's stand-in: answers g_orderResult and notes each order.
int32_t g_orderResult = 0;
// Pairs of restaurant and item, in the order they were placed. An empty list shows that a call
// never got as far as the delivery.
std::vector<std::pair<int32_t, int32_t>> g_ordersPlaced;

int32_t PlaceStandIn(int32_t restaurant, int32_t item) {
  g_ordersPlaced.emplace_back(restaurant, item);
  return g_orderResult;
}

// The stand-in put in place, answering result, with no order noted yet.
void UseStandIn(int32_t result) {
  g_orderResult = result;
  g_ordersPlaced.clear();
  CallsApp::SetOrderPlacer(PlaceStandIn);
}

// [SECTION] Answering

struct ConnectCase {
  const char* name;
  const char* number;
  const char* subtitle;  // the one subtitle of the answer
  const char* status;    // the status line it leaves
  CallState state;
  CallKind kind;
  // Stays at -1 for a call that is not to a restaurant; the three restaurant rows give 0, 1 and 2.
  int32_t restaurant = -1;
};

// The last three rows end alike but for different reasons: a config contact is known by name,
// while one added on the phone gets the same answer as a stranger's number. 0911 shows that
// numbers are compared as text, with the leading zero counting.
const ConnectCase kConnects[] = {
    {"the emergency operator", "911",
     "Line Operator says (phone): 9-1-1 Emergency, Carlos speaking.  Which emergency service do you require?",
     "9-1-1 Emergency, Carlos speaking.  Which emergency service do you require?", CallState::Choose,
     CallKind::Emergency},
    {"the non-emergency operator", "311",
     "Line Operator says (phone): 3-1-1 Non Emergency, Carlos speaking.  Which department is your call for?",
     "3-1-1 Non Emergency, Carlos speaking.  Which department is your call for?", CallState::Choose,
     CallKind::NonEmergency},
    {"the hotline's secretary", "726",
     "Secretary says (phone): San Andreas Network hotline, Karen speaking.  Can I take a message?",
     "San Andreas Network hotline, Karen speaking.  Can I take a message?", CallState::Describe, CallKind::Hotline},
    {"the hotel", "666",
     "A voice says (phone): Hello, welcome to the V-Rock hotel in Las Venturas, how may I assist you?",
     "Hello, welcome to the V-Rock hotel in Las Venturas, how may I assist you?", CallState::Connected,
     CallKind::Hotel},
    {"the pizza place", "5557492",
     "Well Stacked Pizza says (phone): Well Stacked Pizza Co., delivery line.  What can I get you?",
     "Well Stacked Pizza Co., delivery line.  What can I get you?", CallState::Choose, CallKind::Restaurant, 0},
    {"the burger place", "5552874",
     "Burger Shot says (phone): Thank you for calling Burger Shot, home of the Meat Stack.  What'll it be?",
     "Thank you for calling Burger Shot, home of the Meat Stack.  What'll it be?", CallState::Choose,
     CallKind::Restaurant, 1},
    {"the chicken place", "5552582",
     "Cluckin' Bell says (phone): Cluckin' Bell, delivery.  What can I get for you today?",
     "Cluckin' Bell, delivery.  What can I get for you today?", CallState::Choose, CallKind::Restaurant, 2},
    {"a config contact isn't answering, under its name", "5550102", "Kendl isn't answering.",
     "Kendl isn't answering.", CallState::Unreachable, CallKind::Contact},
    {"a contact added on the phone can't be reached", "5559999", "The number \"5559999\" can't be reached.",
     "The number \"5559999\" can't be reached.", CallState::Unreachable, CallKind::Unknown},
    {"0911 is not the emergency number", "0911", "The number \"0911\" can't be reached.",
     "The number \"0911\" can't be reached.", CallState::Unreachable, CallKind::Unknown},
};

class Connect : public ::testing::TestWithParam<ConnectCase> {};

// Calls StartCall and then Connect directly, with no frame update between them, so the ringing
// time and the signal's draw play no part in what is answered.
TEST_P(Connect, AnswersByTheNumber) {
  const ConnectCase c = GetParam();
  OSTRELLE_IN_RESET_PROCESS([c] {
    CallGame g;
    PhoneStore::Get().contacts.push_back({"Dre", "5559999", ""});
    // The operator's name is taken from the clock at the answer, so the clock is set last before
    // the dial and nothing moves it until Connect. Otherwise the expected subtitle could name
    // another operator.
    ClockOnCarlos(g);
    CallsApp::StartCall(c.number);
    EXPECT_TRUE(g.Subtitles().empty()) << "ringing says nothing";
    CallsApp::Connect();
    EXPECT_EQ(g.Subtitles(), std::vector<std::string>{c.subtitle});
    EXPECT_EQ(g_calls.callStatus, c.status);
    EXPECT_EQ(g_calls.callState, c.state);
    EXPECT_EQ(g_calls.callKind, c.kind);
    EXPECT_EQ(g_calls.callRestaurant, c.restaurant);
    // The simulated clock has not moved since the answer, so the two ticks must be equal.
    EXPECT_EQ(g_calls.callConnectTick, Platform::TickCount64());
    EXPECT_TRUE(g_phone.inCall);
    EXPECT_EQ(LinesBeginning(g.Lines(), std::string("phone: call to ") + c.number + " - "), 1);
  });
}

INSTANTIATE_TEST_SUITE_P(Table, Connect, ::testing::ValuesIn(kConnects), testsupport::RowName<ConnectCase>);

// The same number is given to the emergency line and the pizza place. The choice of 0 is valid for
// both, as police or as the first item on the menu, so the subtitle, the state and the empty order
// list show which of them took it.
TEST(Connect, AServicesNumberThatIsAlsoARestaurantsStaysTheOperatorsCall) {
  OSTRELLE_IN_RESET_PROCESS([] {
    CallGame g("[Services]\nEmergency=5557492\n");
    // Installed to catch a wrong order: with it in place, any food ordered by mistake would show
    // in g_ordersPlaced.
    UseStandIn(0);
    Answered("5557492");
    EXPECT_EQ(g_calls.callKind, CallKind::Emergency);
    CallsApp::ServiceDialogue(0);
    EXPECT_EQ(g.LastSubtitle(), "Line Operator says (phone): And, what is your emergency?");
    EXPECT_EQ(g_calls.callState, CallState::Describe);
    EXPECT_TRUE(g_ordersPlaced.empty()) << "no food";
  });
}

TEST(Connect, TheOperatorsNameComesFromTheClockAtTheAnswer) {
  OSTRELLE_IN_RESET_PROCESS([] {
    CallGame g;
    const char* const names[] = {"Monica", "Jacqueline", "Janette", "Kaitlin", "Shenelle", "Brandi",
                                 "Rosalia", "Carlos",     "Andrea",  "Jason",   "Marcus"};
    // Eleven ticks in a row give each remainder of 11 once, whatever tick the test starts from, so
    // the whole table of names is checked.
    for (int i = 0; i < 11; ++i) {
      EXPECT_STREQ(CallsApp::OperatorName(), names[Platform::TickCount64() % 11]);
      g.game.Clock().AdvanceClock(1);
    }
  });
}

// [SECTION] Replies

struct ReplyCase {
  const char* name;
  const char* number;
  // Unused on the hotline, which goes straight to asking for the message.
  int32_t option;     // chosen first, when the call asks to choose
  const char* reply;  // typed
  const char* subtitle;
  CallState state;
  // Kinds as the dispatcher numbers them: 0 police, 1 fire, 2 medical. Empty when the reply must
  // not send anything.
  std::vector<int32_t> queued;  // the requests waiting afterwards
  bool indoors = false;
};

// The limit is four characters: help and hurt are taken, hlp, abc and tip are asked for again and
// leave the call in Describe. On 911 the option becomes the kind of the request, with 7 treated
// like 2; 311 and the hotline thank the caller and queue nothing.
const ReplyCase kReplies[] = {
    {"police with four characters", "911", 0, "help",
     "Line Operator says (phone): Thank you, the police have been notified of your location.", CallState::Ending,
     {0}},
    {"fire", "911", 1, "fire!", "Line Operator says (phone): Thank you, the fire department has been notified of your location.",
     CallState::Ending, {1}},
    {"medical", "911", 2, "hurt",
     "Line Operator says (phone): Thank you, an ambulance has been sent to your location.", CallState::Ending, {2}},
    {"any other option is medical", "911", 7, "hurt",
     "Line Operator says (phone): Thank you, an ambulance has been sent to your location.", CallState::Ending, {2}},
    {"three characters are not heard on 911", "911", 0, "hlp",
     "Line Operator says (phone): Sorry, I didn't hear you.  What is your emergency?", CallState::Describe, {}},
    {"an untraceable caller is told so and nothing is sent", "911", 0, "shots",
     "Line Operator says (phone): Sorry, we can't trace where you are.  Please call again from outside.",
     CallState::Ending, {}, true},
    {"311 thanks only", "311", 2, "noise",
     "Line Operator says (phone): Thank you.  Your chosen department has been notified of your call.",
     CallState::Ending, {}},
    {"three characters are not heard on 311", "311", 0, "abc",
     "Line Operator says (phone): Sorry, I didn't hear you.  Please leave your message again.", CallState::Describe,
     {}},
    {"the hotline passes it on", "726", 0, "a tip",
     "Secretary says (phone): Thank you, your message has been passed on to the news desk.", CallState::Ending, {}},
    {"three characters are not heard on the hotline", "726", 0, "tip",
     "Secretary says (phone): Sorry, I didn't hear you.  Please leave your message again.", CallState::Describe, {}},
};

class Reply : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(Reply, IsAnsweredAndTurnedIntoARequest) {
  const ReplyCase c = GetParam();
  OSTRELLE_IN_RESET_PROCESS([c] {
    CallGame g;
    g.game.World().SetPlayerPosition(2495.0f, -1687.0f, 13.5f);
    // The position stays the same and just the area changes, so the refusal to trace the caller
    // comes from being in an interior and not from where CJ stands.
    if (c.indoors) g.game.World().SetArea(3);
    Answered(c.number);
    // 911 and 311 ask for a choice first. The hotline is already in Describe at the answer, so the
    // option is skipped there.
    if (g_calls.callState == CallState::Choose) CallsApp::ServiceDialogue(c.option);
    ASSERT_EQ(g_calls.callState, CallState::Describe);
    // The reply is put straight into the field that SpokenReply reads, without the in-call screen.
    // It must still be there afterwards, even when it was too short to be heard.
    g_calls.callReply = c.reply;
    CallsApp::SpokenReply();
    EXPECT_EQ(g.LastSubtitle(), c.subtitle);
    EXPECT_EQ(g_calls.callState, c.state);
    EXPECT_EQ(g_calls.callReply, c.reply) << "kept";
    std::vector<int32_t> queued;
    for (size_t i = 0; i < ServiceDispatcher::PendingCount(); ++i) queued.push_back(ServiceDispatcher::PendingKind(i));
    EXPECT_EQ(queued, c.queued);
  });
}

INSTANTIATE_TEST_SUITE_P(Table, Reply, ::testing::ValuesIn(kReplies), testsupport::RowName<ReplyCase>);

// The queue holds four requests. The call's own would be the fifth, so it is dropped and logged,
// the caller is told, and the call ends as it does after a request that went through.
TEST(Reply, WithFourRequestsWaitingTheOperatorSaysEveryUnitIsBusy) {
  OSTRELLE_IN_RESET_PROCESS([] {
    CallGame g;
    g.game.World().SetPlayerPosition(2495.0f, -1687.0f, 13.5f);
    // The one police request comes last, so the count of 1 below for the requested line belongs to
    // it. A call that wrongly got its police car queued would raise that count to 2.
    for (int kind : {1, 2, 2, 0}) ASSERT_TRUE(ServiceDispatcher::Request(kind));
    Answered("911");
    CallsApp::ServiceDialogue(0);
    g_calls.callReply = "shots fired";
    CallsApp::SpokenReply();
    EXPECT_EQ(g.LastSubtitle(), "Line Operator says (phone): Sorry, all our units are busy.  Please call again.");
    EXPECT_EQ(g_calls.callState, CallState::Ending);
    EXPECT_EQ(ServiceDispatcher::PendingCount(), 4u);
    EXPECT_EQ(LinesBeginning(g.Lines(), "services: police dropped - four requests pending"), 1);
    EXPECT_EQ(LinesBeginning(g.Lines(), "services: police requested"), 1) << "the fourth only";
  });
}

// The reply is long enough to be taken, so the state is the one reason to ignore it: no service
// has been chosen, and a request made now would have to guess which to send.
TEST(Reply, IsHeardOnlyWhileTheCallAsksForOne) {
  OSTRELLE_IN_RESET_PROCESS([] {
    CallGame g;
    Answered("911");
    g_calls.callReply = "shots fired";
    CallsApp::SpokenReply();  // still choosing a service
    EXPECT_EQ(g_calls.callState, CallState::Choose);
    EXPECT_EQ(ServiceDispatcher::PendingCount(), 0u);
  });
}

// [SECTION] Orders and the menu

struct OrderCase {
  const char* name;
  // 0 ordered, 1 card declined, 2 no delivery to this place, 3 an order already on its way.
  int32_t result;  // what the delivery answers
  const char* subtitle;
};

const OrderCase kOrders[] = {
    {"ordered", 0, "Well Stacked Pizza says (phone): One Full Rack, that's $10.  It's on its way to you now."},
    {"card declined", 1, "Well Stacked Pizza says (phone): Sorry, that's $10 and your card was declined."},
    {"cannot deliver", 2,
     "Well Stacked Pizza says (phone): Sorry, we can't deliver to where you are.  Call us from out on the street."},
    {"already ordered", 3, "Well Stacked Pizza says (phone): You've already got an order on its way.  Hang tight."},
};

class Order : public ::testing::TestWithParam<OrderCase> {};

// The four results differ in what is said, but each ends the call: a refused order does not go
// back to the menu for another choice.
TEST_P(Order, IsToldByTheRestaurantAndEndsTheCall) {
  const OrderCase c = GetParam();
  OSTRELLE_IN_RESET_PROCESS([c] {
    CallGame g;
    UseStandIn(c.result);
    Answered("5557492");
    // Option 2 is the third row, Full Rack at $10. The option goes to the delivery unchanged as
    // the item, which the pair {0, 2} below shows together with the restaurant.
    CallsApp::ServiceDialogue(2);
    EXPECT_EQ(g.LastSubtitle(), c.subtitle);
    EXPECT_EQ(g_calls.callState, CallState::Ending);
    EXPECT_EQ(g_calls.callOption, 2);
    EXPECT_EQ(g_ordersPlaced, (std::vector<std::pair<int32_t, int32_t>>{{0, 2}}));
  });
}

INSTANTIATE_TEST_SUITE_P(Table, Order, ::testing::ValuesIn(kOrders), testsupport::RowName<OrderCase>);

TEST(Order, WithNoRoadForTheCourierTheRestaurantCannotDeliver) {
  OSTRELLE_IN_RESET_PROCESS([] {
    CallGame g;
    g.game.GameScript().SetMoney(20);  // the game has no road node near CJ
    Answered("5552874");
    CallsApp::ServiceDialogue(0);
    EXPECT_EQ(g.LastSubtitle(),
              "Burger Shot says (phone): Sorry, we can't deliver to where you are.  Call us from out on the street.");
  });
}

TEST(Menu, HasFourItemsARestaurantAndClampsTheItem) {
  // Each row is restaurant, item, name, price and handOver. An item outside 0 to 3 is moved to the
  // nearest end: -1 gives the first item, Buster, and 9 gives the last, Salad Meal.
  const std::tuple<int32_t, int32_t, const char*, int32_t, float> rows[] = {
      {0, 0, "Buster", 2, 20},          {0, -1, "Buster", 2, 20},           {0, 9, "Salad Meal", 10, 0},
      {1, 2, "Meat Stack", 10, 70},     {1, 3, "Salad Meal", 5, 0},         {2, 0, "Cluckin' Little Meal", 2, 20},
      {2, 1, "Cluckin' Big Meal", 5, 40}, {2, 2, "Cluckin' Huge Meal", 10, 70},
  };
  for (const auto& [restaurant, item, name, price, handOver] : rows) {
    // The item goes through the same clamping as a real choice, so an option out of range gives a
    // valid entry and not a read past the end of the menu.
    const MenuItem& m = DeliveryOrder::MenuItem(restaurant, item);
    EXPECT_STREQ(m.name, name) << restaurant << " " << item;
    EXPECT_EQ(m.price, price) << name;
    EXPECT_EQ(m.handOver, handOver) << name;
  }
  EXPECT_STREQ(DeliveryOrder::RestaurantName(0), "Well Stacked Pizza");
  EXPECT_STREQ(DeliveryOrder::RestaurantName(1), "Burger Shot");
  EXPECT_STREQ(DeliveryOrder::RestaurantName(2), "Cluckin' Bell");
}

// The config gives the chicken place the number of the pizza place. The lower index wins, so
// 5557492 finds 0, and the chicken place's usual 5552582 finds nothing. A number with a digit more
// or less does not match either.
TEST(Menu, ARestaurantIsFoundByItsExactNumber) {
  OSTRELLE_IN_RESET_PROCESS([] {
    CallGame g("[Services]\nChicken=5557492\n");
    const std::pair<const char*, int32_t> rows[] = {
        {"", -1}, {"5557492", 0}, {"5552874", 1}, {"5552582", -1}, {"05552874", -1}, {"555287", -1},
    };
    for (const auto& [number, restaurant] : rows) {
      EXPECT_EQ(DeliveryOrder::RestaurantForNumber(number), restaurant) << number;
    }
  });
}

// [SECTION] Dialling and the recent calls

TEST(StartCall, RecordsTheCallRingsAndLogs) {
  OSTRELLE_IN_RESET_PROCESS([] {
    CallGame g;
    g.game.World().SetGameClock(3, 14, 25);
    // A space, a star and a hash are kept as they are in the call, the log and the saved record.
    // Nothing is stripped or refused for its form.
    CallsApp::StartCall("555 01*#");
    EXPECT_TRUE(g_phone.inCall);
    EXPECT_EQ(g_phone.callNumber, "555 01*#") << "as dialled";
    EXPECT_EQ(g_calls.callState, CallState::Dialing);
    EXPECT_EQ(g_calls.callStateTick, Platform::TickCount64());
    EXPECT_EQ(g_phone.callShownTick, Platform::TickCount64());
    // The comparison is with the whole list, so the dial must send the ringback and no other
    // command to the game.
    EXPECT_EQ(g.game.Script().Texts(), std::vector<std::string>{"03CF(4, 3600)"}) << "the ringback";
    EXPECT_EQ(g.Lines(), std::vector<std::string>{"phone: calling 555 01*#"});
    // Loading again replaces the list in memory with the file's, so the checks below prove what
    // was saved at the dial and not just what the session remembers.
    ASSERT_EQ(PhoneStore::Load(), StoreLoad::Read);
    ASSERT_EQ(PhoneStore::Get().recentCalls.size(), 1u);
    const RecentCall& call = PhoneStore::Get().recentCalls[0];
    EXPECT_EQ(call.number, "555 01*#");
    EXPECT_TRUE(call.outgoing);
    EXPECT_EQ(call.stamp.day, 3);
    EXPECT_EQ(call.stamp.hour, 14);
    EXPECT_EQ(call.stamp.minute, 25);
  });
}

TEST(StartCall, ADialResetsWhatTheLastCallLeft) {
  OSTRELLE_IN_RESET_PROCESS([] {
    CallGame g;
    Answered("911");
    g_calls.callReply = "abc";
    // Every switch of the in-call screen is turned on, so that one missed by the reset shows up in
    // the joint check at the end.
    g_calls.callMute = g_phone.speakerOn = g_calls.callHold = g_calls.callKeypad = true;
    g_calls.callOption = 2;
    // The first call has to be ended, as a dial during a call is refused and would reset nothing.
    CallsApp::EndCall();
    CallsApp::StartCall("666");
    EXPECT_EQ(g_calls.callReply, "");
    EXPECT_EQ(g_calls.callStatus, "");
    EXPECT_EQ(g_calls.callOption, 0);
    EXPECT_EQ(g_calls.callKind, CallKind::None);
    EXPECT_EQ(g_calls.callConnectTick, 0u);
    EXPECT_FALSE(g_calls.callMute || g_phone.speakerOn || g_calls.callHold || g_calls.callKeypad);
  });
}

struct RefusedCase {
  const char* name;
  const char* number;
  bool inCall;
  bool powered;
};

// Each row breaks one condition and keeps the other two, so a refusal can be put down to that
// condition alone.
const RefusedCase kRefused[] = {
    {"an empty number", "", false, true},
    {"a call already on", "666", true, true},
    {"the phone switched off", "666", false, false},
};

class Refused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(Refused, DoesNothing) {
  const RefusedCase c = GetParam();
  OSTRELLE_IN_RESET_PROCESS([c] {
    CallGame g;
    g_phone.inCall = c.inCall;
    // A number different from the one dialled in any row, so that a refused call that still wrote
    // its number would be noticed.
    g_phone.callNumber = "311";
    PhoneStore::Get().power = c.powered;
    CallsApp::StartCall(c.number);
    EXPECT_EQ(g_phone.inCall, c.inCall);
    EXPECT_EQ(g_phone.callNumber, "311");
    // A refusal leaves no trace: no recent call, no log line and no sound, unlike a dial without
    // signal, which is recorded and logged.
    EXPECT_TRUE(PhoneStore::Get().recentCalls.empty());
    EXPECT_TRUE(g.Lines().empty());
    EXPECT_TRUE(g.game.Script().Texts().empty());
  });
}

INSTANTIATE_TEST_SUITE_P(Table, Refused, ::testing::ValuesIn(kRefused), testsupport::RowName<RefusedCase>);

TEST(StartCall, TheSaveNumberAndTheTrainerCodeOpenTheirScreensWithoutACall) {
  OSTRELLE_IN_RESET_PROCESS([] {
    CallGame g;
    g_phone.screen = ScreenId::Keypad;
    CallsApp::StartCall("100");
    EXPECT_EQ(g_phone.screen, ScreenId::SaveGame);
    g_phone.screen = ScreenId::Keypad;
    // StartCall is given this very field and must leave it empty, so the number has to be
    // recognised before the field is cleared. The group and list are filled in first to show that
    // the trainer opens at its top.
    g_calls.dialled = "*#31590#";
    g_trainerApp.trainerGroup = "Weapons";
    g_trainerApp.trainerList = 4;
    CallsApp::StartCall(g_calls.dialled);
    EXPECT_EQ(g_phone.screen, ScreenId::Trainer);
    EXPECT_EQ(g_calls.dialled, "");
    EXPECT_EQ(g_trainerApp.trainerGroup, "");
    EXPECT_EQ(g_trainerApp.trainerList, -1);
    EXPECT_FALSE(g_phone.inCall);
    EXPECT_TRUE(PhoneStore::Get().recentCalls.empty());
    EXPECT_TRUE(g.Lines().empty());
  });
}

TEST(StartCall, WithoutSignalTheCallFailsAtOnceAndIsStillRecorded) {
  OSTRELLE_IN_RESET_PROCESS([] {
    CallGame g;
    // The bars are set by hand and no frame is played after that, so the signal model has no
    // chance to work them out again before the dial.
    SignalModel::Get().bars = 0;
    CallsApp::StartCall("911");
    EXPECT_TRUE(g_phone.inCall);
    EXPECT_EQ(g_calls.callStatus, "No Service");
    EXPECT_EQ(g_calls.callState, CallState::Unreachable);
    EXPECT_TRUE(g.game.Script().Texts().empty()) << "no ringback";
    // The order matters: the dial is logged before the failure, and both are written within
    // StartCall, with no wait for the ringing.
    EXPECT_EQ(g.Lines(), (std::vector<std::string>{"phone: calling 911", "phone: call to 911 - unreachable"}));
    ASSERT_EQ(PhoneStore::Load(), StoreLoad::Read);
    EXPECT_EQ(PhoneStore::Get().recentCalls.size(), 1u);
  });
}

// The dials run from 5551000 to 5551040, which is 41 numbers for a list of 40. The newest is put
// in front and the one at the far end falls off, so 5551001 is the last one left.
TEST(StartCall, TheFortyFirstDialDropsTheOldestAndTheNewestComesFirst) {
  OSTRELLE_IN_RESET_PROCESS([] {
    CallGame g;
    for (int i = 0; i < 41; ++i) {
      CallsApp::StartCall("555" + std::to_string(1000 + i));
      // Without this each dial after the first would be refused as made during a call, and the
      // list would stay at one entry.
      CallsApp::EndCall();
    }
    // Read back from the file, so both the limit of 40 and the order are checked as saved.
    ASSERT_EQ(PhoneStore::Load(), StoreLoad::Read);
    const std::vector<RecentCall>& calls = PhoneStore::Get().recentCalls;
    ASSERT_EQ(calls.size(), 40u);
    EXPECT_EQ(calls.front().number, "5551040");
    EXPECT_EQ(calls.back().number, "5551001") << "5551000 went";
  });
}

TEST(StartCall, WithTheDataFileHeldByAnotherProgramTheCallGoesOnAndTheFileIsUntouched) {
  OSTRELLE_IN_RESET_PROCESS([] {
    CallGame g;
    // A first call, made while the file is free, gives it contents to compare. Without it there
    // would be nothing to show that the second call left the file alone.
    CallsApp::StartCall("311");
    CallsApp::EndCall();
    const std::string path = (g.dir / "ostrelle-phone.dat");
    const std::string before = testsupport::ReadFile(path);
    g.game.Process().HoldFile(path);
    CallsApp::StartCall("911");
    EXPECT_TRUE(g_phone.inCall);
    EXPECT_EQ(g_calls.callState, CallState::Dialing);
    // The failed save does not undo the entry: memory holds both calls while the file still has
    // just the first.
    EXPECT_EQ(PhoneStore::Get().recentCalls.size(), 2u) << "kept for the session";
    // The hold is let go before the file is read, so the comparison sees its real contents and is
    // not itself stopped by the hold.
    g.game.Process().HoldFile(path, false);
    EXPECT_EQ(testsupport::ReadFile(path), before);
    EXPECT_TRUE(testsupport::LogHasInOrder(g.Lines(), {"phone: calling 911"}));
  });
}

}  // namespace
