// The frame and HUD hooks against the simulated game: what they patch, the order in which
// the chain runs, sibling plug-ins ahead of us, the named mutex, and every refusal.
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "host/CooperativeCallHook.h"
#include "host/HostMemory.h"
#include "host/InstrumentBlock.h"
#include "host/Log.h"
#include "sim/SimGame.h"
#include "tests/native/GameFixtures.h"
#include "tests/native/TestSupport.h"

using testsupport::LogMessages;
using testsupport::PointerText;
using testsupport::TempDir;

namespace {

using testsupport::RecordOf;

// Installs the hooks into a simulated game and judges them by what can be seen from outside: the
// bytes at the call site, the log lines, the mutex, the hook records and the order of calls. The
// callbacks write their names into the same trace as the game's own functions, so one list shows
// the whole order of a frame. Tests that patch the game run in a fresh process, and most start
// from TracingGame, which has passed the executable check that the Host installers ask for. Later
// tests use real threads, with the simulated clock deciding how long a wait lasts.
constexpr HostAddr kFrameSite = HostAddress::CallSiteGameProcess;
constexpr HostAddr kHudSite = HostAddress::CallSiteDrawFonts;
const std::string kFrameMutex = "Local\\HOLTMERE.FrameHook";
const std::string kHudMutex = "Local\\HOLTMERE.HudDrawHook";

void CooperativeCallHookNote(const char* what) { sim::SimGame::Current()->Note(what); }
void Before() { CooperativeCallHookNote("before"); }
void After() { CooperativeCallHookNote("after"); }
void NewBefore() { CooperativeCallHookNote("new before"); }
void NewAfter() { CooperativeCallHookNote("new after"); }
void Hud() { CooperativeCallHookNote("hud"); }
void NewHud() { CooperativeCallHookNote("new hud"); }

using Trace = std::vector<std::string>;
const Trace kPlainFrame = {"CPad::UpdateMouse", "CGame::Process", "CFont::DrawFonts"};

// A game that passed the executable check, with the log open and calls traced. The
// check's own log line is left out of Lines().
struct TracingGame : testsupport::CheckedGame {
  TracingGame() { game.TraceCalls(true); }
  // Earlier records are dropped first, so the trace holds these frames and nothing from the
  // installation.
  Trace Frames(int count) {
    game.ClearRecords();
    game.RunFrames(count);
    return game.CallTrace();
  }
  std::vector<uint8_t> Bytes(HostAddr site) {
    // Five bytes are the whole call instruction: one of opcode and four of displacement. Comparing
    // them before and after shows whether a refused install touched the site.
    std::vector<uint8_t> bytes(5);
    game.Memory().Peek(site, bytes.data(), 5);
    return bytes;
  }
};

Trace Repeat(const Trace& frame, int count) {
  Trace all;
  for (int i = 0; i < count; ++i) all.insert(all.end(), frame.begin(), frame.end());
  return all;
}

// The text must match the log word for word. The previous target is the game's function on an
// untouched site and the sibling's address on one already hooked.
std::string Installed(const char* which, HostAddr previous) {
  return std::string("game: cooperative ") + which + " hook installed; previous target " + PointerText(previous);
}

std::string HudElsewhere(HostAddr target) {
  return "game: the HUD flush call points at " + PointerText(target) +
         " rather than CFont::DrawFonts - chaining onto it anyway";
}

// Fresh game processes stay where hooks patched into the game's code are remembered for the
// process.
TEST(FrameHook, PatchesOnlyTheDisplacementAndRunsTheGameBetweenTheCallbacks) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    TracingGame g;
    // Counters are compared as differences, since setting up the game may have moved them already.
    const sim::Stats before = g.game.SeamStats();
    ASSERT_TRUE(Host::InstallFrameHook(Before, After));
    const sim::Stats after = g.game.SeamStats();
    const HostAddr trampoline = HostMem::CodeAddress(Host::FrameTrampoline);

    EXPECT_EQ(g.Lines(), std::vector<std::string>{Installed("frame", HostAddress::GameProcess)});
    // The opcode stays and the four bytes after it change, so the call now leads to our
    // trampoline.
    EXPECT_EQ(g.game.Peek8(kFrameSite), HostAddress::OpcodeCallRel32);
    EXPECT_EQ(g.game.CallTarget(kFrameSite), trampoline);
    // One locked store and nothing else written; the code page closed again and flushed.
    EXPECT_EQ(after.writes - before.writes, 0u);
    // The displacement goes in as one store, so a game thread running through the site sees either
    // the old target or the new one, not a mixture.
    EXPECT_EQ(after.atomicWrites - before.atomicWrites, 1u);
    EXPECT_EQ(g.game.Memory().Query(kFrameSite + 1).protect, HostMem::PageExecuteRead);
    const std::vector<sim::CodeFlush> flushes = g.game.CodeFlushes();
    ASSERT_EQ(flushes.size(), 1u);
    // The flushed range begins one byte into the call, past the opcode, and covers the
    // displacement and no more.
    EXPECT_EQ(flushes[0].address, kFrameSite + 1);
    EXPECT_EQ(flushes[0].size, 4u);
    EXPECT_FALSE(g.game.Kernel().IsMutexOwned(kFrameMutex));
    // Releasing the mutex is not enough: a handle left open would keep the named object alive.
    EXPECT_EQ(g.game.Kernel().OpenHandles(kFrameMutex), 0);

    EXPECT_EQ(g.Frames(2),
              Repeat({"CPad::UpdateMouse", "before", "CGame::Process", "after", "CFont::DrawFonts"}, 2));

    const InstrumentBlock::HookRecord* record = RecordOf(kFrameSite);
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->module, "ostrelle-phone");
    EXPECT_STREQ(record->description, "the frame (CGame::Process)");
    EXPECT_EQ(record->hook, trampoline);
    // One call for each of the two frames just run; installing does not count as one.
    EXPECT_EQ(record->calls, 2u);
    EXPECT_EQ(record->active, 1u);
    EXPECT_TRUE(g.game.Faults().empty());
  });
}

TEST(HudHook, DrawsAfterTheGamesTextIsFlushed) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    TracingGame g;
    ASSERT_TRUE(Host::InstallHudHook(Hud));
    EXPECT_EQ(g.Lines(), std::vector<std::string>{Installed("HUD", HostAddress::FontDrawFonts)});
    EXPECT_EQ(g.game.CallTarget(kHudSite), HostMem::CodeAddress(Host::HudTrampoline));
    EXPECT_EQ(g.Frames(1), (Trace{"CPad::UpdateMouse", "CGame::Process", "CFont::DrawFonts", "hud"}));
    const InstrumentBlock::HookRecord* record = RecordOf(kHudSite);
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->description, "the HUD text flush");
    EXPECT_EQ(record->calls, 1u);
    EXPECT_TRUE(g.game.Faults().empty());
  });
}

// lines is a function of the sibling's address because that address is not known until the child
// process has placed the sibling's hook.
struct ChainCase {
  const char* name;
  HostAddr site;
  std::function<bool()> install;
  std::function<std::vector<std::string>(HostAddr sibling)> lines;
  Trace frame;
};

TEST(CooperativeHooks, ChainOntoASiblingThatPatchedTheSiteFirst) {
  // Our callbacks enclose the whole older chain. For the frame that is before, the sibling, the
  // game's function it leads to, then after; for the HUD the sibling and the flush, then our
  // drawing.
  const ChainCase cases[] = {
      {"frame", kFrameSite, [] { return Host::InstallFrameHook(Before, After); },
       [](HostAddr sibling) { return std::vector<std::string>{Installed("frame", sibling)}; },
       {"CPad::UpdateMouse", "before", "ostrelle-radar.asi", "CGame::Process", "after", "CFont::DrawFonts"}},
      // The HUD hook says that the flush is not the game's own, and chains all the same.
      {"HUD", kHudSite, [] { return Host::InstallHudHook(Hud); },
       [](HostAddr sibling) {
         return std::vector<std::string>{HudElsewhere(sibling), Installed("HUD", sibling)};
       },
       {"CPad::UpdateMouse", "CGame::Process", "ostrelle-radar.asi", "CFont::DrawFonts", "hud"}},
  };
  for (const ChainCase& c : cases) {
    OSTRELLE_EXPECT_IN_FRESH_PROCESS([&] {
      TracingGame g;
      // The sibling must patch the site before our install, since the test is about finding a
      // foreign target there.
      const HostAddr sibling = g.game.HookSiteAsModule(c.site, "ostrelle-radar.asi");
      ASSERT_TRUE(c.install()) << c.name;
      EXPECT_EQ(g.Lines(), c.lines(sibling)) << c.name;
      EXPECT_EQ(g.Frames(2), Repeat(c.frame, 2)) << c.name;
      EXPECT_TRUE(g.game.Faults().empty()) << c.name;
    });
  }
}

// arrange spoils the site before the install; lines is called afterwards, in the same process, for
// the log that should result.
struct CooperativeCallHookRefusalCase {
  const char* name;
  HostAddr site;
  std::function<void(sim::SimGame&)> arrange;
  std::function<bool()> install;
  std::function<std::vector<std::string>()> lines;
};

// An address the simulated game has nothing mapped at, to stand for a call that leads nowhere.
constexpr HostAddr kUnmapped = 0x70000000;

TEST(CooperativeHooks, RefuseWhatTheyCannotChainSafelyAndLeaveTheSiteAlone) {
  const auto frame = [] { return Host::InstallFrameHook(Before, After); };
  const auto hud = [] { return Host::InstallHudHook(Hud); };
  const CooperativeCallHookRefusalCase cases[] = {
      {"frame site patched to a jump", kFrameSite, [](sim::SimGame& g) { g.Poke8(kFrameSite, 0xE9); }, frame,
       [] {
         // The byte found at the site is part of the message: E9, a jump, where a call's opcode is
         // expected.
         return std::vector<std::string>{"game: the frame call site does not look like a call (E9) - not hooking"};
       }},
      {"HUD site patched out", kHudSite, [](sim::SimGame& g) { g.Poke8(kHudSite, 0x90); }, hud,
       [] {
         return std::vector<std::string>{
             "game: the HUD draw call site does not look like a call (90) - nothing will be drawn over the HUD this "
             "session"};
       }},
      {"frame call into data", kFrameSite, [](sim::SimGame& g) { g.WriteCall(kFrameSite, HostAddress::CurrentArea); },
       frame,
       [] {
         return std::vector<std::string>{"game: frame call target " + PointerText(HostAddress::CurrentArea) +
                                         " is not a safe chain target - not hooking"};
       }},
      {"HUD call into nothing", kHudSite, [](sim::SimGame& g) { g.WriteCall(kHudSite, kUnmapped); }, hud,
       [] {
         // Two lines, in this order: the notice that the target is not the game's own flush is
         // logged before the target is judged, and only the second line refuses it.
         return std::vector<std::string>{
             HudElsewhere(kUnmapped),
             "game: HUD call target " + PointerText(kUnmapped) + " is not a safe chain target - no HUD overlay"};
       }},
      {"frame call already reaching our trampoline", kFrameSite,
       [](sim::SimGame& g) { g.WriteCall(kFrameSite, HostMem::CodeAddress(Host::FrameTrampoline)); }, frame,
       [] {
         // Taken as the previous target, our own trampoline would make the chain call itself
         // without end. No install of ours came before it in this process, so there is no real
         // target to fall back on.
         return std::vector<std::string>{"game: frame call target " +
                                         PointerText(HostMem::CodeAddress(Host::FrameTrampoline)) +
                                         " is not a safe chain target - not hooking"};
       }},
      {"frame code page locked", kFrameSite, [](sim::SimGame& g) { g.RefuseProtect(kFrameSite + 1); }, frame,
       [] { return std::vector<std::string>{"game: could not make the frame call site writable"}; }},
      {"HUD code page locked", kHudSite, [](sim::SimGame& g) { g.RefuseProtect(kHudSite + 1); }, hud,
       [] { return std::vector<std::string>{"game: could not make the HUD draw call site writable"}; }},
  };
  for (const CooperativeCallHookRefusalCase& c : cases) {
    OSTRELLE_EXPECT_IN_FRESH_PROCESS([&] {
      TracingGame g;
      c.arrange(g.game);
      // Read after arrange, so the comparison is with the site as the row left it and not as the
      // game first had it.
      const std::vector<uint8_t> bytes = g.Bytes(c.site);
      EXPECT_FALSE(c.install()) << c.name;
      EXPECT_EQ(g.Lines(), c.lines()) << c.name;
      EXPECT_EQ(g.Bytes(c.site), bytes) << c.name;
      EXPECT_EQ(RecordOf(c.site), nullptr) << c.name;
      // Each hook has a mutex of its own, so the one to look at follows from the site.
      EXPECT_FALSE(g.game.Kernel().IsMutexOwned(c.site == kFrameSite ? kFrameMutex : kHudMutex)) << c.name;
      // Nothing kept: a pass through the trampoline would call neither callbacks nor a target.
      g.game.ClearRecords();
      Host::FrameTrampoline();
      Host::HudTrampoline();
      // An empty trace shows that the refused install left neither callbacks nor a previous target
      // behind for a stray pass to use.
      EXPECT_EQ(g.game.CallTrace(), Trace{}) << c.name;
    });
  }
}

TEST(CooperativeHooks, ASecondInstallOnlySwapsTheCallbacks) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    TracingGame g;
    ASSERT_TRUE(Host::InstallFrameHook(Before, After));
    ASSERT_TRUE(Host::InstallHudHook(Hud));
    // Log lines and call targets are kept from before the second install and compared after it.
    const std::vector<std::string> lines = g.Lines();
    const HostAddr frameTarget = g.game.CallTarget(kFrameSite);
    const HostAddr hudTarget = g.game.CallTarget(kHudSite);
    EXPECT_EQ(g.Frames(1), (Trace{"CPad::UpdateMouse", "before", "CGame::Process", "after", "CFont::DrawFonts", "hud"}));

    // A sibling sits on both mutexes now: swapping callbacks must not need them.
    g.game.Kernel().HoldMutexAsModule(kFrameMutex);
    g.game.Kernel().HoldMutexAsModule(kHudMutex);
    const uint64_t clock = g.game.Clock().Ticks();
    const uint64_t atomicWrites = g.game.SeamStats().atomicWrites;
    EXPECT_TRUE(Host::InstallFrameHook(NewBefore, NewAfter));
    EXPECT_TRUE(Host::InstallHudHook(NewHud));
    // The clock stands still because the second install waits for nothing. Both mutexes are held
    // for good, so an attempt to take one would cost five seconds and then fail.
    EXPECT_EQ(g.game.Clock().Ticks(), clock);
    // No store into code either: the trampoline stays where it is and finds the new callbacks at
    // its next pass.
    EXPECT_EQ(g.game.SeamStats().atomicWrites, atomicWrites);
    EXPECT_EQ(g.game.CallTarget(kFrameSite), frameTarget);
    EXPECT_EQ(g.game.CallTarget(kHudSite), hudTarget);
    EXPECT_EQ(g.Lines(), lines);
    // One record for each site; the second install must not add another.
    EXPECT_EQ(InstrumentBlock::Attach()->hookCount, 2u);

    EXPECT_EQ(g.Frames(1), (Trace{"CPad::UpdateMouse", "new before", "CGame::Process", "new after", "CFont::DrawFonts",
                                  "new hud"}));
    EXPECT_TRUE(g.game.Faults().empty());
  });
}

struct HookedSite {
  const char* name;
  HostAddr site;
  std::string mutex;
  std::function<bool()> install;
  std::string installed;
  std::string timedOut;
};

// waitedMs is simulated time, so the five-second rows do not take five real seconds.
struct MutexCase {
  const char* name;
  std::function<void(sim::SimKernel&, const std::string& mutex)> arrange;
  bool installs;
  uint64_t waitedMs;
};

TEST(CooperativeHooks, WaitUpToFiveSecondsForASiblingHoldingTheMutex) {
  const HookedSite sites[] = {
      {"frame", kFrameSite, kFrameMutex, [] { return Host::InstallFrameHook(Before, After); },
       Installed("frame", HostAddress::GameProcess), "game: timed out waiting to install the cooperative frame hook"},
      {"HUD", kHudSite, kHudMutex, [] { return Host::InstallHudHook(Hud); },
       Installed("HUD", HostAddress::FontDrawFonts), "game: timed out waiting to install the cooperative HUD hook"},
  };
  // The limit is 5000 ms. A hold of 6000 gives up at 5000 and a hold of 1500 installs at 1500. An
  // abandoned mutex goes to the next one who waits, at once, and still counts as owned.
  const MutexCase cases[] = {
      {"held past the wait", [](sim::SimKernel& k, const std::string& m) { k.HoldMutexAsModule(m, 6000); }, false, 5000},
      {"held for good", [](sim::SimKernel& k, const std::string& m) { k.HoldMutexAsModule(m); }, false, 5000},
      {"released within the wait", [](sim::SimKernel& k, const std::string& m) { k.HoldMutexAsModule(m, 1500); }, true,
       1500},
      {"abandoned by its holder",
       [](sim::SimKernel& k, const std::string& m) {
         k.HoldMutexAsModule(m);
         k.AbandonModuleHold(m);
       },
       true, 0},
      // A mutex cannot be made under a name another kind of object holds.
      {"name taken by a mapping", [](sim::SimKernel& k, const std::string& m) { k.MapAsModule(m, 4096); }, false, 0},
  };
  for (const HookedSite& s : sites) {
    for (const MutexCase& c : cases) {
      OSTRELLE_EXPECT_IN_FRESH_PROCESS([&] {
        TracingGame g;
        // The hold is set up before the clock is read, so the difference below is the install's
        // own waiting.
        c.arrange(g.game.Kernel(), s.mutex);
        const std::vector<uint8_t> bytes = g.Bytes(s.site);
        const uint64_t start = g.game.Clock().Ticks();
        EXPECT_EQ(s.install(), c.installs) << s.name << ", " << c.name;
        EXPECT_EQ(g.game.Clock().Ticks() - start, c.waitedMs) << s.name << ", " << c.name;
        // A name taken by a mapping fails at once and not after a wait, but it is logged with the
        // same line as a timeout.
        EXPECT_EQ(g.Lines(), std::vector<std::string>{c.installs ? s.installed : s.timedOut}) << s.name << ", " << c.name;
        // Ownership is checked on success alone, because after a refusal the sibling may rightly
        // still hold the mutex. There the untouched bytes are what counts.
        if (c.installs) {
          EXPECT_FALSE(g.game.Kernel().IsMutexOwned(s.mutex)) << s.name << ", " << c.name;
        } else {
          EXPECT_EQ(g.Bytes(s.site), bytes) << s.name << ", " << c.name;
        }
      });
    }
  }
}

TEST(CooperativeHooks, NothingHappensBeforeTheExecutableCheck) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    TempDir dir;
    // A bare SimGame, as TracingGame would already have passed the check. The log is opened all
    // the same, so that an empty one means nothing was said.
    sim::SimGame game({sim::Build::Compact, dir.Path(), {}});
    Log::Open("ostrelle-phone.log", "Ostrelle phone");
    EXPECT_FALSE(Host::InstallFrameHook(Before, After));
    EXPECT_FALSE(Host::InstallHudHook(Hud));
    EXPECT_EQ(LogMessages(dir / "ostrelle-phone.log"), std::vector<std::string>{});
    // Not even a read: the installers turn back before they look at the call site.
    EXPECT_EQ(game.SeamStats().reads, 0u);
    EXPECT_EQ(game.SeamStats().atomicWrites, 0u);
    EXPECT_EQ(game.CallTarget(kFrameSite), HostAddress::GameProcess);
  });
}

// Raised on the game's thread and read by the test, hence atomic.
std::atomic<int> g_befores{0};
std::atomic<int> g_afters{0};
void CountBefore() { ++g_befores; }
void CountAfter() { ++g_afters; }

TEST(CooperativeHooks, InstallingWhileTheGameRunsLosesNoFrame) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    TracingGame g;
    g.game.TraceCalls(false);
    std::atomic<bool> stop{false};
    // Frames run on a thread of their own for the whole test, so the site is patched while the
    // game may be passing through it.
    std::thread gameThread([&] {
      while (!stop) g.game.RunFrame();
    });
    while (g.game.FrameCount() < 50) std::this_thread::yield();
    EXPECT_TRUE(Host::InstallFrameHook(CountBefore, CountAfter));
    // Taken after the install, so the fifty frames waited for next are ones that follow the patch.
    const uint64_t installedAt = g.game.FrameCount();
    while (g.game.FrameCount() < installedAt + 50) std::this_thread::yield();
    stop = true;
    gameThread.join();

    // Every frame ran the game's update exactly once, and every pass through the
    // trampoline found both callbacks and its previous target in place.
    EXPECT_EQ(static_cast<uint64_t>(g.game.GameProcessCount()), g.game.FrameCount());
    // Read after the join. A pass that found one callback set and the other missing would leave
    // the counts unequal.
    EXPECT_EQ(g_befores.load(), g_afters.load());
    EXPECT_GE(g_befores.load(), 50);
    EXPECT_TRUE(g.game.Faults().empty());
  });
}

TEST(CooperativeHooks, TwoOfOurThreadsInstallingAtOnceHookTheSiteOnce) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    TracingGame g;
    // Both threads queue behind a sibling; game time moves only with the frames.
    g.game.Clock().SetSleepPolicy(sim::SleepPolicy::WaitForFrames);
    // Held without a time limit, so neither thread can install until the release below.
    g.game.Kernel().HoldMutexAsModule(kFrameMutex);
    std::atomic<int> done{0};
    bool results[2] = {false, false};
    std::thread installers[2];
    for (int i = 0; i < 2; ++i) {
      installers[i] = std::thread([&, i] {
        results[i] = Host::InstallFrameHook(Before, After);
        ++done;
      });
    }
    // Real time, to let both threads reach the mutex. Game time stands still meanwhile, because no
    // frame is run, so their five seconds do not run down.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    g.game.Kernel().ReleaseModuleHold(kFrameMutex);
    // Sleeping installers wake as game time moves, and it moves with frames, so the test has to
    // keep running them until both are done.
    while (done < 2) {
      g.game.RunFrame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (std::thread& installer : installers) installer.join();

    // The one that came second found our own trampoline there: that is ours, not a
    // stranger to refuse, and the target behind it must survive.
    EXPECT_TRUE(results[0]);
    EXPECT_TRUE(results[1]);
    // One line for two successful installs: the second changes callbacks and writes nothing to the
    // log.
    EXPECT_EQ(g.Lines(), std::vector<std::string>{Installed("frame", HostAddress::GameProcess)});
    EXPECT_EQ(g.Frames(1), (Trace{"CPad::UpdateMouse", "before", "CGame::Process", "after", "CFont::DrawFonts"}));
  });
}

// Two installers of one site, threads of the plug-in, each with callbacks of its own.
CooperativeCallHook::Site g_racedSite{kFrameSite, "Local\\HOLTMERE.FrameHook", "the raced site"};
// -1 means that the thread has not finished. The statuses are cast to int so that they can share
// one atomic with that mark.
std::atomic<int> g_oldStatus{-1};
std::atomic<int> g_newStatus{-1};

// A trampoline takes no argument, so this one is tied to its site by name.
void RacedTrampoline() { CooperativeCallHook::RunChain(g_racedSite); }

int InstallRaced(HookCallback before, HookCallback after) {
  return static_cast<int>(
      CooperativeCallHook::Install(g_racedSite, HostMem::CodeAddress(RacedTrampoline), before, after).status);
}

// The thread's function takes no arguments, so each installer is a function of its own and leaves
// its result in a global.
uint32_t InstallOld() {
  g_oldStatus = InstallRaced(Before, After);
  return 0;
}

uint32_t InstallNew() {
  g_newStatus = InstallRaced(NewBefore, NewAfter);
  return 0;
}

TEST(CooperativeHooks, OfTwoThreadsInstallingAtOnceTheLaterCallbacksWin) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    TracingGame g;
    // Waits must not run out while the two threads are being lined up, so game time is tied to
    // frames.
    g.game.Clock().SetSleepPolicy(sim::SleepPolicy::WaitForFrames);
    g.game.Kernel().HoldMutexAsModule(g_racedSite.mutexName);
    ASSERT_TRUE(Platform::RunThread(InstallOld));
    ASSERT_TRUE(Platform::RunThread(InstallNew));
    // Both have found the site not installed yet and wait for the sibling's mutex.
    g.game.Clock().WaitUntilThreadsAsleep();
    g.game.Kernel().ReleaseModuleHold(g_racedSite.mutexName);
    while (g_oldStatus < 0 || g_newStatus < 0) g.game.RunFrame();
    g.game.Clock().JoinThreads();

    // Whichever took the mutex second found the first one's trampoline in place: its
    // callbacks replace the first one's, the site stays hooked once.
    using CooperativeCallHook::Status;
    const int installed = static_cast<int>(Status::Installed), swapped = static_cast<int>(Status::CallbacksSwapped);
    // Which thread gets the mutex first is left open. One must install and the other must swap;
    // two installs would mean that the site was hooked twice.
    ASSERT_TRUE((g_oldStatus == installed && g_newStatus == swapped) ||
                (g_oldStatus == swapped && g_newStatus == installed))
        << "old " << g_oldStatus << ", new " << g_newStatus;
    // The thread that swapped came second, so its callbacks are the ones expected in the frame.
    const Trace later = g_newStatus == swapped
                            ? Trace{"CPad::UpdateMouse", "new before", "CGame::Process", "new after", "CFont::DrawFonts"}
                            : Trace{"CPad::UpdateMouse", "before", "CGame::Process", "after", "CFont::DrawFonts"};
    EXPECT_EQ(g.Frames(1), later);
    // The second install must not record the trampoline it found as the previous target, or the
    // chain would lead back to itself.
    EXPECT_EQ(g_racedSite.previous.load(), HostAddress::GameProcess);
    EXPECT_TRUE(g.game.Faults().empty());
  });
}

TEST(NamedMutexLock, WaitsAsLongAsItIsToldAndLetsGoWhenItEnds) {
  // Either the lock is had when the sibling lets go, or the wait runs out first: held 100 with a
  // wait of 200 costs 100, held 100 with a wait of 50 costs 50 and fails.
  struct Case {
    const char* name;
    uint32_t heldMs;  // by a sibling; 0: free
    uint32_t waitMs;
    bool owned;
    uint64_t waitedMs;
  };
  const Case cases[] = {
      {"free", 0, 50, true, 0},
      {"held past a short wait", 100, 50, false, 50},
      {"held within a longer wait", 100, 200, true, 100},
      {"held, no wait at all", 100, 0, false, 0},
  };
  const std::string name = "Local\\HOLTMERE.TestLock";
  for (const Case& c : cases) {
    sim::SimGame game;
    if (c.heldMs) game.Kernel().HoldMutexAsModule(name, c.heldMs);
    const uint64_t start = game.Clock().Ticks();
    {
      NamedMutexLock lock(name.c_str(), c.waitMs);
      EXPECT_EQ(lock.owned, c.owned) << c.name;
      EXPECT_EQ(game.Clock().Ticks() - start, c.waitedMs) << c.name;
      // True in each row while the lock object lives: where the lock did not get the mutex, the
      // sibling still has it.
      EXPECT_EQ(game.Kernel().IsMutexOwned(name), true) << c.name;
    }
    // After the scope the mutex is held only if the sibling outlasted the wait. With 100 against
    // 50 it still is; with 100 against 200 the sibling had let go and our own hold ended with the
    // scope.
    EXPECT_EQ(game.Kernel().IsMutexOwned(name), !c.owned && c.heldMs > c.waitMs) << c.name;
    // The one handle left in the held rows is the sibling's.
    EXPECT_EQ(game.Kernel().OpenHandles(name), c.heldMs ? 1 : 0) << c.name << ": our handle is closed";
  }
}

TEST(CooperativeHooks, ASiteCarriesItsOwnWait) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    sim::SimGame game;
    // The fourth value is the site's own wait in milliseconds. The sibling holds for 1000, so the
    // install gives up at 250 and not at the five seconds of the Host hooks.
    CooperativeCallHook::Site site{kFrameSite, "Local\\HOLTMERE.TestHook", "a test site", 250};
    game.Kernel().HoldMutexAsModule(site.mutexName, 1000);
    const uint64_t start = game.Clock().Ticks();
    // The lower-level Install is called directly. The wait fails before the site is patched, so
    // Before is merely a code address here and is not run as a trampoline.
    const CooperativeCallHook::Outcome outcome =
        CooperativeCallHook::Install(site, HostMem::CodeAddress(Before), nullptr, nullptr);
    EXPECT_EQ(outcome.status, CooperativeCallHook::Status::MutexNotOwned);
    EXPECT_EQ(game.Clock().Ticks() - start, 250u);
    EXPECT_EQ(game.CallTarget(kFrameSite), HostAddress::GameProcess);
  });
}

}  // namespace
