// The simulated game itself: it must catch what the real game would not survive, and run
// its frames through whatever the call sites point at.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "host/HostMemory.h"
#include "host/Platform.h"
#include "host/ScriptCommand.h"
#include "sim/SimGame.h"
#include "sim/SimProcess.h"
#include "tests/native/TestSupport.h"

namespace {

std::vector<std::string>* g_simGameCalls = nullptr;
void OurHook() { g_simGameCalls->push_back("ours"); }

TEST(SimGame, AFrameRunsTheThreeCallSitesInTheGamesOrder) {
  sim::SimGame game;
  std::vector<std::string> order;
  for (const auto& entry : {std::pair{HostAddress::CallSiteUpdateMouse, "mouse"},
                            std::pair{HostAddress::CallSiteGameProcess, "process"},
                            std::pair{HostAddress::CallSiteDrawFonts, "fonts"}}) {
    const HostAddr site = entry.first;
    const char* name = entry.second;
    const HostAddr original = game.CallTarget(site);
    const sim::CallConv conv =
        site == HostAddress::CallSiteUpdateMouse ? sim::CallConv::Thiscall : sim::CallConv::Cdecl;
    const HostAddr sibling = 0x30001000 + (site & 0xFF0);
    game.Memory().Commit(sibling, 0x10, HostMem::PageExecuteRead);
    game.DefineFunction(sibling, conv, [&game, &order, name, original, conv](const sim::CallArgs& a) {
      order.push_back(name);
      return game.Invoke(original, conv, a.self);
    });
    game.WriteCall(site, sibling);
  }
  game.RunFrames(2);
  EXPECT_EQ(order, (std::vector<std::string>{"mouse", "process", "fonts", "mouse", "process", "fonts"}));
  EXPECT_EQ(game.GameProcessCount(), 2);
  EXPECT_EQ(game.Draw().DrawFontsCount(), 2);
  EXPECT_EQ(game.UpdateMouseCount(), 2);
  EXPECT_TRUE(game.Faults().empty());
}

TEST(SimGame, OurFunctionsHaveStableAddressesTheGameCanCall) {
  sim::SimGame game;
  std::vector<std::string> calls;
  g_simGameCalls = &calls;
  const HostAddr hook = HostMem::CodeAddress(OurHook);
  EXPECT_EQ(HostMem::CodeAddress(OurHook), hook);
  game.WriteCall(HostAddress::CallSiteGameProcess, hook);
  game.RunFrame();
  EXPECT_EQ(calls, std::vector<std::string>{"ours"});
  EXPECT_EQ(game.GameProcessCount(), 0);
  g_simGameCalls = nullptr;
}

TEST(SimGame, RecordsWhatWouldCrashTheGame) {
  struct Case {
    const char* name;
    std::function<void(sim::SimGame&)> act;
  };
  const Case cases[] = {
      {"a read of unmapped memory", [](sim::SimGame&) { HostMem::Read32(0x70000000); }},
      {"a write into code that was not opened",
       [](sim::SimGame&) { HostMem::Write8(HostAddress::CallSiteGameProcess, 0x90); }},
      {"a call where no function is", [](sim::SimGame&) { HostCall::Cdecl<void>(0x00401234); }},
      {"a call into data",
       [](sim::SimGame& g) {
         g.DefineFunction(HostAddress::CurrentArea, sim::CallConv::Cdecl, [](const sim::CallArgs&) {
           return sim::CallResult{};
         });
         HostCall::Cdecl<void>(HostAddress::CurrentArea);
       }},
      {"a call with the wrong convention", [](sim::SimGame&) { HostCall::Stdcall<void>(HostAddress::FontDrawFonts); }},
      {"a frame reaching a call site that is no longer a call",
       [](sim::SimGame& g) {
         g.Poke8(HostAddress::CallSiteDrawFonts, 0xE9);
         g.RunFrame();
       }},
  };
  for (const Case& c : cases) {
    sim::SimGame game;
    c.act(game);
    EXPECT_EQ(game.Faults().size(), 1u) << c.name;
  }
}

TEST(SimGame, CodeBecomesWritableOnlyThroughProtect) {
  sim::SimGame game;
  uint32_t old = 0;
  ASSERT_TRUE(HostMem::Protect(HostAddress::CallSiteGameProcess + 1, 4, HostMem::PageExecuteReadWrite, old));
  EXPECT_EQ(old, HostMem::PageExecuteRead);
  HostMem::AtomicWrite32(HostAddress::CallSiteGameProcess + 1, 0x12345678);
  EXPECT_EQ(HostMem::Read32(HostAddress::CallSiteGameProcess + 1), 0x12345678u);
  ASSERT_TRUE(HostMem::Protect(HostAddress::CallSiteGameProcess + 1, 4, old, old));
  EXPECT_TRUE(game.Faults().empty());
  HostMem::Write8(HostAddress::CallSiteGameProcess, 0x90);
  EXPECT_EQ(game.Faults().size(), 1u);
}

TEST(SimGame, HostBlocksAreZeroedAndReusable) {
  sim::SimGame game;
  HostAddr first = 0;
  {
    HostMem::HostBlock<16> block;
    first = block.Addr();
    EXPECT_EQ(HostMem::Read32(first), 0u);
    HostMem::Write32(first, 0xFFFFFFFF);
  }
  HostMem::HostBlock<16> again;
  EXPECT_EQ(again.Addr(), first);
  EXPECT_EQ(HostMem::Read32(again.Addr()), 0u);
  HostMem::HostText text("hello");
  EXPECT_EQ(game.PeekString(text.Addr()), "hello");
  EXPECT_EQ(HostMem::HostText(nullptr).Addr(), 0u);
}

TEST(SimGame, QueryDescribesRunsOfPages) {
  sim::SimGame game;
  HostMem::Region region{};
  ASSERT_TRUE(HostMem::Query(HostAddress::GameProcess, region));
  EXPECT_EQ(region.state, HostMem::MemCommit);
  EXPECT_EQ(region.protect, HostMem::PageExecuteRead);
  EXPECT_EQ(region.base, HostAddress::GameProcess & ~0xFFFu);
  EXPECT_EQ(region.base + region.size, sim::Layout::CodeEnd);
  ASSERT_TRUE(HostMem::Query(0x70000000, region));
  EXPECT_EQ(region.state, HostMem::MemFree);
  EXPECT_EQ(region.protect, 0u);
}

// The plug-in's threads against the simulated clock. Each thread notes what it saw in
// game time; a real pause stands for a thread the system happens to run late.
std::mutex g_notesMutex;
std::vector<std::string> g_threadNotes;
void Note(const std::string& note) {
  std::lock_guard<std::mutex> lock(g_notesMutex);
  g_threadNotes.push_back(note + " at " + std::to_string(Platform::TickCount64()));
}

uint32_t SleepsThenNotes() {
  Platform::SleepMs(10);
  Note("sleeper");
  return 0;
}

uint32_t WorksSlowlyThenNotes() {
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  Note("worker");
  Platform::SleepMs(20);
  Note("worker again");
  return 0;
}

uint32_t StartsBoth() {
  Platform::RunThread(SleepsThenNotes);
  Platform::RunThread(WorksSlowlyThenNotes);
  return 0;
}

// The game's files (the plug-in's resources, its dictionaries) are read whole, byte for byte,
// whether or not the file system tells their size: a pipe's is none, and it is read to its
// end all the same.
TEST(SimProcess, ReadsAFileWholeWhateverItsSizeSays) {
  const testsupport::TempDir dir;
  std::string text;
  for (int i = 0; i < 300000; ++i) text += static_cast<char>('a' + i * 7 % 26);
  testsupport::WriteFile(dir / "plain.bin", text);
  testsupport::WriteFile(dir / "empty.bin", "");
  const std::string pipe = dir / "pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // A reader that stops early closes the pipe on the writer: with the signal that brings held
  // off in the writer's thread alone, its write fails instead of ending the test process.
  std::thread writer([&] {
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
    const int fd = open(pipe.c_str(), O_WRONLY);
    for (size_t at = 0; fd >= 0 && at < text.size();) {
      const ssize_t wrote = write(fd, text.data() + at, text.size() - at);
      if (wrote <= 0) break;
      at += static_cast<size_t>(wrote);
    }
    if (fd >= 0) close(fd);
  });
  std::vector<uint8_t> fromPipe;
  const bool readPipe = sim::SimProcess::ReadWholeFile(pipe, fromPipe);
  writer.join();
  EXPECT_TRUE(readPipe);
  EXPECT_TRUE(std::string(fromPipe.begin(), fromPipe.end()) == text) << fromPipe.size() << " bytes from the pipe";
  std::vector<uint8_t> bytes{1, 2, 3};
  ASSERT_TRUE(sim::SimProcess::ReadWholeFile(dir / "plain.bin", bytes));
  EXPECT_TRUE(std::string(bytes.begin(), bytes.end()) == text) << bytes.size() << " bytes from the file";
  ASSERT_TRUE(sim::SimProcess::ReadWholeFile(dir / "empty.bin", bytes));
  EXPECT_TRUE(bytes.empty());
  bytes = {1, 2, 3};
  EXPECT_FALSE(sim::SimProcess::ReadWholeFile(dir / "missing.bin", bytes));
  EXPECT_TRUE(bytes.empty()) << "a file that cannot be read leaves nothing of an earlier one";
}

TEST(SimClock, MovesOnlyWhenEveryThreadOfThePluginSleepsOrHasEnded) {
  sim::SimGame game;
  g_threadNotes.clear();
  const uint64_t start = game.Clock().Ticks();
  const auto at = [start](const char* what, uint64_t ms) { return std::string(what) + " at " + std::to_string(start + ms); };
  // One thread of the plug-in starts the other two, as start-up starts the maps thread:
  // while it works the clock stands, so neither can run ahead before both exist.
  game.Clock().RunThread(StartsBoth);
  game.Clock().JoinThreads();
  // The sleeper's 10 ms are game time: they pass only once the worker sleeps too, however
  // long the worker takes in real time.
  EXPECT_EQ(g_threadNotes, (std::vector<std::string>{at("worker", 0), at("sleeper", 10), at("worker again", 20)}));
}

TEST(SimClock, AFrameWaitsForThePluginsThreadsBeforeAndAfterTheClockMoves) {
  sim::SimGame game;
  game.Clock().SetSleepPolicy(sim::SleepPolicy::WaitForFrames);
  g_threadNotes.clear();
  const uint64_t start = game.Clock().Ticks();
  game.Clock().RunThread(WorksSlowlyThenNotes);
  game.RunFrame();
  // Before the frame's clock moved the worker had noted and gone to sleep; a frame is longer
  // than its sleep, so the frame woke it and waited for it again before running on.
  EXPECT_EQ(g_threadNotes, (std::vector<std::string>{"worker at " + std::to_string(start),
                                               "worker again at " + std::to_string(game.Clock().Ticks())}));
  EXPECT_GT(game.Clock().Ticks(), start + 20);
  game.Clock().JoinThreads();
}

uint32_t SleepsLongThenNotes() {
  Platform::SleepMs(2000);
  Note("late sleeper");
  return 0;
}

// Fresh game processes stay where the simulated clock waits on the plug-in's threads.
// The game's exit stops the plug-in's threads where they are: a thread asleep is not woken to
// finish, and the clock stands still. The halted threads are never joined, so the game is
// left to the process's end, as the runner's is.
TEST(SimClock, AHaltedRunWakesNoThreadOfThePluginAgain) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    auto* game = new sim::SimGame;
    game->Clock().SetSleepPolicy(sim::SleepPolicy::WaitForFrames);
    g_threadNotes.clear();
    game->Clock().RunThread(SleepsLongThenNotes);
    game->RunFrame();
    const uint64_t halted = game->Clock().Ticks();
    game->Clock().Halt();
    game->Clock().AdvanceClock(5000);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::lock_guard<std::mutex> lock(g_notesMutex);
    EXPECT_TRUE(g_threadNotes.empty());
    EXPECT_EQ(game->Clock().Ticks(), halted);
  });
}

// The local time a run is given moves on with the simulated clock: the log's stamps are the
// same on every run.
TEST(SimClock, TheLocalTimeMovesWithTheClock) {
  sim::SimGame game;
  game.Clock().SetLocalTime({2026, 12, 31, 23, 59, 30});
  game.Clock().AdvanceClock(45500);
  const Platform::LocalTime now = game.Clock().LocalNow();
  EXPECT_EQ((std::vector<int>{now.year, now.month, now.day, now.hour, now.minute, now.second}),
            (std::vector<int>{2027, 1, 1, 0, 0, 15}));
}

// A weapon goes to the slot of its kind: the same weapon adds its rounds, another of the
// kind takes the slot, and a type the game has no slot for is a crash.
TEST(SimWorld, WeaponsGoToTheSlotsOfTheirKind) {
  sim::SimGame game;
  const HostAddr ped = game.World().PlayerPed();
  const auto give = [ped](int32_t type, uint32_t ammo) {
    HostCall::Thiscall<int32_t>(HostAddress::PedGiveWeapon, ped, type, ammo, false);
  };
  give(22, 50);
  give(22, 10);
  give(31, 90);
  EXPECT_EQ(game.World().PlayerWeapons()[2], (sim::SimWorld::Weapon{22, 60}));
  give(24, 7);
  EXPECT_EQ(game.World().PlayerWeapons()[2], (sim::SimWorld::Weapon{24, 7}));
  EXPECT_EQ(game.World().PlayerWeapons()[5], (sim::SimWorld::Weapon{31, 90}));
  EXPECT_TRUE(game.Faults().empty());
  give(19, 1);
  EXPECT_EQ(game.Faults().size(), 1u);
  HostCall::Thiscall<void>(HostAddress::PedClearWeapons, ped);
  for (const sim::SimWorld::Weapon& weapon : game.World().PlayerWeapons()) EXPECT_EQ(weapon, (sim::SimWorld::Weapon{0, 0}));
}

TEST(SimWorld, TheHeadingIsWhatTheOrientationSet) {
  sim::SimGame game;
  const HostAddr car = game.World().SpawnVehicle(411, 0, 0, 0);
  EXPECT_EQ(HostCall::Thiscall<float>(HostAddress::PlaceableGetHeading, car), 0.0f) << "a fresh entity faces north";
  HostCall::Thiscall<void>(HostAddress::PlaceableSetOrientation, car, 0.0f, 0.0f, -2.0f);
  EXPECT_NEAR(HostCall::Thiscall<float>(HostAddress::PlaceableGetHeading, car), -2.0f, 1e-6f);
  EXPECT_NEAR(game.World().EntityAxes(car).up[2], 1.0f, 1e-6f);
}

// A vehicle answers the one entry of its table the game has a function for.
TEST(SimWorld, AVehiclesTableHoldsItsRepair) {
  sim::SimGame game;
  const HostAddr car = game.World().SpawnVehicle(411, 0, 0, 0);
  const HostAddr table = game.Peek32(car + HostOffset::EntityVtable);
  HostCall::Thiscall<void>(game.Peek32(table + HostOffset::VehicleVtableFix * 4), car);
  EXPECT_EQ(game.World().Repairs(), std::vector<HostAddr>{car});
  HostCall::Thiscall<void>(game.Peek32(table + (HostOffset::VehicleVtableFix - 1) * 4), car);
  EXPECT_EQ(game.Faults().size(), 1u);
}

// The game's phone task plays the phone animations on CJ: raised (phone_in for its play,
// then phone_talk looping), put away (phone_out once, then nothing); on another ped it plays
// nothing on CJ, and a knock out of the animation ends the talk.
TEST(SimCharAnimations, ThePhoneTaskPlaysThePhoneAnimationsOnCj) {
  sim::SimGame game;
  sim::SimCharAnimations& anims = game.CharAnimations();
  const int32_t cj = ScriptCommand::PedHandle(game.World().PlayerPed());
  const HostAddr other = game.AllocHeap(sim::Layout::PedSize);
  const auto task = [](int32_t handle, int32_t toEar) {
    ScriptCommand::Run(HostOpcode::TaskUseMobilePhone, {ScriptArg::Int(handle), ScriptArg::Int(toEar)});
  };
  const auto playing = [cj](const char* name) {
    return ScriptCommand::Run(HostOpcode::IsCharPlayingAnim, {ScriptArg::Int(cj), ScriptArg::Text(name)});
  };
  task(ScriptCommand::PedHandle(other), 1);
  EXPECT_EQ(anims.Playing(), "") << "another ped's phone is not CJ's";
  task(cj, 1);
  EXPECT_TRUE(playing("phone_in"));
  anims.Frame(900);
  EXPECT_EQ(anims.Playing(), "phone_in");
  anims.Frame(200);
  EXPECT_TRUE(playing("phone_talk"));
  EXPECT_FALSE(playing("phone_in"));
  anims.Frame(5000);
  EXPECT_EQ(anims.Playing(), "phone_talk") << "the talk loops for the whole call";
  task(cj, 1);
  EXPECT_EQ(anims.Playing(), "phone_talk") << "asked again mid-talk, he does not raise it again";
  EXPECT_EQ(anims.PlayRequests("phone_in"), 1);
  task(cj, 0);
  EXPECT_EQ(anims.Playing(), "phone_out");
  anims.Frame(1000);
  EXPECT_EQ(anims.Playing(), "") << "phone_out plays once";
  task(cj, 0);
  EXPECT_EQ(anims.PlayRequests("phone_out"), 1) << "away again with no phone up plays nothing";
  anims.Play("gym_tread", true);
  task(cj, 0);
  EXPECT_EQ(anims.Playing(), "gym_tread") << "away leaves an animation that is not the phone's";
  task(cj, 1);
  anims.Stop();
  anims.Frame(2000);
  EXPECT_EQ(anims.Playing(), "") << "knocked out of phone_in, he does not go on to talk";
  EXPECT_TRUE(game.Faults().empty());
}

}  // namespace
