// The city services' request queue: four requests wait, first in first out, a fifth is
// dropped and says so; and whether the caller can be traced.
#include <gtest/gtest.h>

#include <vector>

#include "phone/apps/ServiceDispatcher.h"
#include "tests/native/GameFixtures.h"
#include "tests/native/ProcessState.h"

using testsupport::CheckedGame;

namespace {

// The queue holds the kind numbers as given: 7 is logged as medical, yet PendingKind(3) still
// returns 7. An index past the last waiting request gives -1.
TEST(ServiceRequests, FourWaitInOrderAndAFifthIsDropped) {
  OSTRELLE_IN_RESET_PROCESS([] {
    CheckedGame g;
    for (int32_t kind : {2, 0, 1, 7}) EXPECT_TRUE(ServiceDispatcher::Request(kind));
    // The fifth request returns false and still logs a line, naming the kind that was turned away,
    // so the caller of Request learns of the loss in two ways.
    EXPECT_FALSE(ServiceDispatcher::Request(1));
    EXPECT_EQ(g.Lines(), (std::vector<std::string>{"services: medical requested", "services: police requested",
                                                   "services: fire requested", "services: medical requested",
                                                   "services: fire dropped - four requests pending"}));
    ASSERT_EQ(ServiceDispatcher::PendingCount(), 4u);
    EXPECT_EQ(ServiceDispatcher::PendingKind(3), 7);
    EXPECT_EQ(ServiceDispatcher::PendingKind(4), -1);
    std::vector<int32_t> taken;
    int32_t kind = -1;
    while (ServiceDispatcher::TakeRequest(kind)) {
      taken.push_back(kind);
      // Refilling in the middle of the drain checks that taking a request frees its place. After 2
      // and 0 are out, the new 0 joins behind 1 and 7, which gives 2, 0, 1, 7, 0.
      if (taken.size() == 2) {
        EXPECT_TRUE(ServiceDispatcher::Request(0)) << "room again";
      }
    }
    EXPECT_EQ(taken, (std::vector<int32_t>{2, 0, 1, 7, 0}));
    EXPECT_EQ(ServiceDispatcher::PendingCount(), 0u);
  });
}

struct TraceCase {
  const char* name;
  bool present;
  uint8_t interior;
  bool traced;
};

const TraceCase kTraces[] = {
    {"outdoors", true, 0, true},
    {"in an interior", true, 3, false},
    {"no player", false, 0, false},
};

class TraceCaller : public ::testing::TestWithParam<TraceCase> {};

TEST_P(TraceCaller, NeedsAPlayerOutdoors) {
  const TraceCase c = GetParam();
  OSTRELLE_IN_RESET_PROCESS([c] {
    CheckedGame g;
    g.game.World().SetPlayerPosition(2495.0f, -1687.0f, 13.5f);
    g.game.World().SetArea(c.interior);
    // The position is set in every row, so only the area and the player's presence decide the
    // result. Area 0 counts as outdoors.
    g.game.World().SetPlayerPresent(c.present);
    EXPECT_EQ(ServiceDispatcher::CanTraceCaller(), c.traced);
  });
}

INSTANTIATE_TEST_SUITE_P(Table, TraceCaller, ::testing::ValuesIn(kTraces), testsupport::RowName<TraceCase>);

}  // namespace
