// The executable check and the host accessors, against the simulated game.
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "host/Draw2D.h"
#include "host/ExecutableCheck.h"
#include "host/GameState.h"
#include "host/HostMemory.h"
#include "host/Log.h"
#include "sim/SimGame.h"
#include "tests/native/ProcessState.h"
#include "tests/native/TestSupport.h"

using testsupport::LogMessages;
using testsupport::TempDir;

namespace {

// Shared by the rows for a moved module, a broken anchor and a foreign program: the log line is
// the same for all three.
const char* const kProbeLine = "game: this is not San Andreas 1.0 US (probe 90909090) - standing down, nothing patched";

struct CheckCase {
  const char* name;
  sim::Build build;
  // Left null by rows that take the build as it comes; the test checks it before calling, since
  // calling an empty std::function throws.
  std::function<void(sim::SimGame&)> arrange;
  bool accepted;
  const char* logLine;
};

// Changes the last of an anchor's 12 bytes, so a comparison that stops short would miss it. Adding
// one always gives a different byte, even for 0xFF, which the cast wraps to 0x00.
void BreakAnchorByte(sim::SimGame& game, int anchor) {
  const HostAddress::CodeAnchor& a = HostAddress::CodeAnchors[anchor];
  game.Poke8(a.address + 11, static_cast<uint8_t>(a.bytes[11] + 1));
}

// The Compact and Second builds are accepted by their entry word alone. The Compatible build has
// an unknown word, so it needs the module at 0x400000 and all four anchors intact; its refusal
// rows each spoil just one of these.
const CheckCase kCheckCases[] = {
    {"compact build", sim::Build::Compact, nullptr, true, "game: San Andreas 1.0 US Compact"},
    {"second build", sim::Build::Second, nullptr, true, "game: San Andreas 1.0 US (second build)"},
    {"known word needs no anchors", sim::Build::Second,
     [](sim::SimGame& g) {
       // Either of these two changes would get the Compatible build refused. Together they show
       // that a known word settles the matter before the base or the anchors count.
       g.SetProcessModuleBase(0x01000000);
       BreakAnchorByte(g, 0);
     },
     true, "game: San Andreas 1.0 US (second build)"},
    {"unknown word, anchors in place", sim::Build::Compatible, nullptr, true,
     "game: San Andreas 1.0-compatible layout (validated anchors)"},
    {"module not at 0x400000", sim::Build::Compatible, [](sim::SimGame& g) { g.SetProcessModuleBase(0x01000000); },
     false, kProbeLine},
    {"first anchor off by one byte", sim::Build::Compatible, [](sim::SimGame& g) { BreakAnchorByte(g, 0); }, false,
     kProbeLine},
    {"second anchor off by one byte", sim::Build::Compatible, [](sim::SimGame& g) { BreakAnchorByte(g, 1); }, false,
     kProbeLine},
    {"third anchor off by one byte", sim::Build::Compatible, [](sim::SimGame& g) { BreakAnchorByte(g, 2); }, false,
     kProbeLine},
    {"fourth anchor off by one byte", sim::Build::Compatible, [](sim::SimGame& g) { BreakAnchorByte(g, 3); }, false,
     kProbeLine},
    {"some other program", sim::Build::Foreign, nullptr, false, kProbeLine},
    {"unreadable entry point", sim::Build::Compact, [](sim::SimGame& g) { g.UnmapEntryPoint(); }, false,
     "game: cannot read the entry point - not going to guess at what this is"},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CheckCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const CheckCase& c, std::ostream* out) { *out << c.name; }

class ExecutableCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(ExecutableCheck, DecidesAndSaysWhy) {
  const CheckCase& c = GetParam();
  // A passed check is remembered for the process, so each row needs that state reset or an earlier
  // accepted build would answer for it.
  OSTRELLE_IN_RESET_PROCESS([&] {
    TempDir dir;
    // The directory is declared before the game so that it outlives it, and the game is built on
    // it before the log opens: the log is opened by bare name and then read from this directory.
    sim::SimGame game({c.build, dir.Path(), {}});
    if (c.arrange) c.arrange(game);
    Log::Open("ostrelle-phone.log", "Ostrelle phone");

    EXPECT_EQ(Host::CheckExecutable(), c.accepted);
    EXPECT_EQ(Host::IsChecked(), c.accepted);
    // Comparing the whole list also rules out a second line, such as a refusal followed by an
    // acceptance.
    EXPECT_EQ(LogMessages(dir / "ostrelle-phone.log"), std::vector<std::string>{c.logLine});
    // This matters most for the unmapped entry point, where the check has to notice a failed read
    // and not crash on it.
    EXPECT_TRUE(game.Faults().empty());
  });
}

INSTANTIATE_TEST_SUITE_P(Cases, ExecutableCheck, ::testing::ValuesIn(kCheckCases), testsupport::RowName<CheckCase>);

// A refusal is worked out and logged anew on each call, while a success is kept and answered from
// memory.
TEST(ExecutableCheckMemory, OnlySuccessIsRemembered) {
  OSTRELLE_IN_RESET_PROCESS([] {
    TempDir dir;
    {
      // The inner scope ends this game before the next one is built, but the process state is not
      // reset, so the second game meets whatever the refusals left behind.
      sim::SimGame game({sim::Build::Foreign, dir.Path(), {}});
      Log::Open("ostrelle-phone.log", "Ostrelle phone");
      EXPECT_FALSE(Host::CheckExecutable());
      EXPECT_FALSE(Host::CheckExecutable());
    }
    EXPECT_EQ(LogMessages(dir / "ostrelle-phone.log"), (std::vector<std::string>{kProbeLine, kProbeLine}));

    sim::SimGame game({sim::Build::Compact, dir.Path(), {}});
    EXPECT_TRUE(Host::CheckExecutable());
    const uint64_t readsAfterFirst = game.SeamStats().reads;
    EXPECT_TRUE(Host::CheckExecutable());
    // An unchanged read count shows that the second answer came from memory and not from checking
    // the game again.
    EXPECT_EQ(game.SeamStats().reads, readsAfterFirst);
    // Two refusals and one acceptance make three lines; the repeated acceptance adds none.
    EXPECT_EQ(LogMessages(dir / "ostrelle-phone.log").size(), 3u);
  });
}

TEST(GuardedAccessors, ReadNothingBeforeTheCheck) {
  OSTRELLE_IN_RESET_PROCESS([] {
    sim::SimGame game;
    // The menu is on and the player sits in a vehicle, so an accessor that skipped its guard would
    // return something other than the values expected below.
    game.World().SetMenuActive(true);
    game.World().SeatPlayer(game.World().SpawnVehicle(596, 1, 2, 3));

    Host::DrawFonts();
    EXPECT_FALSE(Host::IsMenuActive());
    EXPECT_EQ(Host::CurrentInterior(), -1);
    float x = 7, y = 8;
    EXPECT_FALSE(Host::PlayerXY(x, y));
    PlayerVehicleInfo info{};
    EXPECT_FALSE(Host::PlayerVehicle(info));
    float point[2] = {};
    uint32_t age = 0;
    int32_t value = 0;
    EXPECT_FALSE(Host::ReadStampedPoint(point, age, value));

    // Zero counts prove more than the return values do: an accessor could read the game first and
    // then discard the result, and that would show here.
    const sim::Stats stats = game.SeamStats();
    EXPECT_EQ(stats.reads, 0u);
    EXPECT_EQ(stats.writes, 0u);
    EXPECT_EQ(stats.calls, 0u);
    EXPECT_EQ(game.Draw().DrawFontsCount(), 0);
  });
}

// The accessors once the check has passed; each test is its own game process.
template <class Body>
void AfterCheck(Body body) {
  sim::SimGame game;
  // A failed ASSERT returns from this helper, so the body never runs against a game that was not
  // accepted.
  ASSERT_TRUE(Host::CheckExecutable());
  body(game);
  // GoogleTest evaluates the streamed part only when the expectation fails, so front() is not
  // called on an empty list.
  EXPECT_TRUE(game.Faults().empty()) << game.Faults().front();
}
// Variadic because the preprocessor splits a lambda's body at commas outside parentheses, as in
// "float x = 0, y = 0"; __VA_ARGS__ joins the pieces again.
#define EXPECT_IN_AFTER_CHECK(...) OSTRELLE_IN_RESET_PROCESS([&] { AfterCheck(__VA_ARGS__); })

TEST(HostAccessors, MenuAreaAndFontFlush) {
  EXPECT_IN_AFTER_CHECK([](sim::SimGame& game) {
    EXPECT_FALSE(Host::IsMenuActive());
    game.World().SetMenuActive(true);
    EXPECT_TRUE(Host::IsMenuActive());
    game.World().SetArea(3);
    EXPECT_EQ(Host::CurrentInterior(), 3);
    Host::DrawFonts();
    EXPECT_EQ(game.Draw().DrawFontsCount(), 1);
  });
}

// The steps build on each other in one game: on foot, in a car, steering a remote vehicle, then on
// foot at a position that is not a number. Each leaves the earlier state before setting its own.
TEST(HostAccessors, PlayerXYFollowsWhatThePlayerIsIn) {
  EXPECT_IN_AFTER_CHECK([](sim::SimGame& game) {
    float x = 0, y = 0;
    game.World().SetPlayerPosition(10, 20, 30);
    ASSERT_TRUE(Host::PlayerXY(x, y));
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);

    const HostAddr car = game.World().SpawnVehicle(400, -5, -6, 7);
    game.World().SeatPlayer(car);
    ASSERT_TRUE(Host::PlayerXY(x, y));
    EXPECT_EQ(x, -5);
    EXPECT_EQ(y, -6);

    // A remote-controlled toy counts for the position, not as the player's vehicle.
    game.World().SeatPlayer(0);
    game.World().SetRemoteVehicle(game.World().SpawnVehicle(441, 100, 200, 1));
    ASSERT_TRUE(Host::PlayerXY(x, y));
    EXPECT_EQ(x, 100);
    PlayerVehicleInfo info{};
    EXPECT_FALSE(Host::PlayerVehicle(info));

    game.World().SetRemoteVehicle(0);
    game.World().SetPlayerPosition(std::numeric_limits<float>::quiet_NaN(), 1, 1);
    // A value no earlier step produced, so finding it unchanged shows that a refused position does
    // not write to the caller's variable.
    x = 42;
    EXPECT_FALSE(Host::PlayerXY(x, y));
    EXPECT_EQ(x, 42);
  });
}

TEST(HostAccessors, PlayerVehicleOnFootLeavesTheRecordAlone) {
  EXPECT_IN_AFTER_CHECK([](sim::SimGame&) {
    PlayerVehicleInfo info{};
    // Set beforehand so that a call which clears or half fills the record before returning false
    // is caught.
    info.model = 1234;
    info.speed = 9;
    EXPECT_FALSE(Host::PlayerVehicle(info));
    EXPECT_EQ(info.model, 1234);
    EXPECT_EQ(info.speed, 9);
  });
}

TEST(HostAccessors, PlayerVehicleReportsEveryField) {
  EXPECT_IN_AFTER_CHECK([](sim::SimGame& game) {
    // Model 40000 does not fit a signed 16-bit value: it must come back zero-extended.
    const HostAddr car = game.World().SpawnVehicle(40000, 1.5f, 2.5f, 3.5f);
    // The length of (0.3, 0.4, 0) is 0.5, and the expected 25 is 50 times that. The comparison
    // allows a small error because 0.3 and 0.4 have no exact float form.
    game.World().SetVehicleSpeed(car, 0.3f, 0.4f, 0.0f);
    game.Poke32(car + HostOffset::VehicleWord430, 0xDEADBEEF);
    game.Poke32(car + HostOffset::VehicleHealth, 0x7FA00001);  // a signalling NaN, kept bit for bit
    game.Poke8(car + HostOffset::VehicleFlags, 0x10);
    // With bit 1 the only one clear, flag42D comes back false only if that bit alone decides it;
    // testing the byte for non-zero would give true.
    game.Poke8(car + HostOffset::VehicleFlags42D, 0xFD);  // every bit but bit 1
    game.World().SeatPlayer(car);

    PlayerVehicleInfo info{};
    ASSERT_TRUE(Host::PlayerVehicle(info));
    EXPECT_EQ(info.vehicle, car);
    EXPECT_EQ(info.word430, 0xDEADBEEFu);
    EXPECT_EQ(info.model, 40000);
    EXPECT_NEAR(info.speed, 25.0f, 1e-4f);
    // Compared as bits because a NaN is unequal even to itself, and because a float comparison
    // could not tell a signalling NaN from a quieted one.
    EXPECT_EQ(std::bit_cast<uint32_t>(info.health), 0x7FA00001u);
    EXPECT_TRUE(info.engineOn);
    EXPECT_FALSE(info.flag42D);
    EXPECT_TRUE(info.playerDrives);
    EXPECT_EQ(info.x, 1.5f);
    EXPECT_EQ(info.y, 2.5f);
    EXPECT_EQ(info.z, 3.5f);

    game.World().SeatPlayer(car, /*driver=*/false);
    // A speed that is not finite is reported as 0 and the rest of the record still counts, whereas
    // a position that is not finite, tried below, fails the whole call.
    game.World().SetVehicleSpeed(car, std::numeric_limits<float>::infinity(), 0, 0);
    ASSERT_TRUE(Host::PlayerVehicle(info));
    EXPECT_FALSE(info.playerDrives);
    EXPECT_EQ(info.speed, 0.0f);

    game.World().SetEntityPosition(car, 1, std::numeric_limits<float>::infinity(), 1);
    EXPECT_FALSE(Host::PlayerVehicle(info));
  });
}
#undef EXPECT_IN_AFTER_CHECK  // not into the files batched after this one

TEST(HostAccessors, ScreenAndHudScale) {
  sim::SimGame game;
  game.Draw().SetScreenSize(1280, 896);
  EXPECT_EQ(Host::ScreenSize().width, 1280.0f);
  EXPECT_EQ(Host::HudScale(), 2.0f);
  game.Draw().SetScreenSize(1280, 0);
  // With a height of zero the scale falls back to 1, so sizes multiplied by it do not vanish.
  EXPECT_EQ(Host::HudScale(), 1.0f);
}

// The trainer's colour 0x80FF4020 is alpha 80, red FF, green 40, blue 20. Stored as the bytes FF
// 40 20 80 and read as a little-endian word, that becomes 0x802040FF.
TEST(HostAccessors, FillRectHandsTheGameItsColourRecord) {
  sim::SimGame game;
  // The record's bytes in memory are red, green, blue, alpha.
  EXPECT_EQ(Host::GameColour(0x80FF4020), 0x802040FFu);
  Host::FillRect(1, 2, 3, 4, 0x80FF4020);
  const sim::DisplayList list = game.Draw().List();
  ASSERT_EQ(list.items.size(), 1u);
  const sim::DrawItem& r = list.items[0];
  EXPECT_EQ(r.op, sim::DrawOp::Rect);
  EXPECT_EQ(r.x[0], 1);
  EXPECT_EQ(r.y[0], 2);
  // The last two arguments are the opposite corner, not a size: as width and height, 3 and 4 would
  // have put this corner at 4 and 6.
  EXPECT_EQ(r.x[1], 3);
  EXPECT_EQ(r.y[1], 4);
  // The display list gives the colour back in the trainer's own order, so the swap on the way in
  // has to be matched exactly.
  EXPECT_EQ(r.colour, 0x80FF4020u);
  EXPECT_TRUE(game.Faults().empty());
}

TEST(MemoryEquals, ComparesWhatIsReadable) {
  sim::SimGame game;
  const HostAddress::CodeAnchor& anchor = HostAddress::CodeAnchors[2];
  EXPECT_TRUE(Host::MemoryEquals(anchor.address, anchor.bytes, 12));
  uint8_t other[12];
  std::memcpy(other, anchor.bytes, 12);
  // One flipped bit in the middle of the 12 bytes, where checking only the ends would miss it.
  other[5] ^= 1;
  EXPECT_FALSE(Host::MemoryEquals(anchor.address, other, 12));
  // Unmapped memory is a failed read, not a crash.
  EXPECT_FALSE(Host::MemoryEquals(0x70000000, anchor.bytes, 4));
  // A read running off the end of mapped memory fails as a whole.
  EXPECT_FALSE(Host::MemoryEquals(sim::Layout::HeapEnd - 2, anchor.bytes, 4));

  // A length of 33 is refused before memory is touched. The zeros would probably differ from the
  // anchor anyway, so it is the unchanged read count that proves the refusal.
  const uint64_t reads = game.SeamStats().reads;
  uint8_t many[33] = {};
  EXPECT_FALSE(Host::MemoryEquals(anchor.address, many, 33));
  EXPECT_EQ(game.SeamStats().reads, reads);
  EXPECT_TRUE(game.Faults().empty());
}

// Windows' modifier bits of a page protection, which the game's own pages never carry.
constexpr uint32_t kPageNoCache = 0x200;
// Combined below with both executable and plain protections, to show that a modifier changes the
// answer in neither direction.
constexpr uint32_t kPageWriteCombine = 0x400;

struct HostCheckChainCase {
  const char* name;
  uint32_t protect;  // 0: leave the page as the game has it
  HostAddr address;
  bool safe;
};

// The rows with protection 0 ask about places the game already has, or about free memory; the
// others commit one page of their own at 0x30000000 with the protection named.
TEST(IsSafeChainTarget, AcceptsOnlyCommittedExecutableNonGuardPages) {
  const HostAddr page = 0x30000000;
  const HostCheckChainCase cases[] = {
      {"null", 0, 0, false},
      {"the game's code", 0, HostAddress::GameProcess, true},
      {"the game's data", 0, HostAddress::CurrentArea, false},
      {"the game's heap", 0, sim::Layout::HeapBegin, false},
      {"free memory", 0, 0x70000000, false},
      {"execute only", HostMem::PageExecute, page, true},
      {"execute-read-write", HostMem::PageExecuteReadWrite, page, true},
      {"execute-write-copy", HostMem::PageExecuteWriteCopy, page, true},
      {"read-only", HostMem::PageReadOnly, page, false},
      {"no access", HostMem::PageNoAccess, page, false},
      {"guarded code", HostMem::PageExecuteRead | HostMem::PageGuard, page, false},
      // The modifier bits above the low byte say nothing about execution.
      {"read-write, no-cache", HostMem::PageReadWrite | kPageNoCache, page, false},
      {"read-write, write-combine", HostMem::PageReadWrite | kPageWriteCombine, page, false},
      {"execute-read, no-cache", HostMem::PageExecuteRead | kPageNoCache, page, true},
  };
  for (const HostCheckChainCase& c : cases) {
    // Rows commit the same page with different protections, so each gets its own game.
    sim::SimGame game;
    if (c.protect) game.Memory().Commit(page, 0x1000, c.protect);
    EXPECT_EQ(Host::IsSafeChainTarget(c.address), c.safe) << c.name;
  }
  sim::SimGame game;
  // Reserving only sets the address range aside; with no memory behind it, a jump there would
  // fault.
  game.Memory().Reserve(page, 0x1000);
  EXPECT_FALSE(Host::IsSafeChainTarget(page)) << "reserved, not committed";
}

}  // namespace
