// Fixtures shared by the native tests.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/HostTable.h"
#include "sim/LeakCheck.h"

namespace testsupport {

void ResetPhoneProcessHook();

// AddressSanitizer's operator new cannot throw std::bad_alloc: out of memory, it reports
// and stops the program. What a test shows about running out of memory is shown by the
// plain build; the sanitizer build skips it.
#ifdef OSTRELLE_LEAK_CHECKED
inline constexpr bool kOutOfMemoryStops = true;
#else
inline constexpr bool kOutOfMemoryStops = false;
#endif

// Runs body with no more address space than the process uses now and headroom bytes: an
// allocation beyond that fails. Free memory the process holds already (a forked one
// inherits its parent's) could serve one without new address space, so it is taken first,
// in blocks the heap serves rather than mappings of their own. For a fresh process only.
template <class Body>
void WithLittleMemory(size_t headroom, Body body) {
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  malloc_trim(0);
  std::vector<void*> taken;
  while (mallinfo2().fordblks > (1u << 20) && taken.size() < 8192) taken.push_back(std::malloc(64 << 10));
  rlimit original{};
  ASSERT_EQ(getrlimit(RLIMIT_AS, &original), 0);
  std::ifstream status("/proc/self/statm");
  size_t pages = 0;
  status >> pages;
  rlimit narrow = original;
  narrow.rlim_cur = pages * static_cast<size_t>(sysconf(_SC_PAGESIZE)) + headroom;
  ASSERT_EQ(setrlimit(RLIMIT_AS, &narrow), 0);
  body();
  setrlimit(RLIMIT_AS, &original);
  for (void* block : taken) std::free(block);
}

// A folder of its own for one test, removed afterwards.
class TempDir {
 public:
  TempDir() : owner_(getpid()) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/ostrelle-test-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    path_ = pattern + "/";
  }
  // Only the process that made the folder removes it: a forked child that ends through
  // exit() (a death test, a body that exits early) runs the destructors of the parent's
  // static folders too, and would take a folder the parent still reads.
  ~TempDir() {
    if (getpid() != owner_) return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + name; }

 private:
  std::string path_;
  pid_t owner_;
};

// Runs body in a forked child: a game process of its own, where the plug-in's globals are
// as static construction left them. Assertions inside report as usual; the child's verdict
// comes back as its exit status. Under the sanitizers memory the child leaked fails it too.
// The child also says, through a pipe, that it came to the body's end: a body that leaves
// the process early (an exit(0) in the code under test, or in the test) has not run its
// last lines and fails whatever its exit status.
template <class Body>
::testing::AssertionResult InFreshProcess(Body body) {
  if (const char* in = std::getenv("OSTRELLE_TRY_IN_PROCESS"); in && *in == '1') {
    ResetPhoneProcessHook();
    body();
    ResetPhoneProcessHook();
    return ::testing::AssertionSuccess();
  }
  int ended[2];
  if (pipe2(ended, O_CLOEXEC) != 0) return ::testing::AssertionFailure() << "no pipe for the fresh game process";
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t child = fork();
  if (child < 0) {
    close(ended[0]);
    close(ended[1]);
    return ::testing::AssertionFailure() << "fork failed";
  }
  if (child == 0) {
    close(ended[0]);
    // What a test before this one left in the resettable modules is put back, so the body
    // starts as in a game process of its own.
    ResetPhoneProcessHook();
    body();
    std::fflush(stdout);
    std::fflush(stderr);
    const bool leaked = sim::LeaksFound();
    const char end = 'E';
    const bool said = write(ended[1], &end, 1) == 1;
    _exit(::testing::Test::HasFailure() || leaked || !said ? 1 : 0);
  }
  close(ended[1]);
  int status = 0;
  waitpid(child, &status, 0);
  // Read once the child is gone: a process the body started may hold the pipe open still.
  char end = 0;
  const int flags = fcntl(ended[0], F_GETFL);
  const bool cameToItsEnd = fcntl(ended[0], F_SETFL, flags | O_NONBLOCK) == 0 && read(ended[0], &end, 1) == 1 && end == 'E';
  close(ended[0]);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return ::testing::AssertionFailure() << "the fresh game process failed (wait status " << status << ")";
  }
  if (!cameToItsEnd) {
    return ::testing::AssertionFailure() << "the fresh game process ended before the end of its body (exit status 0)";
  }
  return ::testing::AssertionSuccess();
}

// EXPECT_TRUE(InFreshProcess(...)) would print the whole body on failure; this prints the
// verdict only (the child has printed its own failures already).
#define OSTRELLE_EXPECT_IN_FRESH_PROCESS(...)                                                            \
  do {                                                                                                   \
    const ::testing::AssertionResult fresh_process_verdict = ::testsupport::InFreshProcess(__VA_ARGS__); \
    EXPECT_TRUE(fresh_process_verdict) << "in a fresh game process";                                     \
  } while (0)

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// The messages of a log file, each without its "[hh:mm:ss] " stamp.
inline std::vector<std::string> LogMessages(const std::string& path) {
  std::vector<std::string> messages;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() >= 11 && line[0] == '[' && line[9] == ']' && line[10] == ' ') messages.push_back(line.substr(11));
  }
  return messages;
}

// The log of a game in dir, its folder written "<game>/" wherever a line names it, so that
// a table of expected lines holds for every run.
inline std::vector<std::string> GameLog(const TempDir& dir) {
  std::vector<std::string> lines = LogMessages(dir / "ostrelle-phone.log");
  for (std::string& line : lines) {
    for (size_t at = line.find(dir.Path()); at != std::string::npos; at = line.find(dir.Path(), at)) {
      line.replace(at, dir.Path().size(), "<game>/");
    }
  }
  return lines;
}

// What the trainer's first tick with a player logs in a game folder without the game's
// zone list: its action table has no travel destination.
inline constexpr const char* kNoTravelDestinations = "Travel destinations: 0 places - cannot open <game>/data/gta.dat";

// Whether the log has a line beginning with each of wanted, in that order.
inline bool LogHasInOrder(const std::vector<std::string>& log, const std::vector<std::string>& wanted) {
  auto at = log.begin();
  for (const std::string& line : wanted) {
    at = std::find_if(at, log.end(), [&](const std::string& l) { return l.rfind(line, 0) == 0; });
    if (at == log.end()) return false;
    ++at;
  }
  return true;
}

// The name of a table's row as a test name: its name field with everything but letters and
// digits made '_'. INSTANTIATE_TEST_SUITE_P(..., ::testsupport::RowName<Row>).
template <class Row>
std::string RowName(const ::testing::TestParamInfo<Row>& info) {
  std::string name = info.param.name;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

// A host address as the log's %p prints it.
inline std::string PointerText(HostAddr address) {
  char text[32];
  std::snprintf(text, sizeof text, "%p", reinterpret_cast<void*>(static_cast<uintptr_t>(address)));
  return text;
}

}  // namespace testsupport
