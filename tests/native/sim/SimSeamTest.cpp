// The simulated game's seam on several threads at once. Its common paths take no lock (a
// stack of blocks for each thread, a thread's own cache of pages and of functions), so what
// one thread changes must reach the others the moment the change is made, whatever order
// the threads run in. Threads meet at barriers: nothing here waits on time.
#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <string>
#include <thread>
#include <vector>

#include "host/HostMemory.h"
#include "sim/SimGame.h"

namespace {

constexpr HostAddr kFunction = sim::Layout::ModulesBegin + 0x100;

// Runs body(i) on count threads at once and waits for them all.
template <class Body>
void OnThreads(int count, Body body) {
  std::vector<std::thread> threads;
  for (int i = 0; i < count; ++i) threads.emplace_back(body, i);
  for (std::thread& thread : threads) thread.join();
}

TEST(SimSeam, BlocksGivenBackOutOfOrderOrByAnotherThreadAreReleased) {
  sim::SimGame game;
  const HostAddr a = sim::AllocScratch(16), b = sim::AllocScratch(40), c = sim::AllocScratch(16);
  ASSERT_TRUE(a && b && c);
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
  // Given back under the top: released at once, its place kept until the top goes.
  sim::FreeScratch(b);
  EXPECT_TRUE(game.IsReleasedScratch(b));
  EXPECT_FALSE(game.IsReleasedScratch(a));
  EXPECT_FALSE(game.IsReleasedScratch(c + 15));
  // Given back by another thread: released at once; the owner drops it with the next block
  // it gives back above it, and b with it.
  std::thread([&] { sim::FreeScratch(c); }).join();
  EXPECT_TRUE(game.IsReleasedScratch(c));
  const HostAddr d = sim::AllocScratch(16);
  EXPECT_GT(d, c);
  sim::FreeScratch(d);
  EXPECT_EQ(sim::AllocScratch(16), b) << "the places of b, c and d are free again";
  sim::FreeScratch(b);
  sim::FreeScratch(a);
  EXPECT_TRUE(game.IsReleasedScratch(a));
  EXPECT_EQ(sim::AllocScratch(16), a);
  EXPECT_TRUE(game.Faults().empty());
}

TEST(SimSeam, ThreadsCallReadAndWriteAtOnceWithoutMeetingAndEveryCountAddsUp) {
  sim::SimGame game;
  game.DefineFunction(kFunction, sim::CallConv::Cdecl, [&game](const sim::CallArgs& a) {
    // The game reads the caller's block and answers with its sum.
    return sim::CallResult::Word(game.Peek32(a.Addr(0)) + game.Peek32(a.Addr(0) + 4));
  });
  const sim::Stats before = game.SeamStats();
  // More threads than there are stacks of their own: the rest share the range under the lock.
  constexpr int kThreads = 24, kRounds = 400;
  std::atomic<int> wrong{0};
  OnThreads(kThreads, [&](int thread) {
    for (int round = 0; round < kRounds; ++round) {
      HostMem::HostBlock<8> outer;
      HostMem::Write32(outer.Addr(), static_cast<uint32_t>(thread));
      HostMem::Write32(outer.Addr() + 4, static_cast<uint32_t>(round));
      const std::string name = "thread " + std::to_string(thread);
      const HostMem::HostText text(name.c_str());
      const uint32_t sum = HostCall::Cdecl<uint32_t>(kFunction, outer.Addr());
      if (sum != static_cast<uint32_t>(thread + round) || game.PeekString(text.Addr()) != name ||
          HostMem::Read32(outer.Addr()) != static_cast<uint32_t>(thread)) {
        ++wrong;
      }
    }
  });
  EXPECT_EQ(wrong.load(), 0);
  const sim::Stats after = game.SeamStats();
  EXPECT_EQ(after.calls - before.calls, uint64_t(kThreads) * kRounds);
  EXPECT_EQ(after.writes - before.writes, uint64_t(kThreads) * kRounds * 2);
  EXPECT_EQ(after.reads - before.reads, uint64_t(kThreads) * kRounds);
  EXPECT_TRUE(game.Faults().empty());
  // Every block went back: the first one taken here is where the range begins.
  EXPECT_TRUE(game.IsReleasedScratch(sim::Layout::ScratchBegin));
}

TEST(SimSeam, WhatOneThreadChangesReachesTheCachesOfTheOthers) {
  struct Case {
    const char* name;
    std::function<void(sim::SimGame&)> change;  // on the main thread, between two uses
    std::function<void(sim::SimGame&)> use;     // on the other thread, before and after
    size_t faultsAfter;
  };
  const HostAddr data = sim::Layout::HeapBegin + 0x10000;
  const Case cases[] = {
      {"a page made inaccessible",
       [](sim::SimGame&) {
         uint32_t old = 0;
         HostMem::Protect(data, 4, HostMem::PageNoAccess, old);
       },
       [](sim::SimGame&) { HostMem::Read32(data); }, 1},
      {"a page made read-only",
       [](sim::SimGame&) {
         uint32_t old = 0;
         HostMem::Protect(data, 4, HostMem::PageReadOnly, old);
       },
       [](sim::SimGame&) { HostMem::Write32(data, 1); }, 1},
      {"a function's page made not executable",
       [](sim::SimGame&) {
         uint32_t old = 0;
         HostMem::Protect(kFunction, 4, HostMem::PageReadWrite, old);
       },
       [](sim::SimGame&) { HostCall::Cdecl<uint32_t>(kFunction); }, 1},
      {"a function defined anew",
       [](sim::SimGame& g) {
         g.DefineFunction(kFunction, sim::CallConv::Cdecl, [](const sim::CallArgs&) { return sim::CallResult::Word(2); });
       },
       [](sim::SimGame& g) { g.Note("answer " + std::to_string(HostCall::Cdecl<uint32_t>(kFunction))); }, 0},
  };
  for (const Case& c : cases) {
    sim::SimGame game;
    game.TraceCalls(true);
    game.DefineFunction(kFunction, sim::CallConv::Cdecl, [](const sim::CallArgs&) { return sim::CallResult::Word(1); });
    std::barrier meet(2);
    std::thread other([&] {
      c.use(game);  // now in this thread's caches
      meet.arrive_and_wait();
      meet.arrive_and_wait();
      c.use(game);
    });
    meet.arrive_and_wait();
    ASSERT_TRUE(game.Faults().empty()) << c.name;
    c.change(game);
    meet.arrive_and_wait();
    other.join();
    EXPECT_EQ(game.Faults().size(), c.faultsAfter) << c.name;
    if (c.faultsAfter == 0) {
      EXPECT_EQ(game.CallTrace(), (std::vector<std::string>{"answer 1", "answer 2"})) << c.name;
    }
  }
}

TEST(SimSeam, ThreadsTouchingAFreshPageAtOnceKeepEachOthersWrites) {
  constexpr int kThreads = 8;
  for (int attempt = 0; attempt < 20; ++attempt) {
    sim::SimGame game;
    // A page of the heap never touched: its bytes are made on the first touch.
    const HostAddr page = (game.AllocHeap(2 * sim::SimMemory::kPageSize) + 0xFFF) & ~0xFFFu;
    std::barrier start(kThreads);
    OnThreads(kThreads, [&](int thread) {
      start.arrive_and_wait();
      const HostAddr at = page + 4 * static_cast<uint32_t>(thread);
      // The seam's hands (under the game's lock on a first touch) and a fixture's straight
      // into memory (without it), both making the page's bytes if none are there yet.
      const uint32_t value = 0xC0DE0000u + static_cast<uint32_t>(thread);
      if (thread % 2) game.Memory().Poke(at, &value, 4);
      else HostMem::Write32(at, value);
    });
    for (int thread = 0; thread < kThreads; ++thread) {
      ASSERT_EQ(game.Peek32(page + 4 * static_cast<uint32_t>(thread)), 0xC0DE0000u + static_cast<uint32_t>(thread))
          << "attempt " << attempt << ", thread " << thread;
    }
  }
}

TEST(SimSeam, DrawingFromSeveralThreadsLandsWhole) {
  sim::SimGame game;
  game.Draw().BeginFrame();
  constexpr int kThreads = 6, kRects = 200;
  OnThreads(kThreads, [](int thread) {
    for (int i = 0; i < kRects; ++i) {
      HostMem::HostBlock<20> block;
      const float rect[4] = {static_cast<float>(thread), static_cast<float>(i), 1.0f, 1.0f};
      HostMem::WriteBytes(block.Addr(), rect, sizeof rect);
      HostMem::Write32(block.Addr() + 16, 0xFF000000u | static_cast<uint32_t>(thread));
      HostCall::Cdecl<void>(HostAddress::SpriteDrawRect, block.Addr(), block.Addr() + 16);
    }
  });
  const sim::DisplayList list = game.Draw().List();
  ASSERT_EQ(list.items.size(), size_t(kThreads) * kRects);
  std::vector<int> next(kThreads, 0);
  for (const sim::DrawItem& item : list.items) {
    const int thread = static_cast<int>(item.x[0]);
    ASSERT_GE(thread, 0);
    ASSERT_LT(thread, kThreads);
    // Each thread's rectangles in its own order, each with its own colour record.
    EXPECT_EQ(item.y[0], static_cast<float>(next[thread]++));
    EXPECT_EQ(item.colour, 0xFF000000u | static_cast<uint32_t>(thread) << 16);
  }
  EXPECT_TRUE(game.Faults().empty());
}

}  // namespace
