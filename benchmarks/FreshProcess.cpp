/*
 * Carries a measurement across a process boundary as lines of text on a pipe. Run spawns this same
 * executable with the measurement's name and call count as arguments; in the child, ServeIfAsked
 * looks the name up in the table Register filled, runs it and exits. Answer writes the figures and
 * Read parses them, so the two must agree on each line's layout.
 */
#include "benchmarks/FreshProcess.h"

#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string_view>

#include "benchmarks/BenchWorld.h"

extern char** environ;

namespace FreshProcess {
namespace {

constexpr std::string_view kAsk = "--ostrelle_fresh=";
constexpr std::string_view kCalls = "--ostrelle_calls=";
// Every line of the new process's answer starts so; anything else it prints passes through.
constexpr std::string_view kAnswer = "fresh: ";

// A function-local static, built on first use: Register runs during static construction, when a
// namespace-scope map in this file might not exist yet.
std::map<std::string, Measure>& Measures() {
  static std::map<std::string, Measure> measures;
  return measures;
}

double Seconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A counter's value goes before its name, so a name with spaces still reads back whole: "fresh:
// counter 12 draws per frame" gives 12 and "draws per frame". An error replaces all figures.
void Answer(const Figures& figures) {
  if (!figures.error.empty()) {
    std::printf("%serror %s\n", kAnswer.data(), figures.error.c_str());
  } else {
    std::printf("%sseconds %.9g\n", kAnswer.data(), figures.seconds);
    for (const auto& [name, value] : figures.counters) std::printf("%scounter %.9g %s\n", kAnswer.data(), value, name.c_str());
  }
  std::fflush(stdout);
}

// One line of the answer into figures.
void Read(std::string_view line, Figures& figures) {
  // The caller has already matched the prefix; a shorter line would make this undefined.
  line.remove_prefix(kAnswer.size());
  std::istringstream words{std::string(line)};
  std::string kind;
  words >> kind;
  if (kind == "error") {
    std::getline(words >> std::ws, figures.error);
  } else if (kind == "seconds") {
    words >> figures.seconds;
  } else if (kind == "counter") {
    double value = 0.0;
    std::string name;
    words >> value;
    std::getline(words >> std::ws, name);
    figures.counters.emplace_back(name, value);
  }
}

}  // namespace

double ThreadSeconds() { return Seconds(CLOCK_THREAD_CPUTIME_ID); }
double ProcessSeconds() { return Seconds(CLOCK_PROCESS_CPUTIME_ID); }

// The result lets a static variable's initialiser make the call. A repeated name replaces the
// earlier measurement.
bool Register(const char* name, Measure measure) {
  Measures()[name] = measure;
  return true;
}

Figures Run(const char* name, uint64_t calls) {
  Figures figures;
  int answer[2];
  if (pipe(answer) != 0) {
    figures.error = "no pipe for the fresh process";
    return figures;
  }
  // Named strings, because argv keeps pointers into them until the spawn.
  const std::string ask = std::string(kAsk) + name, count = std::string(kCalls) + std::to_string(calls);
  char self[] = "/proc/self/exe";
  char* argv[] = {self, const_cast<char*>(ask.c_str()), const_cast<char*>(count.c_str()), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, answer[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, answer[0]);
  std::fflush(stdout);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, self, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // With the parent's write end left open, the read loop would never reach end of file.
  close(answer[1]);
  if (spawned != 0) {
    close(answer[0]);
    figures.error = std::string("the fresh process did not start: ") + std::strerror(spawned);
    return figures;
  }
  FILE* from = fdopen(answer[0], "r");
  bool answered = false;
  char* line = nullptr;
  size_t room = 0;
  // Reads to end of file before waiting: a child blocked on a full pipe would never exit.
  for (ssize_t length; (length = getline(&line, &room, from)) > 0;) {
    std::string_view text(line, static_cast<size_t>(length));
    if (text.back() == '\n') text.remove_suffix(1);
    if (text.substr(0, kAnswer.size()) == kAnswer) {
      Read(text, figures);
      answered = true;
    } else {
      std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    }
  }
  std::free(line);
  std::fclose(from);
  int status = 0;
  waitpid(child, &status, 0);
  // An error the child reported is kept. Otherwise success needs at least one answer line and exit
  // status 0, so a crash after printing still counts as failure.
  if (figures.error.empty() && !(answered && WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
    figures.error = "the fresh process ended without its figures (wait status " + std::to_string(status) + ")";
  }
  return figures;
}

void ServeIfAsked(int argc, char** argv) {
  std::string name;
  uint64_t calls = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument.substr(0, kAsk.size()) == kAsk) name = argument.substr(kAsk.size());
    // Text that isn't a number parses as 0, which is raised to 1 below.
    if (argument.substr(0, kCalls.size()) == kCalls) calls = std::strtoull(argv[i] + kCalls.size(), nullptr, 10);
  }
  if (name.empty()) return;
  const auto found = Measures().find(name);
  Figures figures;
  if (found == Measures().end()) figures.error = "no measurement named " + name;
  else found->second(calls ? calls : 1, figures);
  Answer(figures);
  // Like the game at exit: the process ends without the plug-in's globals taken down, and
  // so without the exit handler that removes its world's folder.
  BenchWorld::RemoveFolder();
  // _Exit flushes no stdio buffers; Answer has already flushed standard output.
  std::fflush(stderr);
  std::_Exit(figures.error.empty() ? 0 : 1);
}

}  // namespace FreshProcess
