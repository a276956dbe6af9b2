// The game's functions as the seam calls them (HostCall, host/HostMemory.h): defined by the
// game's twins, found through each thread's cache of calls, and run in the convention they
// were defined with.
#include "sim/SimGame.h"

#include <atomic>
#include <cstring>
#include <ctime>
#include <vector>

#include "sim/SimCallTime.h"
#include "sim/SimGameParts.h"

namespace sim {

namespace {

// The functions a thread's calls found lately, each with what its finding depended on.
struct CachedCall {
  uint64_t game = 0;
  uint64_t functions = 0;
  uint64_t memory = 0;
  HostAddr address = 0;
  const void* function = nullptr;
};
constexpr size_t kCachedCalls = 64;
// Initial-exec: the simulated game is a library loaded with the program, so a thread's
// variables are reached without asking the loader on every call.
__attribute__((tls_model("initial-exec"))) thread_local std::array<CachedCall, kCachedCalls> t_calls;

// The counting of the game's routines' time (sim/SimCallTime.h).
std::atomic<bool> g_countCallTime{false};
__attribute__((tls_model("initial-exec"))) thread_local uint32_t t_callDepth = 0;
__attribute__((tls_model("initial-exec"))) thread_local uint64_t t_callNanoseconds = 0;

uint64_t ThreadClockNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

// Around one call of the plug-in's: while counting, the outermost call's time is added to
// the thread's. Otherwise one relaxed load.
class CallTimer {
 public:
  CallTimer() {
    if (g_countCallTime.load(std::memory_order_relaxed)) [[unlikely]] {
      counting_ = true;
      if (t_callDepth++ == 0) start_ = ThreadClockNanoseconds();
    }
  }
  ~CallTimer() {
    if (counting_ && --t_callDepth == 0) [[unlikely]] t_callNanoseconds += ThreadClockNanoseconds() - start_;
  }
  CallTimer(const CallTimer&) = delete;
  CallTimer& operator=(const CallTimer&) = delete;

 private:
  bool counting_ = false;
  uint64_t start_ = 0;
};

}  // namespace

namespace CallTime {

void Count(bool on) { g_countCallTime.store(on); }

uint64_t ThisThreadNanoseconds() { return t_callNanoseconds; }

}  // namespace CallTime

const char* ConvName(CallConv conv) {
  switch (conv) {
    case CallConv::Cdecl:
      return "cdecl";
    case CallConv::Stdcall:
      return "stdcall";
    case CallConv::Thiscall:
      return "thiscall";
  }
  return "?";
}

void SimGame::DefineFunction(HostAddr address, CallConv conv, HostFunction function, std::string name,
                             std::vector<uint8_t> prologue) {
  auto defined = std::make_shared<const Function>(Function{conv, std::move(function), std::move(name), prologue});
  std::lock_guard<std::mutex> lock(mutex_);
  if (!prologue.empty()) memory_.Poke(address, prologue.data(), static_cast<uint32_t>(prologue.size()));
  FunctionRef& slot = functions_[address];
  if (slot) retired_.push_back(std::move(slot));
  slot = std::move(defined);
  functionsGeneration_.fetch_add(1, std::memory_order_acq_rel);
}

bool SimGame::HasFunction(HostAddr address) {
  std::lock_guard<std::mutex> lock(mutex_);
  return functions_.count(address) != 0;
}

CallResult SimGame::Invoke(HostAddr address, CallConv conv, HostAddr self, const std::vector<uint32_t>& words) {
  return Execute(address, conv, self, words, 0);
}

CallResult SimGame::Run(const Function& function, CallConv conv, HostAddr self, const std::vector<uint32_t>& words) {
  return Run(function, conv, self, words.data(), static_cast<uint32_t>(words.size()));
}

void SimGame::WrongConvention(const Function& function, CallConv conv) {
  Fault("%s called as %s, but it is %s", function.name.c_str(), ConvName(conv), ConvName(function.conv));
}

// The seam's call, here beside the game's side of it so that the two compile as one: the
// plug-in calls the game's routines more often than it does anything else through the seam.
CallResult CallHost(HostAddr function, CallConv conv, HostAddr self, const uint32_t* words, uint32_t count) {
  return SimGame::Seam().Call(function, conv, self, words, count);
}

CallResult SimGame::SeamCall(HostAddr function, CallConv conv, HostAddr self, const uint32_t* words,
                             uint32_t count) {
  return Call(function, conv, self, words, count);
}

[[gnu::always_inline]] inline CallResult SimGame::Call(HostAddr function, CallConv conv, HostAddr self,
                                                       const uint32_t* words, uint32_t count) {
  parts::Bump(ThisThread().calls);
  const CallTimer timer;
  // The plug-in calls the same few functions over and over: a thread finds each in its own
  // cache, without the lock, for as long as no function was defined and no page changed.
  // Only functions without a prologue are kept there: they run whatever their first bytes
  // hold, while a call of one with a prologue checks its bytes every time (Execute).
  const CachedCall& cached = t_calls[(function >> 4) % kCachedCalls];
  if (cached.game == id_ && cached.address == function &&
      cached.functions == functionsGeneration_.load(std::memory_order_acquire) &&
      cached.memory == memory_.Generation()) [[likely]] {
    return Run(*static_cast<const Function*>(cached.function), conv, self, words, count);
  }
  return CallUncached(function, conv, self, words, count);
}

CallResult SimGame::CallUncached(HostAddr function, CallConv conv, HostAddr self, const uint32_t* words,
                                 uint32_t count) {
  // The generations before the look-up: a change during it leaves the entry stale.
  const uint64_t functions = functionsGeneration_.load(std::memory_order_acquire);
  const uint64_t memory = memory_.Generation();
  const Function* found = nullptr;
  bool intact = false;  // a function with a prologue whose first bytes are as they were
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = functions_.find(function);
    const HostMem::Region region = memory_.PageAt(function);
    if (it != functions_.end() && region.state == HostMem::MemCommit && SimMemory::IsExecutable(region.protect)) {
      const std::vector<uint8_t>& prologue = it->second->prologue;
      uint8_t first[16] = {};
      intact = !prologue.empty() && prologue.size() <= sizeof first &&
               memory_.Peek(function, first, static_cast<uint32_t>(prologue.size())) &&
               std::memcmp(first, prologue.data(), prologue.size()) == 0;
      if (prologue.empty() || intact) found = it->second.get();  // held by functions_ or retired_ for the game's life
    }
  }
  // Not kept in the cache: its bytes are checked again at every call.
  if (intact) return Run(*found, conv, self, words, count);
  if (!found) return Execute(function, conv, self, std::vector<uint32_t>(words, words + count), 0);
  t_calls[(function >> 4) % kCachedCalls] = CachedCall{id_, functions, memory, function, found};
  return Run(*found, conv, self, words, count);
}

}  // namespace sim
