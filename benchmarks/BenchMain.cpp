// The benchmark program's entry: a measurement asked of a fresh process is served first
// (benchmarks/FreshProcess.h); otherwise the cases run as Google Benchmark runs them, printed
// as they end, and then one table of every case with a goal (benchmarks/Goals.h): the goal,
// the figure measured, how much of it was the simulated game's and was taken off (and which
// of its work that was), the plug-in's own figure that is held against the goal, and the
// verdict. A case that reported an error makes the program fail, so the suite's brief run of
// every case catches a broken one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "benchmarks/FreshProcess.h"
#include "benchmarks/Goals.h"

namespace {

using Run = benchmark::BenchmarkReporter::Run;

// What the table needs of a case, gathered over its repetitions.
struct Case {
  std::vector<double> figures;  // the plug-in's microseconds per call, one per repetition
  std::vector<double> gross;    // the same before the simulated game's side was taken off
  std::vector<double> game;     // the simulated game's side taken off, one per repetition
  double goal = 0.0;            // microseconds; 0 for none
  double allocations = -1.0;    // per frame or call, the largest seen; -1 when not counted
  double median = -1.0;         // the library's median aggregate, when only aggregates came
  double grossMedian = -1.0, gameMedian = -1.0;
  std::string taken;            // which of the game's work was taken off, as the legend's letters
  std::string error;
};

// The game's work a case may take off its figure: the counter that carries it and the letter
// the table marks it with.
struct TakenOff {
  const char* counter;
  char mark;
};
constexpr TakenOff kTakenOff[] = {
    {benchsupport::kBookkeepingCounter, 'b'},
    {benchsupport::kGameSideCounter, 'c'},
    {benchsupport::kGameRoutinesCounter, 'r'},
};

double Microseconds(double value, benchmark::TimeUnit unit) {
  return value * 1e6 / benchmark::GetTimeUnitMultiplier(unit);
}

// The case's figure for a run, per call: the processor time, or the manual time a case
// measured itself (in a fresh process, or in blocks of calls).
double Figure(const Run& run) {
  const bool manual = run.run_name.time_type.find("manual_time") != std::string::npos;
  const auto calls = run.counters.find(benchsupport::kCallsPerIterationCounter);
  const double perIteration = calls != run.counters.end() && calls->second.value > 0 ? calls->second.value : 1.0;
  return Microseconds(manual ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime(), run.time_unit) / perIteration;
}

class TableReporter : public benchmark::ConsoleReporter {
 public:
  TableReporter() : benchmark::ConsoleReporter(OO_None) {}

  // Every run is noted for the table; of a repeated case only the aggregates are printed.
  void ReportRuns(const std::vector<Run>& runs) override {
    std::vector<Run> shown;
    for (const Run& run : runs) {
      Note(run);
      if (run.run_type == Run::RT_Aggregate || run.repetitions <= 1) shown.push_back(run);
    }
    if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
  }

  bool AnyError() const {
    return std::any_of(cases_.begin(), cases_.end(), [](const auto& c) { return !c.second.error.empty(); });
  }

  void PrintTable() const {
    if (order_.empty()) return;  // nothing ran (a listing, a filter that matched nothing)
    std::printf("\n%-44s %10s %10s %12s %10s %10s %7s  %s\n", "case", "goal", "measured", "game's side", "plug-in's",
                "best", "allocs", "verdict");
    for (const std::string& name : order_) {
      const Case& c = cases_.at(name);
      std::vector<double> figures = c.figures;
      std::sort(figures.begin(), figures.end());
      const double median = !figures.empty() ? Median(figures) : c.median;
      const double gross = !c.gross.empty() ? Median(Sorted(c.gross)) : c.grossMedian;
      const double game = !c.game.empty() ? Median(Sorted(c.game)) : c.gameMedian;
      std::string taken = "-";
      if (game > 0) taken = Time(game) + " " + c.taken;
      const std::string allocations = c.allocations < 0 ? "-" : Number(c.allocations, "");
      std::string verdict;
      if (!c.error.empty()) verdict = "ERROR: " + c.error;
      else if (median < 0) verdict = "no figure";
      else if (c.goal <= 0) verdict = "measured";
      else if (median <= c.goal) verdict = "met";
      else verdict = "MISSED by " + Number(100.0 * (median / c.goal - 1.0), "%");
      std::printf("%-44s %10s %10s %12s %10s %10s %7s  %s\n", name.c_str(), c.goal > 0 ? Time(c.goal).c_str() : "-",
                  gross >= 0 ? Time(gross).c_str() : "-", taken.c_str(),
                  median >= 0 ? Time(median).c_str() : "-", figures.empty() ? "-" : Time(figures.front()).c_str(),
                  allocations.c_str(), verdict.c_str());
    }
    std::printf("measured: processor time per call, the median over %s (a case run in a fresh process: the\n"
                "processor time that process measured), all of it, the game's side included. game's side: the\n"
                "simulated game's work inside that figure, SUBTRACTED, marked with what it was: b its book-keeping\n"
                "in the loop, timed apart (its clock, its frame started, CJ's step); c its side of the plug-in's\n"
                "calls, the same calls made alone and timed alternately with them; r the game's routines the call\n"
                "ran, timed inside it (its texture dictionaries, models and files loaded). plug-in's: measured less\n"
                "the game's side, the figure held against the goal; best: its least. allocs: per frame or call.\n",
                repetitions_ > 1 ? (std::to_string(repetitions_) + " repetitions").c_str() : "one run");
  }

 private:
  // The case's name without what the library adds for how it ran it.
  static std::string CaseName(const Run& run) {
    std::string name = run.run_name.str();
    for (const std::string_view added : {"/manual_time", "/iterations:"}) {
      const size_t at = name.find(added);
      if (at == std::string::npos) continue;
      const size_t end = name.find('/', at + 1);
      name.erase(at, end == std::string::npos ? std::string::npos : end - at);
    }
    return name;
  }

  void Note(const Run& run) {
    const std::string name = CaseName(run);
    auto [at, fresh] = cases_.try_emplace(name);
    if (fresh) order_.push_back(name);
    Case& c = at->second;
    if (run.error_occurred) {
      c.error = run.error_message;
      return;
    }
    double game = 0.0;
    for (const TakenOff& taken : kTakenOff) {
      const auto found = run.counters.find(taken.counter);
      if (found == run.counters.end()) continue;
      game += found->second.value;
      if (found->second.value > 0 && c.taken.find(taken.mark) == std::string::npos) c.taken += taken.mark;
    }
    if (run.run_type == Run::RT_Iteration) {
      // Only a run's own counters: an aggregate's are of the repetitions (a spread's is 0).
      const auto goal = run.counters.find(benchsupport::kGoalCounter);
      if (goal != run.counters.end()) c.goal = goal->second.value;
      for (const char* counted : {"allocations/frame", "allocations"}) {
        const auto found = run.counters.find(counted);
        if (found != run.counters.end()) c.allocations = std::max(c.allocations, found->second.value);
      }
      c.figures.push_back(Figure(run) - game);
      c.gross.push_back(Figure(run));
      c.game.push_back(game);
      repetitions_ = std::max<int64_t>(repetitions_, run.repetitions);
    } else if (run.aggregate_name == "median") {
      c.median = Figure(run) - game;
      c.grossMedian = Figure(run);
      c.gameMedian = game;
      const auto goal = run.counters.find(benchsupport::kGoalCounter);
      if (goal != run.counters.end() && c.goal <= 0) c.goal = goal->second.value;
    }
  }

  static std::vector<double> Sorted(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values;
  }

  static double Median(const std::vector<double>& sorted) {
    const size_t n = sorted.size();
    return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2.0;
  }

  static std::string Number(double value, const char* unit) {
    char text[32];
    std::snprintf(text, sizeof text, value < 10 ? "%.2f%s" : value < 100 ? "%.1f%s" : "%.0f%s", value, unit);
    return text;
  }

  static std::string Time(double microseconds) {
    if (microseconds < 1.0) return Number(microseconds * 1000.0, " ns");
    if (microseconds < 10000.0) return Number(microseconds, " us");
    return Number(microseconds / 1000.0, " ms");
  }

  std::map<std::string, Case> cases_;
  std::vector<std::string> order_;
  int64_t repetitions_ = 1;
};

}  // namespace

int main(int argc, char** argv) {
  FreshProcess::ServeIfAsked(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TableReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintTable();
  benchmark::Shutdown();
  return reporter.AnyError() ? 1 : 0;
}
