// What the plug-in asked of the game and what went wrong: the seam's counts, the faults, the
// call trace and the code flushes, which tests and the runner read.
#include "sim/SimGame.h"

#include <cstdarg>
#include <cstdio>

#include "sim/SimFaultGuard.h"
#include "sim/SimGameParts.h"

namespace sim {

Stats SimGame::SeamStats() {
  std::lock_guard<std::mutex> lock(mutex_);
  Stats stats = stats_;
  for (const auto& thread : seamThreads_) {
    stats.reads += thread->reads.load(std::memory_order_relaxed);
    stats.writes += thread->writes.load(std::memory_order_relaxed);
    stats.calls += thread->calls.load(std::memory_order_relaxed);
  }
  return stats;
}

std::vector<std::string> SimGame::Faults() {
  std::lock_guard<std::mutex> lock(mutex_);
  return faults_;
}

void SimGame::ClearFaults() {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_.clear();
}

void SimGame::ClearRecords() {
  draw_.Clear();
  std::lock_guard<std::mutex> lock(mutex_);
  gameProcessCount_ = 0;
  updateMouseCount_ = 0;
  redirectedCalls_.clear();
  trace_.clear();
  flushes_.clear();
}

void SimGame::TraceCalls(bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  tracing_ = on;
}

void SimGame::Note(std::string_view what) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (tracing_) trace_.emplace_back(what);
}

std::vector<std::string> SimGame::CallTrace() {
  std::lock_guard<std::mutex> lock(mutex_);
  return trace_;
}

std::vector<CodeFlush> SimGame::CodeFlushes() {
  std::lock_guard<std::mutex> lock(mutex_);
  return flushes_;
}

void SimGame::Fault(const char* format, ...) {
  char line[256];
  va_list args;
  va_start(args, format);
  // GCC 12 at -O2 under -fsanitize=nonnull-attribute takes the sanitizer's own branch for a
  // null argument as a call with a null format, and warns; every caller passes a literal,
  // which the format attribute checks. Clang has no such warning to silence.
#ifndef __clang__
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-truncation"
#endif
  std::vsnprintf(line, sizeof line, format, args);
#ifndef __clang__
#pragma GCC diagnostic pop
#endif
  va_end(args);
  RaiseFault(Layout::AccessViolation, Layout::OurInstruction, line);
}

void SimGame::NoGame() {
  std::fprintf(stderr, "sim: the plug-in touched game memory, but no simulated game exists\n");
  std::abort();
}

void SimGame::RaiseFault(uint32_t code, HostAddr instruction, const std::string& what) {
  if (InsideFaultGuard()) throw HostFault{code, instruction};
  std::lock_guard<std::mutex> lock(mutex_);
  faults_.push_back(what);
}

}  // namespace sim
