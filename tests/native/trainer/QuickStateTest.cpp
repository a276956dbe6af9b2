// The quick state's file: a saved location read back to the same floats, every way a file
// can be malformed (nothing of it taken), a location out of range (the rest taken), and
// the file written through a temporary one with its failure said once.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "tests/native/trainer/TrainerFixture.h"
#include "trainer/actions/QuickState.h"
#include "trainer/actions/QuickTools.h"

using testsupport::ReadFile;
using testsupport::StartedTrainer;
using testsupport::WriteFile;

namespace {

// A state with each part filled: a valid location, a ride and two weapons. The round trip needs
// that to cover every field, and the malformed cases need it so that a partly applied parse would
// show. 999999 rounds is the highest amount the parser takes.
QuickState Saved() {
  QuickState state;
  state.location = {true, {2488.562f, -1666.8645f, 13.34375f}, 0};
  state.rideModel = 411;
  state.loadoutSaved = true;
  state.loadout = {{22, 120}, {31, 999999}};
  return state;
}

TEST(QuickState, ALocationComesBackAsTheSameFloats) {
  const QuickState state = Saved();
  const std::string text = QuickState::Format(state);
  // The first line holds the valid flag, x, y, z and the interior. The second holds the ride
  // model, the loadout flag and the weapon count, and then comes one type and rounds pair a line.
  // Coordinates carry up to nine significant digits, which is enough to restore any 32-bit float
  // exactly: 2488.562f is written as 2488.56201. That is why the checks below compare with
  // EXPECT_EQ and not with a tolerance.
  EXPECT_EQ(text, "1 2488.56201 -1666.8645 13.34375 0\r\n411 1 2\r\n22 120\r\n31 999999\r\n");
  QuickState read;
  ASSERT_TRUE(QuickState::Parse(text, read));
  EXPECT_TRUE(read.location.valid);
  EXPECT_EQ(read.location.position.x, 2488.562f);
  EXPECT_EQ(read.location.position.y, -1666.8645f);
  EXPECT_EQ(read.location.position.z, 13.34375f);
  EXPECT_EQ(read.rideModel, 411);
  EXPECT_EQ(read.loadout, state.loadout);
}

TEST(QuickState, NothingSavedIsWrittenAsSuch) {
  // Ride -1 means no model is saved. The second state tries the float format at its ends: 1e-5f
  // takes an exponent, and 123456789.0f prints as 123456792, the nearest value a float can hold.
  EXPECT_EQ(QuickState::Format(QuickState{}), "0 0 0 0 0\r\n-1 0 0\r\n");
  EXPECT_EQ(QuickState::Format([] {
              QuickState state;
              state.location = {true, {1e-5f, 123456789.0f, -0.5f}, 255};
              return state;
            }()),
            "1 9.99999975e-06 123456792 -0.5 255\r\n-1 0 0\r\n");
}

struct MalformedRow {
  const char* name;
  const char* text;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name on a failure in
// place of its raw bytes.
void PrintTo(const MalformedRow& row, std::ostream* out) { *out << row.name; }

// Several rows sit one step past a limit that kTakenRows accepts: fourteen weapons against
// thirteen, type 47 against 46, 1000000 rounds against 999999. 4294967296 is 2 to the 32nd, so it
// would wrap to 0 if it were cut to 32 bits.
const MalformedRow kMalformedRows[] = {
    {"an empty file", ""},
    {"only the first line", "1 10 20 30 0\r\n"},
    {"fourteen weapons", "1 10 20 30 0\n400 1 14\n1 1\n1 1\n1 1\n1 1\n1 1\n1 1\n1 1\n1 1\n1 1\n1 1\n1 1\n1 1\n1 1\n1 1\n"},
    {"fewer weapons than said", "1 10 20 30 0\n400 1 2\n22 120\n"},
    {"minus one weapons", "1 10 20 30 0\n400 1 -1\n"},
    {"weapon type 0", "1 10 20 30 0\n400 1 1\n0 10\n"},
    {"weapon type 47", "1 10 20 30 0\n400 1 1\n47 10\n"},
    {"a million rounds", "1 10 20 30 0\n400 1 1\n22 1000000\n"},
    {"negative rounds", "1 10 20 30 0\n400 1 1\n22 -1\n"},
    {"a valid flag of 2", "2 10 20 30 0\n400 1 0\n"},
    {"a loadout flag of 2", "1 10 20 30 0\n400 2 0\n"},
    {"a word for a number", "1 10 twenty 30 0\n400 1 0\n"},
    {"a decimal comma", "1 10,5 20 30 0\n400 1 0\n"},
    {"a negative interior", "1 10 20 30 -1\n400 1 0\n"},
    {"a ride past 32 bits", "1 10 20 30 0\n4294967296 1 0\n"},
    {"not a number", "1 nan 20 30 0\n400 1 0\n"},
    {"an infinity", "1 10 inf 30 0\n400 1 0\n"},
};

class Malformed : public ::testing::TestWithParam<MalformedRow> {};

TEST_P(Malformed, LeavesTheQuickStateAsItWas) {
  // Starting from a filled state matters: a parse that wrote fields before it met the error would
  // change the formatted text compared below.
  QuickState state = Saved();
  EXPECT_FALSE(QuickState::Parse(GetParam().text, state));
  EXPECT_EQ(QuickState::Format(state), QuickState::Format(Saved()));
}

INSTANTIATE_TEST_SUITE_P(Cases, Malformed, ::testing::ValuesIn(kMalformedRows), ::testsupport::RowName<MalformedRow>);

// Only the location's validity and the number of weapons differ between rows. Each text has ride
// 400 and loadout flag 1, which the test checks as constants.
struct TakenRow {
  const char* name;
  const char* text;
  bool location;
  size_t loadout;
};

void PrintTo(const TakenRow& row, std::ostream* out) { *out << row.name; }

// An interior of 300 or a coordinate of 200000 drops the location alone, and the weapons after it
// are still read. As a float 199999.98 is 199999.984375, still under the limit. Text after the
// announced number of weapons is ignored.
const TakenRow kTakenRows[] = {
    {"thirteen weapons",
     "1 10 20 30 0\n400 1 13\n1 1\n1 1\n1 1\n1 1\n1 1\n1 1\n1 1\n1 1\n1 1\n1 1\n1 1\n1 1\n46 999999\n", true, 13},
    {"one line, any spacing", "  1 10 20 30 7 400 1 1 22 120", true, 1},
    {"signs written out", "+1 +10 -20 30e0 +0\n+400 1 0\n", true, 0},
    {"interior 300", "1 10 20 30 300\n400 1 1\n22 120\n", false, 1},
    {"a position of 200000", "1 200000 20 30 0\n400 1 0\n", false, 0},
    {"a position just within", "1 199999.98 20 30 0\n400 1 0\n", true, 0},
    {"words after the last weapon", "1 10 20 30 0\n400 1 0\nwhatever comes\n", true, 0},
};

class Taken : public ::testing::TestWithParam<TakenRow> {};

TEST_P(Taken, ReadsTheRideAndLoadoutAndTheLocationWhenInRange) {
  QuickState state;
  ASSERT_TRUE(QuickState::Parse(GetParam().text, state));
  EXPECT_EQ(state.location.valid, GetParam().location);
  EXPECT_EQ(state.rideModel, 400);
  EXPECT_TRUE(state.loadoutSaved);
  EXPECT_EQ(state.loadout.size(), GetParam().loadout);
}

INSTANTIATE_TEST_SUITE_P(Cases, Taken, ::testing::ValuesIn(kTakenRows), ::testsupport::RowName<TakenRow>);

// Fresh game processes stay where the trainer's singletons, built once a run, and the hooks it
// patches into the game's code last as long as the process.
TEST(QuickState, TheFileIsReadWhenTheTableIsBuilt) {
  EXPECT_IN_FRESH_PROCESS([] {
    // The player is absent at the start, so the file lies there unread until the frame run further
    // down with the player present.
    StartedTrainer t([](sim::SimGame& game) {
      WriteFile(game.Process().GameDir() + "ostrelle-quick-state.cfg", "1 10 20 30 3\r\n560 0 0\r\n");
      game.World().SetPlayerPresent(false);
    });
    EXPECT_EQ(QuickState::Get().rideModel, -1) << "nothing before the table";
    t.game.World().SetPlayerPresent(true);
    t.game.RunFrame();
    EXPECT_EQ(QuickState::Get().rideModel, 560);
    EXPECT_EQ(QuickState::Get().location.interior, 3u);
  });
}

// The message stays: what was saved holds for the session. The line gives the failing call's
// error, or says that no call failed.
TEST(QuickState, AFailedSaveIsSaidOnceAndTheToolStillSaysSaved) {
  // Each case pairs a way to make the save fail with the ending its log line must have. Both take
  // the path as an argument because it is known only once the trainer runs in the fresh process.
  const struct {
    const char* name;
    void (*fail)(sim::SimGame& game, const std::string& path);
    std::string (*reason)(const std::string& path);
  } cases[] = {
      {"the disk fills up",
       [](sim::SimGame& game, const std::string& path) { game.Process().FillDiskWhileWriting(path + ".new", 10); },
       [](const std::string&) { return " (" + std::to_string(ENOSPC) + ")"; }},
      {"every temporary name is taken by a folder",
       [](sim::SimGame&, const std::string& path) {
         // Folders occupy .new and .new-2 to .new-9, nine names in all, so no temporary file can
         // be opened under any of them.
         std::filesystem::create_directory(path + ".new");
         for (int n = 2; n <= 9; ++n) std::filesystem::create_directory(path + ".new-" + std::to_string(n));
       },
       [](const std::string& path) {
         return ": the temporary names " + path + ".new to " + path + ".new-9 are all taken";
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_IN_FRESH_PROCESS([&] {
      StartedTrainer t;
      const std::string path = t.dir / "ostrelle-quick-state.cfg";
      WriteFile(path, "0 0 0 0 0\r\n-1 0 0\r\n");
      c.fail(t.game, path);
      t.game.World().SetPlayerPosition(1, 2, 3);
      QuickTools::Run("Save Location");
      // The old contents must survive a failed save. The position set above would have changed the
      // first line had the save gone through.
      EXPECT_EQ(ReadFile(path), "0 0 0 0 0\r\n-1 0 0\r\n");
      // This asks for a regular file and not for mere existence, because in the second case a
      // folder of that name is still there.
      EXPECT_FALSE(std::filesystem::is_regular_file(path + ".new"));
      EXPECT_EQ(t.NewLines(), std::vector<std::string>{"Quick state could not be saved to " + path + c.reason(path)});
      EXPECT_EQ(t.Messages().back(), "Location saved");
      EXPECT_TRUE(QuickState::Get().location.valid);
    });
  }
}

}  // namespace
