// The city services' units in the simulated game: the crews by area, the road a unit
// starts from, its heading, a dispatch and a failed one, a unit's life on the game's clock
// and the orders of food with their refunds.
//
// Index
//   [SECTION] Fixture
//   [SECTION] Tables
//   [SECTION] Dispatch
//   [SECTION] A unit's life
//   [SECTION] Orders
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/HostTable.h"
#include "phone/apps/DeliveryOrder.h"
#include "phone/apps/ServiceDispatcher.h"
#include "tests/native/GameFixtures.h"
#include "tests/native/ProcessState.h"

using testsupport::CheckedGame;

namespace {

// [SECTION] Fixture

constexpr ServicePoint kServiceUnitsGrove{2495.0f, -1687.0f, 13.5f};

// Collects what the dispatcher sends as texts, each as "sender: text". The list is a function's
// static and nothing here empties it, so it outlives a scene. The tests that compare the whole
// list run in a fresh process and therefore start with an empty one.
struct ServiceUnitsTexts {
  static std::vector<std::string>& Got() {
    static std::vector<std::string> got;
    return got;
  }
  static void Sink(const std::string& from, const std::string& text) { Got().push_back(from + ": " + text); }
};

// CJ at Grove Street with one road 200 units east of him and the sink wired.
struct ServiceUnitsScene : CheckedGame {
  // The base class is built first, so game already exists when this reference is bound to it.
  sim::SimGameScript& world = game.GameScript();
  ServiceUnitsScene() {
    game.World().SetPlayerPosition(kServiceUnitsGrove.x, kServiceUnitsGrove.y, kServiceUnitsGrove.z);
    // With a single node, each dispatch has one possible start: x = 2495 + 200 = 2695. The
    // expected log lines and script calls below rely on that number, so moving the node means
    // changing them too.
    world.SetRoadNodes({{kServiceUnitsGrove.x + 200.0f, kServiceUnitsGrove.y, 13.0f}});
    ServiceDispatcher::SetTextSink(ServiceUnitsTexts::Sink);
    // The numbers go by restaurant index. Restaurant 0 therefore signs its refund texts with
    // 5557492, and restaurant 2 has no number at all.
    ServiceDispatcher::SetRestaurantNumbers("5557492", "5552874", nullptr);
  }
  // The index is a place in the current list, not a lasting identity. Once a unit is removed the
  // later ones move down, so look the unit up again after a Frame.
  const ServiceUnit& Unit(size_t i = 0) const { return ServiceDispatcher::Units()[i]; }
  // The clock moves before the update, so Update sees the new time. A large ms is one long step
  // with one Update, not many small ones; a change that needs two updates needs two calls.
  void Frame(uint32_t ms = 33) {
    game.Clock().AdvanceClock(ms);
    ServiceDispatcher::Update();
  }
  // Only the vehicle is moved and no time passes. The dispatcher notices the arrival at the next
  // Frame.
  void ArriveAt(size_t i, float dx = 5.0f) { world.MoveVehicle(Unit(i).vehicle, kServiceUnitsGrove.x + dx, kServiceUnitsGrove.y, kServiceUnitsGrove.z); }
};

// [SECTION] Tables

struct AreaCase {
  const char* name;
  int32_t kind;
  // The zone's police car model stands for the area, also for fire and medical crews: 598 gives
  // fire crew 278 and 597 gives medical crew 276. A model outside the four known ones, such as
  // 523, falls back to the 596 crew.
  int32_t policeCar;
  ServiceCrew crew;
};

const AreaCase kAreas[] = {
    {"police_in_los_santos", 0, 596, {596, 280, 6}},  {"police_in_san_fierro", 0, 597, {597, 281, 6}},
    {"police_in_las_venturas", 0, 598, {598, 282, 6}}, {"police_in_the_country", 0, 599, {599, 283, 6}},
    {"police_for_an_odd_model", 0, 523, {596, 280, 6}}, {"fire_in_las_venturas", 1, 598, {407, 278, 19}},
    {"medical_in_san_fierro", 2, 597, {416, 276, 18}},  {"any_other_kind_is_medical", 9, 599, {416, 274, 18}},
};

class CrewRows : public ::testing::TestWithParam<AreaCase> {};

// CrewFor is called without a game or a reset process, so its answer must depend on its two
// arguments alone.
TEST_P(CrewRows, FollowTheZonesPoliceCar) {
  const AreaCase c = GetParam();
  const ServiceCrew& crew = ServiceDispatcher::CrewFor(c.kind, c.policeCar);
  EXPECT_EQ(crew.vehicleModel, c.crew.vehicleModel);
  EXPECT_EQ(crew.pedModel, c.crew.pedModel);
  EXPECT_EQ(crew.pedType, c.crew.pedType);
}

INSTANTIATE_TEST_SUITE_P(Table, CrewRows, ::testing::ValuesIn(kAreas), testsupport::RowName<AreaCase>);

// One road layout and the node expected from it. Points in onScreen are the ones the simulated
// game reports as visible, and x and y count only when found is true.
struct NodeCase {
  const char* name;
  std::vector<sim::SimPoint> nodes;
  std::vector<sim::SimPoint> onScreen;
  bool found;
  float x, y;
};

// Probes go out from angle 0 (east) a quarter turn at a time.
const NodeCase kNodes[] = {
    {"a_far_node_off_screen_is_taken_at_once",
     {{2495 + 140, -1687 + 5, 13}, {2495, -1687 + 200, 13}},
     {{2495 + 140, -1687 + 5, 13}},
     true, 2495, -1687 + 200},
    {"on_screen_nodes_only_the_best_scored", {{2495 + 150, -1687, 13}}, {{2495 + 150, -1687, 13}}, true, 2495 + 150, -1687},
    {"too_close_is_no_road", {{2495 + 10, -1687, 13}}, {}, false, 0, 0},
    {"no_road_at_all", {}, {}, false, 0, 0},
};

class RoadNodes : public ::testing::TestWithParam<NodeCase> {};

// The search starts at angle 0. In the first row the eastern probe meets a visible node about 140
// away and passes it over, and the hidden node 200 to the north wins. In the second row the only
// node is visible and is taken all the same, as nothing better turns up. A node 10 away is refused
// even when it is the only one.
TEST_P(RoadNodes, PickTheStartingPoint) {
  const NodeCase c = GetParam();
  OSTRELLE_IN_RESET_PROCESS([c] {
    ServiceUnitsScene s;
    s.world.SetRoadNodes(c.nodes);
    s.world.SetOnScreen(c.onScreen);
    ServicePoint node;
    EXPECT_EQ(ServiceDispatcher::FindRoadNode(kServiceUnitsGrove, 0.0f, node), c.found);
    if (c.found) {
      EXPECT_FLOAT_EQ(node.x, c.x);
      EXPECT_FLOAT_EQ(node.y, c.y);
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Table, RoadNodes, ::testing::ValuesIn(kNodes), testsupport::RowName<NodeCase>);

// Headings are in degrees, with 0 as north and positive values turning toward the west. The first
// argument is where the unit stands and the second is where it should face.
TEST(ServiceHeading, FacesTheCaller) {
  const ServicePoint caller{0, 0, 0};
  EXPECT_NEAR(ServiceDispatcher::HeadingToward({0, -100, 0}, caller), 0.0f, 1e-3f) << "south of him: north";
  EXPECT_NEAR(ServiceDispatcher::HeadingToward({100, 0, 0}, caller), 90.0f, 1e-3f) << "east of him: west";
  // West of the caller the unit must face east, and the result is the signed -90, not 270.
  EXPECT_NEAR(ServiceDispatcher::HeadingToward({-100, 0, 0}, caller), -90.0f, 1e-3f);
}

// [SECTION] Dispatch

TEST(ServiceDispatch, FiveQuickRequestsSendFour) {
  OSTRELLE_IN_RESET_PROCESS([] {
    ServiceUnitsScene s;
    for (int i = 0; i < 5; ++i) ServiceDispatcher::Request(0);
    // Six frames leave room to spare for four requests even at one per frame. A fifth car would
    // show up in both counts if the dropped request had been kept.
    for (int i = 0; i < 6; ++i) s.Frame();
    EXPECT_EQ(ServiceDispatcher::Units().size(), 4u);
    EXPECT_EQ(s.game.Script().Count(HostOpcode::CreateCar), 4);
  });
}

TEST(ServiceDispatch, IndoorsAtDispatchTimeSendsNothing) {
  OSTRELLE_IN_RESET_PROCESS([] {
    ServiceUnitsScene s;
    ServiceDispatcher::Request(1);
    // The area changes after the request is queued and before the frame that handles it. This
    // shows that the check is made at dispatch time, not just when the call is placed.
    s.game.World().SetArea(3);
    s.Frame();
    EXPECT_TRUE(ServiceDispatcher::Units().empty());
    EXPECT_EQ(s.Lines().back(), "services: the caller is indoors - nothing sent");
  });
}

TEST(ServiceDispatch, AModelThatDoesNotLoadGivesBothBack) {
  OSTRELLE_IN_RESET_PROCESS([] {
    ServiceUnitsScene s;
    // Only the crew's model fails, while the car's model 596 can load. ModelsHeld must still end
    // up empty, so the failing path has to release the model that did load as well.
    s.world.SetModelFails(280);
    EXPECT_FALSE(ServiceDispatcher::Dispatch(0, {596, 280, 6}, kServiceUnitsGrove, nullptr));
    EXPECT_TRUE(s.world.ModelsHeld().empty());
    EXPECT_EQ(s.Lines().back(), "services: model 280 did not load");
  });
}

TEST(ServiceDispatch, AVehicleNotMadeGivesTheModelsBack) {
  OSTRELLE_IN_RESET_PROCESS([] {
    ServiceUnitsScene s;
    // Here both models load and the car itself fails, a later exit than in the test above. The
    // models have to be released on this path too.
    s.world.SetCarsFail(true);
    EXPECT_FALSE(ServiceDispatcher::Dispatch(1, {407, 277, 19}, kServiceUnitsGrove, nullptr));
    EXPECT_TRUE(s.world.ModelsHeld().empty());
    EXPECT_EQ(s.Lines().back(), "services: vehicle 407 could not be created at 2695, -1687, 13");
  });
}

TEST(ServiceDispatch, SendsTheCarWithItsCrewSirenAndBlip) {
  OSTRELLE_IN_RESET_PROCESS([] {
    ServiceUnitsScene s;
    // The frame number is read before the dispatch, so that TextsIn can pick out the script calls
    // the dispatch makes.
    const uint64_t frame = s.game.FrameCount();
    ASSERT_TRUE(ServiceDispatcher::Dispatch(0, {596, 280, 6}, kServiceUnitsGrove, nullptr));
    std::vector<std::string> texts = s.game.Script().TextsIn(frame);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0].substr(0, 5), "02C1(") << "a probe in a random direction: the only road is the nearest";
    // The probe's direction is random, so its full text differs between runs. Its prefix is
    // checked above and the entry is then removed, which lets the rest be compared exactly.
    texts.erase(texts.begin());
    // The whole list is compared, so an extra, missing or reordered script call fails the test.
    // The 90 is the heading from a node due east of CJ, which faces west, and 2495, -1687, 13.5 is
    // the place where he stands.
    EXPECT_EQ(texts,
              (std::vector<std::string>{
                  "00C2(2695, -1687, 13, 5)", "0247(596)", "0247(280)", "038B()",
                  "0248(596)", "0248(280)", "00A5(596, 2695, -1687, 13.5, L0)", "0175(100, 90)",
                  "0129(100, 6, 280, L0)", "01C8(100, 6, 280, 0, L0)", "0249(596)", "0249(280)", "0397(100, 1)",
                  "00AE(100, 2)", "00AD(100, 30)", "00A7(100, 2495, -1687, 13.5)", "0186(100, L0)", "0165(5000, 2)"}));
    EXPECT_EQ(s.Lines().back(), "services: vehicle 596 with crew 280 sent from 2695, -1687, 13 - 200 from the caller");
    EXPECT_TRUE(s.world.ModelsHeld().empty());
  });
}

// [SECTION] A unit's life

TEST(ServiceLife, ArrivesGetsOutAndLeavesAHealthyCj) {
  OSTRELLE_IN_RESET_PROCESS([] {
    ServiceUnitsScene s;
    ASSERT_TRUE(ServiceDispatcher::Dispatch(2, {416, 274, 18}, kServiceUnitsGrove, nullptr));
    // The clock runs through the whole test and the log drops the fraction of a second. 5001 +
    // 1000 ms gives "arrived after 6s"; two frames of 33, one of 6001 and a last one of 33 bring
    // it to 12101 ms, hence "after 12s".
    s.Frame(5001);
    EXPECT_EQ(s.Lines().back(), "services: vehicle 416 is 200 from the caller");
    s.ArriveAt(0);
    s.Frame(1000);
    // The stage numbers as these tests use them: 0 on the way, 1 arrived and getting out, 2 at
    // work on foot, 3 going back to the vehicle. Each change takes a Frame of its own.
    EXPECT_EQ(s.Unit().stage, 1);
    EXPECT_TRUE(s.world.Blips().empty());
    EXPECT_EQ(s.Lines().back(), "services: vehicle 416 arrived after 6s");
    s.Frame();  // the crew is out: to work
    EXPECT_EQ(s.Unit().stage, 2);
    s.Frame();
    EXPECT_EQ(s.Lines().back(), "services: CJ needs no treatment");
    s.Frame(6001);  // nobody to treat: back to the ambulance
    EXPECT_EQ(s.Unit().stage, 3);
    s.Frame();
    EXPECT_TRUE(ServiceDispatcher::Units().empty());
    EXPECT_EQ(s.Lines().back(), "services: vehicle 416 left the scene after 12s");
    // Leaving must give the driver one wander task and keep it once. A count of 2 would mean that
    // the leaving step ran again.
    EXPECT_EQ(s.game.Script().Count(HostOpcode::TaskCarDriveWander), 1);
    EXPECT_EQ(s.game.Script().Count(HostOpcode::KeepTask), 1);
  });
}

TEST(ServiceLife, PoliceMeetingAWantedCjAreHandedOver) {
  OSTRELLE_IN_RESET_PROCESS([] {
    ServiceUnitsScene s;
    ASSERT_TRUE(ServiceDispatcher::Dispatch(0, {596, 280, 6}, kServiceUnitsGrove, nullptr));
    // CJ becomes wanted only after the car has been sent, so the level has to be read when the
    // officers meet him. The two frames add up to 66 ms, which is logged as 0s.
    s.world.SetWantedLevel(2);
    s.ArriveAt(0);
    s.Frame();
    s.Frame();
    EXPECT_TRUE(ServiceDispatcher::Units().empty());
    const std::vector<std::string> lines = s.Lines();
    // The last step writes two lines, the reason and then the end of the unit, so the reason is
    // the last but one.
    EXPECT_EQ(lines[lines.size() - 2], "services: CJ is wanted - the officers are left to the police's own work");
    EXPECT_EQ(lines.back(), "services: vehicle 596 handed to the police after 0s");
  });
}

TEST(ServiceLife, ARemovedUnitDoesNotSkipTheNext) {
  OSTRELLE_IN_RESET_PROCESS([] {
    ServiceUnitsScene s;
    ASSERT_TRUE(ServiceDispatcher::Dispatch(0, {596, 280, 6}, kServiceUnitsGrove, nullptr));
    ASSERT_TRUE(ServiceDispatcher::Dispatch(1, {407, 277, 19}, kServiceUnitsGrove, nullptr));
    // The vehicle goes from the simulated world, but the unit stays listed until the next Update.
    // That is why index 1 still means the fire engine on the next line, and index 0 does after the
    // Frame.
    s.world.RemoveVehicle(s.Unit(0).vehicle);
    s.ArriveAt(1);
    s.Frame();
    ASSERT_EQ(ServiceDispatcher::Units().size(), 1u);
    EXPECT_EQ(s.Unit().kind, 1);
    EXPECT_EQ(s.Unit().stage, 1) << "the fire engine took its step in the same frame";
  });
}

// One way for a unit to end before it arrives. The cause runs after the dispatch and is followed
// by a single Frame of ms. It is a plain function pointer, so the lambdas in the table cannot
// capture anything and get the scene as an argument.
struct ServiceUnitsEndCase {
  const char* name;
  void (*cause)(ServiceUnitsScene&);
  uint32_t ms;
  const char* line;
};

const ServiceUnitsEndCase kServiceUnitsEnds[] = {
    {"cj_down", [](ServiceUnitsScene& s) { s.game.World().SetPlayerHealth(0); }, 33, "services: vehicle 596 released - CJ is down after 0s"},
    {"crew_dead",
     [](ServiceUnitsScene& s) {
       // Both must die for the "lost its crew" line. With only the driver dead, the next row
       // expects "stopped on the way" instead, so the two checks have to be told apart in the
       // code.
       s.world.KillChar(s.Unit().driver);
       s.world.KillChar(s.Unit().passenger);
     },
     33, "services: vehicle 596 lost its crew after 0s"},
    {"driver_dead", [](ServiceUnitsScene& s) { s.world.KillChar(s.Unit().driver); }, 33,
     "services: vehicle 596 was stopped on the way after 0s"},
    {"too_late", [](ServiceUnitsScene&) {}, 180001, "services: vehicle 596 did not arrive and was released after 180s"},
};

class UnitEnds : public ::testing::TestWithParam<ServiceUnitsEndCase> {};

TEST_P(UnitEnds, ReleaseTheUnitWithItsReason) {
  const ServiceUnitsEndCase c = GetParam();
  OSTRELLE_IN_RESET_PROCESS([c] {
    ServiceUnitsScene s;
    ASSERT_TRUE(ServiceDispatcher::Dispatch(0, {596, 280, 6}, kServiceUnitsGrove, nullptr));
    c.cause(s);
    // One step is enough for each cause. The too_late row moves the clock by 180001 ms at once,
    // which is logged as 180s.
    s.Frame(c.ms);
    EXPECT_TRUE(ServiceDispatcher::Units().empty());
    EXPECT_EQ(s.Lines().back(), c.line);
    EXPECT_TRUE(s.world.Blips().empty());
    // However the unit ends, its blip must be gone and its car given back to the game exactly
    // once.
    EXPECT_EQ(s.game.Script().Count(HostOpcode::MarkCarAsNoLongerNeeded), 1);
  });
}

INSTANTIATE_TEST_SUITE_P(Table, UnitEnds, ::testing::ValuesIn(kServiceUnitsEnds), testsupport::RowName<ServiceUnitsEndCase>);

// [SECTION] Orders

struct ServiceUnitsPlaceCase {
  const char* name;
  int32_t money;
  int32_t restaurant;
  int32_t item;
  uint8_t interior;
  int32_t result;
  int32_t moneyAfter;
};

const ServiceUnitsPlaceCase kServiceUnitsPlaces[] = {
    {"full_rack_with_nine_dollars", 9, 0, 2, 0, DeliveryOrder::kCardDeclined, 9},
    {"full_rack_with_ten_dollars", 10, 0, 2, 0, DeliveryOrder::kOrdered, 0},
    {"an_item_past_the_menu_is_its_last", 20, 1, 7, 0, DeliveryOrder::kOrdered, 15},
    {"indoors", 20, 0, 0, 2, DeliveryOrder::kCannotDeliver, 20},
};

// The rows of this suite run under the name Table/Orders, so the plain TEST(Orders, ...) cases
// below can share the name without using this class.
class Orders : public ::testing::TestWithParam<ServiceUnitsPlaceCase> {};

TEST_P(Orders, PlaceAndPay) {
  const ServiceUnitsPlaceCase c = GetParam();
  OSTRELLE_IN_RESET_PROCESS([c] {
    ServiceUnitsScene s;
    s.world.SetMoney(c.money);
    s.game.World().SetArea(c.interior);
    EXPECT_EQ(DeliveryOrder::Place(c.restaurant, c.item), c.result);
    EXPECT_EQ(s.world.Money(), c.moneyAfter);
  });
}

INSTANTIATE_TEST_SUITE_P(Table, Orders, ::testing::ValuesIn(kServiceUnitsPlaces), testsupport::RowName<ServiceUnitsPlaceCase>);

TEST(Orders, OneCourierPerRestaurant) {
  OSTRELLE_IN_RESET_PROCESS([] {
    ServiceUnitsScene s;
    s.world.SetMoney(100);
    EXPECT_EQ(DeliveryOrder::Place(0, 0), DeliveryOrder::kOrdered);
    // The first courier is still on his way, so a second order at the same restaurant is refused
    // even for another item. Restaurant 1 is counted separately and accepts.
    EXPECT_EQ(DeliveryOrder::Place(0, 1), DeliveryOrder::kAlreadyOrdered);
    EXPECT_EQ(DeliveryOrder::Place(1, 0), DeliveryOrder::kOrdered);
    s.world.SetRoadNodes({});
    EXPECT_EQ(DeliveryOrder::Place(2, 0), DeliveryOrder::kCannotDeliver) << "no road";
    // Only the two accepted orders are paid, at $2 each, which leaves 96. The refused one and the
    // one without a road cost nothing.
    EXPECT_EQ(s.world.Money(), 100 - 2 - 2);
  });
}

struct RefundCase {
  const char* name;
  void (*cause)(ServiceUnitsScene&);
  uint32_t ms;
  const char* text;
};

const RefundCase kRefunds[] = {
    {"cj_down", [](ServiceUnitsScene& s) { s.game.World().SetPlayerHealth(0); }, 33,
     "5557492: Sorry, we couldn't get your Buster to you. Your $2 has been refunded."},
    {"never_came", [](ServiceUnitsScene&) {}, 240001,
     "5557492: Sorry, we couldn't get your Buster to you in time. Your $2 has been refunded."},
    {"could_not_find_him",
     [](ServiceUnitsScene& s) {
       s.ArriveAt(0);
       s.Frame();  // arrives
       s.Frame();  // gets off
       // CJ gets into a car only once the courier is on foot, so the hand-over cannot take place.
       // Had he been seated earlier, the courier would have stayed at stage 0, as
       // TheCourierWaitsForCjToLeaveHisCar shows.
       s.game.World().SeatPlayer(s.game.World().SpawnVehicle(411, 0, 0, 0));
     },
     240001, "5557492: Sorry, we couldn't get your Buster to you - we couldn't find you. Your $2 has been refunded."},
};

class Refunds : public ::testing::TestWithParam<RefundCase> {};

// Fresh game processes stay for the bodies below that still leave state no reset covers
// (OSTRELLE_TRY_IN_PROCESS=1 shows which fail in the test process).
TEST_P(Refunds, GiveTheMoneyBackWithOneText) {
  const RefundCase c = GetParam();
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([c] {
    ServiceUnitsScene s;
    // $2 is the exact price, so the order leaves CJ with 0. Ending at 2 proves one refund; a
    // second one would make it 4.
    s.world.SetMoney(2);
    ASSERT_EQ(DeliveryOrder::Place(0, 0), DeliveryOrder::kOrdered);
    c.cause(s);
    s.Frame(c.ms);
    // Another 150 seconds in five steps give the unit time to leave the list, and give a repeated
    // text or refund the chance to show.
    for (int i = 0; i < 5; ++i) s.Frame(30000);
    EXPECT_EQ(ServiceUnitsTexts::Got(), (std::vector<std::string>{c.text}));
    EXPECT_EQ(s.world.Money(), 2);
    EXPECT_TRUE(ServiceDispatcher::Units().empty());
  });
}

INSTANTIATE_TEST_SUITE_P(Table, Refunds, ::testing::ValuesIn(kRefunds), testsupport::RowName<RefundCase>);

TEST(Orders, APizzaIsPaidAndSentWithoutSirenOrColour) {
  OSTRELLE_IN_RESET_PROCESS([] {
    ServiceUnitsScene s;
    s.world.SetMoney(20);
    const uint64_t frame = s.game.FrameCount();
    ASSERT_EQ(DeliveryOrder::Place(0, 2), DeliveryOrder::kOrdered);
    std::vector<std::string> texts = s.game.Script().TextsIn(frame);
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts.front(), "010B(0, L0)");
    texts.erase(texts.begin(), texts.begin() + 2);  // the money, then the road search
    // Compared with the police car's list, there is one crew member and no 0397 or 0165 entry. The
    // $10 is taken by the very last call, after the courier has been sent, so an order that fails
    // on the way there has not been paid.
    EXPECT_EQ(texts, (std::vector<std::string>{"00C2(2695, -1687, 13, 5)", "0247(448)", "0247(155)", "038B()",
                                               "0248(448)", "0248(155)", "00A5(448, 2695, -1687, 13.5, L0)",
                                               "0175(100, 90)", "0129(100, 4, 155, L0)", "0249(448)", "0249(155)",
                                               "00AE(100, 2)", "00AD(100, 24)", "00A7(100, 2495, -1687, 13.5)",
                                               "0186(100, L0)", "0109(0, -10)"}));
    EXPECT_EQ(s.world.Money(), 10);
    EXPECT_EQ(s.Lines().back(), "services: Full Rack ordered from Well Stacked Pizza for $10");
  });
}

TEST(Orders, TheCourierWaitsForCjToLeaveHisCar) {
  OSTRELLE_IN_RESET_PROCESS([] {
    ServiceUnitsScene s;
    s.world.SetMoney(20);
    // The car stands at CJ's usual place, so distance cannot be what holds the courier back. Only
    // his being seated differs from a normal arrival.
    s.game.World().SeatPlayer(s.game.World().SpawnVehicle(411, kServiceUnitsGrove.x, kServiceUnitsGrove.y, kServiceUnitsGrove.z));
    ASSERT_EQ(DeliveryOrder::Place(0, 0), DeliveryOrder::kOrdered);
    s.ArriveAt(0);
    s.Frame();
    EXPECT_EQ(s.Unit().stage, 0) << "CJ is in a car";
    s.game.World().SeatPlayer(0);
    s.Frame();
    EXPECT_EQ(s.Unit().stage, 1);
    ASSERT_EQ(s.world.Blips().size(), 1u);
    // An emergency unit's blip disappears on arrival, but a courier's passes from the vehicle to
    // the person, so that CJ can find him on foot.
    EXPECT_TRUE(s.world.Blips()[0].forChar) << "the courier's blip";
  });
}

TEST(Orders, ASaladRestoresHealthWithoutTheFoodStat) {
  OSTRELLE_IN_RESET_PROCESS([] {
    ServiceUnitsScene s;
    s.world.SetMoney(20);
    s.game.World().SetPlayerHealth(40);
    ASSERT_EQ(DeliveryOrder::Place(0, 3), DeliveryOrder::kOrdered);
    s.ArriveAt(0);
    s.Frame();
    s.Frame();
    // By now the courier has arrived and got off, one Frame for each. Standing 1 unit from CJ lets
    // the next Frame begin the hand-over, and the 2501 ms step finishes it.
    s.world.MoveChar(s.Unit().driver, kServiceUnitsGrove.x + 1.0f, kServiceUnitsGrove.y, kServiceUnitsGrove.z);
    s.Frame();
    s.Frame(2501);
    EXPECT_TRUE(s.Unit().delivered);
    EXPECT_FLOAT_EQ(s.game.PeekFloat(s.game.World().PlayerPed() + HostOffset::PedHealth), 100.0f);
    // Health still rises from 40 to 100, so the salad differs from the Full Rack in the test below
    // only in leaving the food stat alone.
    EXPECT_EQ(s.game.Script().Count(HostOpcode::AddToFoodStat), 0);
  });
}

TEST(Orders, AHandOverFeedsCjAndTheCourierLeaves) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    ServiceUnitsScene s;
    s.world.SetMoney(20);
    s.game.World().SetPlayerHealth(40);
    ASSERT_EQ(DeliveryOrder::Place(0, 2), DeliveryOrder::kOrdered);
    s.ArriveAt(0);
    s.Frame();
    s.Frame();
    ASSERT_EQ(s.Unit().stage, 2);
    s.world.MoveChar(s.Unit().driver, kServiceUnitsGrove.x + 1.0f, kServiceUnitsGrove.y, kServiceUnitsGrove.z);
    s.Frame();
    // The hand-over takes time: busy is set in the frame that starts it, and delivered becomes
    // true only after the 2501 ms step.
    EXPECT_EQ(s.Unit().busy, 1);
    s.Frame(2501);
    EXPECT_TRUE(s.Unit().delivered);
    EXPECT_EQ(s.Unit().stage, 3);
    const std::vector<std::string> texts = s.game.Script().Texts();
    // Only the last three calls are compared, because the number of calls before them does not
    // matter here. The final one also shows that the courier's blip calls come after the meal's.
    EXPECT_EQ(std::vector<std::string>(texts.end() - 3, texts.end()),
              (std::vector<std::string>{"0687(1000)", "05CB(1000, 100, 20000)", "0164(5001)"}));
    EXPECT_FLOAT_EQ(s.game.PeekFloat(s.game.World().PlayerPed() + HostOffset::PedHealth), 100.0f);
    EXPECT_EQ(s.Lines().back(), "services: Well Stacked Pizza delivered a Full Rack");
    EXPECT_EQ(s.game.Script().Count(HostOpcode::AddToFoodStat), 1);
    // A delivery that succeeds sends no text; in these tests the sink receives refunds only.
    EXPECT_TRUE(ServiceUnitsTexts::Got().empty());
  });
}

}  // namespace
