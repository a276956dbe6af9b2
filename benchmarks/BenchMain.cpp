// The benchmark program's entry: a measurement asked of a fresh process is served first
// (benchmarks/FreshProcess.h); otherwise the cases run as Google Benchmark runs them, printed
// as they end, and then one table of every case with a goal (benchmarks/Goals.h): the goal,
// the figure measured, how much of it was the simulated game's and was taken off (and which
// of its work that was), the plug-in's own figure that is held against the goal, and the
// verdict. A case that reported an error is named again after the table, with the
// repetitions it failed in, and makes the program fail, so the suite's brief run of every
// case catches a broken one.
//
// The repetitions (--benchmark_repetitions=N, or BENCHMARK_REPETITIONS) are the program's
// own: it runs every case once, N times over, and the library never repeats a case itself.
// The library's step that sums up a case's repetitions (Debian's 1.7.1) cannot take a case
// that failed in some of them and not in others: it reads the figures of a failed run that
// has none and ends the whole program (a segmentation fault, or an abort where the failed
// run counted other iterations), before any table and without naming the case. Run once
// each time, a case's runs never meet in that step, whatever they report; so no case asks
// the library for repetitions of its own (->Repetitions). The program sums them up itself,
// as that step would with the runs that did not fail: once every repetition ran, each case
// run without error at least twice gets the library's aggregate rows (mean, median, stddev,
// cv: the statistics the case was registered with), over its figures per iteration (each
// repetition may run a different count of iterations, which the library's step refuses).
//
// What the library prints and writes is the program's too. Its printed rows
// (--benchmark_format=console, json or csv, or BENCHMARK_FORMAT) come on the standard output
// as the library's own reporter of that format prints them, every repetition's rows and then
// the aggregates; in json and csv the table goes to the standard error, so that the standard
// output is the library's document alone. The CSV's rows, printed and written, all come at its
// end, under a heading of every case's counters (WholeCsv). Its file of the runs
// (--benchmark_out=FILE, --benchmark_out_format=json, console or csv, or BENCHMARK_OUT and
// BENCHMARK_OUT_FORMAT): the library would write it anew at each of the program's runs of
// it, keeping the last repetition only. The program writes it once, in the library's own
// format, with every repetition's rows, each numbered as the library numbers the repetitions
// it makes itself (repetition_index from 0, repetitions the count), and the aggregates after
// them, so that a tool that compares runs reads them all from one file.
// --benchmark_display_aggregates_only and --benchmark_report_aggregates_only (or their
// variables) leave the repetitions' rows out of what is printed, or of both, as the library
// does when it repeats.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "benchmarks/FreshProcess.h"
#include "benchmarks/Goals.h"
#include "benchmarks/SelfTest.h"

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
  // Each error the case reported, with the repetitions it reported it in.
  struct Failure {
    std::string error;
    std::vector<int> repetitions;
  };
  std::vector<Failure> failures;
  // The runs that did not fail, each one repetition, and the statistics the case was
  // registered with: the aggregates' sources.
  std::vector<benchmark::BenchmarkReporter::Run> runs;
  std::vector<benchmark::internal::Statistics> statistics;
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

// Every case's runs, noted for the table and summed up into the aggregates once every
// repetition ran.
class Table {
 public:
  // Whether any case ran so far (a listing, or a filter that matched nothing, runs none).
  bool AnyRan() const { return !order_.empty(); }

  bool AnyError() const {
    return std::any_of(cases_.begin(), cases_.end(), [](const auto& c) { return !c.second.failures.empty(); });
  }

  void Note(const Run& run, int repetition) {
    const std::string name = CaseName(run);
    auto [at, fresh] = cases_.try_emplace(name);
    if (fresh) order_.push_back(name);
    Case& c = at->second;
    if (run.error_occurred) {
      auto same = std::find_if(c.failures.begin(), c.failures.end(),
                               [&run](const Case::Failure& failure) { return failure.error == run.error_message; });
      if (same == c.failures.end()) same = c.failures.insert(c.failures.end(), Case::Failure{run.error_message, {}});
      same->repetitions.push_back(repetition);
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
      // The library asked for no repetitions of its own: a repetition of the program's.
      if (run.repetitions <= 1 && run.iterations > 0) {
        c.runs.push_back(run);
        c.runs.back().statistics = nullptr;  // the library's, gone with the call that ran it
        if (run.statistics) c.statistics = *run.statistics;
      }
    } else if (run.aggregate_name == "median") {
      c.median = Figure(run) - game;
      c.grossMedian = Figure(run);
      c.gameMedian = game;
      const auto goal = run.counters.find(benchsupport::kGoalCounter);
      if (goal != run.counters.end() && c.goal <= 0) c.goal = goal->second.value;
    }
  }

  // The library's aggregate rows of each case, in the order the cases first ran, over the
  // repetitions it ran without error, when there are two or more (the library makes none of
  // one): each of the case's statistics of the times per iteration and of every counter. The
  // rows say they sum up the program's count of repetitions and, as the library's do, that
  // each is of as many iterations as runs went into it.
  std::vector<Run> Aggregates(int repetitions) const {
    std::vector<Run> rows;
    for (const std::string& name : order_) {
      const Case& c = cases_.at(name);
      if (c.runs.size() < 2) continue;
      const double runs = static_cast<double>(c.runs.size());
      std::vector<double> real, cpu;
      std::map<std::string, std::vector<double>> counters;
      for (const Run& run : c.runs) {
        real.push_back(run.real_accumulated_time / static_cast<double>(run.iterations));
        cpu.push_back(run.cpu_accumulated_time / static_cast<double>(run.iterations));
        for (const auto& [counter, value] : run.counters) counters[counter].push_back(value.value);
      }
      const Run& first = c.runs.front();
      for (const benchmark::internal::Statistics& statistic : c.statistics) {
        Run row;
        row.run_name = first.run_name;
        row.family_index = first.family_index;
        row.per_family_instance_index = first.per_family_instance_index;
        row.run_type = Run::RT_Aggregate;
        row.threads = first.threads;
        row.repetitions = repetitions;
        row.repetition_index = Run::no_repetition_index;
        row.aggregate_name = statistic.name_;
        row.aggregate_unit = statistic.unit_;
        row.time_unit = first.time_unit;
        row.report_label = first.report_label;
        for (const Run& run : c.runs) {
          if (run.report_label != row.report_label) row.report_label.clear();
        }
        row.iterations = static_cast<benchmark::IterationCount>(c.runs.size());
        // A time is divided by the iterations when it is printed; a percentage is not.
        const double scale = statistic.unit_ == benchmark::kTime ? runs : 1.0;
        row.real_accumulated_time = statistic.compute_(real) * scale;
        row.cpu_accumulated_time = statistic.compute_(cpu) * scale;
        for (const auto& [counter, values] : counters) {
          const benchmark::Counter& kind = first.counters.count(counter) ? first.counters.at(counter) : benchmark::Counter();
          row.counters[counter] = benchmark::Counter(statistic.compute_(values), kind.flags, kind.oneK);
        }
        rows.push_back(std::move(row));
      }
    }
    return rows;
  }

  void Print(FILE* out, int repetitions) const {
    if (order_.empty()) return;  // nothing ran (a listing, a filter that matched nothing)
    std::fprintf(out, "\n%-44s %10s %10s %12s %10s %10s %7s  %s\n", "case", "goal", "measured", "game's side",
                 "plug-in's", "best", "allocs", "verdict");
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
      if (!c.failures.empty()) verdict = "ERROR: " + c.failures.front().error;
      else if (median < 0) verdict = "no figure";
      else if (c.goal <= 0) verdict = "measured";
      else if (median <= c.goal) verdict = "met";
      else verdict = "MISSED by " + Number(100.0 * (median / c.goal - 1.0), "%");
      std::fprintf(out, "%-44s %10s %10s %12s %10s %10s %7s  %s\n", name.c_str(),
                   c.goal > 0 ? Time(c.goal).c_str() : "-", gross >= 0 ? Time(gross).c_str() : "-", taken.c_str(),
                   median >= 0 ? Time(median).c_str() : "-", figures.empty() ? "-" : Time(figures.front()).c_str(),
                   allocations.c_str(), verdict.c_str());
    }
    std::fprintf(out,
                 "measured: processor time per call, the median over %s (a case run in a fresh process: the\n"
                 "processor time that process measured), all of it, the game's side included. game's side: the\n"
                 "simulated game's work inside that figure, SUBTRACTED, marked with what it was: b its book-keeping\n"
                 "in the loop, timed apart (its clock, its frame started, CJ's step); c its side of the plug-in's\n"
                 "calls, the same calls made alone and timed alternately with them; r the game's routines the call\n"
                 "ran, timed inside it (its texture dictionaries, models and files loaded). plug-in's: measured less\n"
                 "the game's side, the figure held against the goal; best: its least. allocs: per frame or call.\n",
                 repetitions > 1 ? (std::to_string(repetitions) + " repetitions").c_str() : "one run");
    PrintFailures(out, repetitions);
  }

 private:
  // Every case that failed, named after the table with each error and the repetitions it
  // came in: a case that failed in some repetitions only has figures from the others, which
  // count for nothing.
  void PrintFailures(FILE* out, int repetitions) const {
    const auto failed = std::count_if(cases_.begin(), cases_.end(), [](const auto& c) { return !c.second.failures.empty(); });
    if (failed == 0) return;
    std::fprintf(out, "\nFAILED: %d %s did not do the work %s timed, %s figures count for nothing:\n",
                 static_cast<int>(failed), failed == 1 ? "case" : "cases", failed == 1 ? "it" : "they",
                 failed == 1 ? "its" : "their");
    for (const std::string& name : order_) {
      for (const Case::Failure& failure : cases_.at(name).failures) {
        std::string when = failure.repetitions.size() == 1 ? "repetition " : "repetitions ";
        for (size_t i = 0; i < failure.repetitions.size(); ++i) {
          if (i > 0) when += i + 1 == failure.repetitions.size() ? " and " : ", ";
          when += std::to_string(failure.repetitions[i]);
        }
        std::fprintf(out, "  %s: %s (%s of %d)\n", name.c_str(), failure.error.c_str(), when.c_str(), repetitions);
      }
    }
  }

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
};

// The library's console rows, each repetition's under a line of its own when there are more
// than one, the machine told once, and the aggregates under theirs.
class ConsoleRows : public benchmark::ConsoleReporter {
 public:
  explicit ConsoleRows(int repetitions) : benchmark::ConsoleReporter(OO_None), repetitions_(repetitions) {}

  void StartRepetition(int repetition) { repetition_ = repetition; }

  bool ReportContext(const Context& context) override {
    if (repetition_ <= 1) ConsoleReporter::ReportContext(context);
    // Room for the aggregates' names, which the library makes only when it repeats.
    name_field_width_ = context.name_field_width + (repetitions_ > 1 ? 7 : 0);
    NewHeading();
    if (repetitions_ > 1) {
      GetOutputStream() << (repetition_ > 1 ? "\n" : "") << "repetition " << repetition_ << " of " << repetitions_ << "\n";
    }
    return true;
  }

  void StartAggregates() {
    NewHeading();
    GetOutputStream() << "\naggregates of the " << repetitions_ << " repetitions\n";
  }

 private:
  void NewHeading() {
    printed_header_ = false;
    prev_counters_.clear();
  }

  int repetitions_ = 1;
  int repetition_ = 1;
};

// The library's CSV, whose heading names the counters of the rows it is first handed and which
// ends the program (an abort, before any table) at a later row with a counter its heading does
// not name: the cases count different things. Every row is kept until the document ends and
// handed over at once, so that the heading names every case's counters, and a row without one
// leaves its field empty.
BENCHMARK_DISABLE_DEPRECATED_WARNING
class WholeCsv : public benchmark::CSVReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      rows_.push_back(run);
      rows_.back().statistics = nullptr;  // the library's, gone with the call that ran it
    }
  }

  void Finalize() override {
    if (!rows_.empty()) CSVReporter::ReportRuns(rows_);
    rows_.clear();
    CSVReporter::Finalize();
  }

 private:
  std::vector<Run> rows_;
};
BENCHMARK_RESTORE_DEPRECATED_WARNING

// Which rows the library leaves out when it repeats a case: none, or the repetitions' own
// rows where they are printed, or there and in the file.
enum class AggregatesOnly { No, Displayed, Reported };

// What the library is handed to report to: every run noted for the table, printed in the
// format asked and written to the file, each repetition's rows numbered; the aggregates and
// the documents' ends once every repetition ran (Finish), not at the end of each of the
// library's runs of the cases.
class ProgramReporter : public benchmark::BenchmarkReporter {
 public:
  ProgramReporter(int repetitions, const std::string& format, AggregatesOnly only)
      : repetitions_(repetitions), only_(only) {
    if (format == "console") {
      auto console = std::make_unique<ConsoleRows>(repetitions);
      console_ = console.get();
      display_ = std::move(console);
    } else {
      display_ = LibraryReporter(format);
    }
  }

  // The library's reporter of a format: json, console or csv (the library still writes the
  // format it marks as going away; its rows all at the end).
  static std::unique_ptr<benchmark::BenchmarkReporter> LibraryReporter(const std::string& format) {
    if (format == "json") return std::make_unique<benchmark::JSONReporter>();
    if (format == "console") return std::make_unique<benchmark::ConsoleReporter>(benchmark::ConsoleReporter::OO_None);
    return std::make_unique<WholeCsv>();
  }

  // Every run goes to this reporter of the runs' file too, the machine told once.
  void WriteRunsTo(benchmark::BenchmarkReporter* file) { file_ = file; }

  // The runs from here on are of the given repetition, 1 to the count.
  void StartRepetition(int repetition) {
    repetition_ = repetition;
    if (console_) console_->StartRepetition(repetition);
  }

  const Table& Runs() const { return table_; }

  // Where the table goes: after the console's rows, or beside the library's document.
  FILE* TableStream() const { return console_ ? stdout : stderr; }

  bool ReportContext(const Context& context) override {
    if (console_ || !displayStarted_) displayStarted_ = display_->ReportContext(context) || displayStarted_;
    if (file_ && !fileStarted_) fileStarted_ = file_->ReportContext(context);
    return true;
  }

  // Every run is noted for the table, printed and written as it ends (of a case that asked
  // the library for repetitions of its own, only the aggregates are printed).
  void ReportRuns(const std::vector<Run>& runs) override {
    std::vector<Run> numbered, shown;
    for (const Run& run : runs) {
      table_.Note(run, repetition_);
      const bool libraryRepeated = run.run_type == Run::RT_Iteration && run.repetitions > 1;
      Run row = run;
      if (row.run_type == Run::RT_Iteration && !libraryRepeated) {
        row.repetition_index = repetition_ - 1;
        row.repetitions = repetitions_;
      }
      if (!libraryRepeated) shown.push_back(row);
      numbered.push_back(std::move(row));
    }
    const bool repeated = repetitions_ > 1;
    if (!shown.empty() && !(repeated && only_ != AggregatesOnly::No)) display_->ReportRuns(shown);
    if (file_ && !(repeated && only_ == AggregatesOnly::Reported)) file_->ReportRuns(numbered);
  }

  // The library calls this at the end of each of its runs of the cases: the documents end
  // once, in Finish.
  void Finalize() override {}

  // The aggregates of every case that ran more than once without error, and the ends of the
  // printed document and of the file; nothing when no case ran (the library leaves its file
  // empty then).
  void Finish() {
    const std::vector<Run> aggregates = table_.Aggregates(repetitions_);
    if (!aggregates.empty()) {
      if (console_) console_->StartAggregates();
      if (displayStarted_) display_->ReportRuns(aggregates);
      if (file_ && fileStarted_) file_->ReportRuns(aggregates);
    }
    if (displayStarted_) display_->Finalize();
    if (file_ && fileStarted_) file_->Finalize();
  }

 private:
  Table table_;
  std::unique_ptr<benchmark::BenchmarkReporter> display_;
  ConsoleRows* console_ = nullptr;  // the display, when it is the console
  int repetitions_ = 1;
  int repetition_ = 1;
  AggregatesOnly only_ = AggregatesOnly::No;
  bool displayStarted_ = false;
  benchmark::BenchmarkReporter* file_ = nullptr;
  bool fileStarted_ = false;
};

// The repetitions asked for, taken out of the arguments the library reads: the last
// --benchmark_repetitions=N, else BENCHMARK_REPETITIONS, else 1; the library is handed
// --benchmark_repetitions=1 in their place (it reads the variable by itself). False, said,
// when the count is not a whole number of 1 or more.
bool TakeRepetitions(std::vector<char*>& args, int& repetitions) {
  static char kOneRepetition[] = "--benchmark_repetitions=1";
  const char* asked = std::getenv("BENCHMARK_REPETITIONS");
  std::vector<char*> kept;
  for (char* arg : args) {
    if (std::strncmp(arg, "--benchmark_repetitions=", 24) == 0) asked = arg + 24;
    else kept.push_back(arg);
  }
  repetitions = 1;
  if (asked) {
    char* end = nullptr;
    const long count = std::strtol(asked, &end, 10);
    if (*asked == '\0' || *end != '\0' || count < 1 || count > 1000000) {
      std::fprintf(stderr, "ostrelle_benchmarks: --benchmark_repetitions takes a whole number of 1 or more, not '%s'\n", asked);
      return false;
    }
    repetitions = static_cast<int>(count);
  }
  kept.insert(kept.begin() + (kept.empty() ? 0 : 1), kOneRepetition);
  args = kept;
  return true;
}

// The runs' file asked for, taken out of the arguments and the environment the library reads:
// the last --benchmark_out=FILE and --benchmark_out_format=F, else BENCHMARK_OUT and
// BENCHMARK_OUT_FORMAT, the format json unless said. False, said, for a format the library
// does not write.
struct RunsFile {
  std::string path;  // empty for none
  std::string format = "json";
};

bool TakeRunsFile(std::vector<char*>& args, RunsFile& file) {
  if (const char* path = std::getenv("BENCHMARK_OUT")) file.path = path;
  if (const char* format = std::getenv("BENCHMARK_OUT_FORMAT"); format && *format) file.format = format;
  unsetenv("BENCHMARK_OUT");
  unsetenv("BENCHMARK_OUT_FORMAT");
  std::vector<char*> kept;
  for (char* arg : args) {
    if (std::strncmp(arg, "--benchmark_out=", 16) == 0) file.path = arg + 16;
    else if (std::strncmp(arg, "--benchmark_out_format=", 23) == 0) file.format = arg + 23;
    else kept.push_back(arg);
  }
  args = kept;
  if (file.format == "json" || file.format == "console" || file.format == "csv") return true;
  std::fprintf(stderr, "ostrelle_benchmarks: --benchmark_out_format takes json, console or csv, not '%s'\n",
               file.format.c_str());
  return false;
}

// The printed format asked for, taken out of the arguments and the environment the library
// reads: the last --benchmark_format=F, else BENCHMARK_FORMAT, else console. False, said, for
// a format the library does not print.
bool TakeFormat(std::vector<char*>& args, std::string& format) {
  format = "console";
  if (const char* asked = std::getenv("BENCHMARK_FORMAT"); asked && *asked) format = asked;
  unsetenv("BENCHMARK_FORMAT");
  std::vector<char*> kept;
  for (char* arg : args) {
    if (std::strncmp(arg, "--benchmark_format=", 19) == 0) format = arg + 19;
    else kept.push_back(arg);
  }
  args = kept;
  if (format == "json" || format == "console" || format == "csv") return true;
  std::fprintf(stderr, "ostrelle_benchmarks: --benchmark_format takes console, json or csv, not '%s'\n", format.c_str());
  return false;
}

// Whether the library's flag is on, taken out of the arguments and the environment it reads
// (the variable named as the flag in capitals): the last --flag, --flag=true or --flag=false
// (or 1, 0, yes, no), else the variable.
bool TakeSwitch(std::vector<char*>& args, const char* flag, const char* variable) {
  const auto on = [](std::string_view value) {
    return value.empty() || value == "true" || value == "1" || value == "yes" || value == "t" || value == "y";
  };
  bool asked = false;
  if (const char* value = std::getenv(variable)) asked = on(value) && *value;
  unsetenv(variable);
  const std::string dashed = std::string("--") + flag;
  std::vector<char*> kept;
  for (char* arg : args) {
    const std::string_view given(arg);
    if (given == dashed) asked = true;
    else if (given.starts_with(dashed + "=")) asked = on(given.substr(dashed.size() + 1));
    else kept.push_back(arg);
  }
  args = kept;
  return asked;
}

// Takes the flag out of the arguments; whether it was there.
bool TakeFlag(std::vector<char*>& args, const char* flag) {
  const auto found = std::find_if(args.begin(), args.end(), [flag](const char* arg) { return std::strcmp(arg, flag) == 0; });
  if (found == args.end()) return false;
  args.erase(found);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  FreshProcess::ServeIfAsked(argc, argv);
  std::vector<char*> args(argv, argv + argc);
  int repetitions = 1;
  if (!TakeRepetitions(args, repetitions)) return 1;
  RunsFile runsFile;
  if (!TakeRunsFile(args, runsFile)) return 1;
  std::string format;
  if (!TakeFormat(args, format)) return 1;
  AggregatesOnly only = AggregatesOnly::No;
  if (TakeSwitch(args, "benchmark_display_aggregates_only", "BENCHMARK_DISPLAY_AGGREGATES_ONLY")) {
    only = AggregatesOnly::Displayed;
  }
  if (TakeSwitch(args, "benchmark_report_aggregates_only", "BENCHMARK_REPORT_AGGREGATES_ONLY")) {
    only = AggregatesOnly::Reported;
  }
  const bool selfTest = TakeFlag(args, "--ostrelle_self_test");
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  if (selfTest) SelfTest::Register();
  ProgramReporter reporter(repetitions, format, only);
  std::ofstream runsOut;
  std::unique_ptr<benchmark::BenchmarkReporter> runsReporter;
  if (!runsFile.path.empty()) {
    runsOut.open(runsFile.path);
    if (!runsOut.is_open()) {
      std::fprintf(stderr, "ostrelle_benchmarks: cannot write %s\n", runsFile.path.c_str());
      return 1;
    }
    runsReporter = ProgramReporter::LibraryReporter(runsFile.format);
    runsReporter->SetOutputStream(&runsOut);
    runsReporter->SetErrorStream(&runsOut);
    reporter.WriteRunsTo(runsReporter.get());
  }
  for (int repetition = 1; repetition <= repetitions; ++repetition) {
    reporter.StartRepetition(repetition);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (!reporter.Runs().AnyRan()) break;
  }
  reporter.Finish();
  std::cout.flush();
  bool written = true;
  if (runsOut.is_open()) {
    runsOut.close();
    written = !runsOut.fail();
  }
  reporter.Runs().Print(reporter.TableStream(), repetitions);
  benchmark::Shutdown();
  if (!written) {
    std::fprintf(stderr, "ostrelle_benchmarks: writing %s failed\n", runsFile.path.c_str());
    return 1;
  }
  return reporter.Runs().AnyError() ? 1 : 0;
}
