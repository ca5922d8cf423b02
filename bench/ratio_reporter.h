// A console reporter that, after the usual table, prints each benchmark's real time divided by
// that of a baseline measured in the same run: the baseline with the same arguments, or the
// one without arguments. With repetitions the median stands for a benchmark. One baseline
// serves every benchmark unless a benchmark is given baselines of its own: one row for each.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter(std::string baseline, std::string what)
      : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular),
        baseline_(std::move(baseline)),
        what_(std::move(what)) {}

  // Compares `benchmark` (a function name) with `baseline` instead of the common baseline;
  // each further call adds a baseline, in a row of its own.
  void CompareWith(const std::string& benchmark, const std::string& baseline) {
    baselinesOf_[benchmark].push_back(baseline);
  }
  // The same, with the ratio the other way round: the baseline's time over this one's, which
  // for a time per piece of work is this one's throughput relative to the baseline's (more is
  // better).
  void CompareThroughput(const std::string& benchmark, const std::string& baseline) {
    CompareWith(benchmark, baseline);
    throughput_.push_back(benchmark);
  }

  // Prints the counter `counter` of `benchmark` (a function name) as a row of the table: a
  // ratio the benchmark measures itself, against `against`.
  void ShowCounter(const std::string& benchmark, const std::string& counter,
                   const std::string& against) {
    shownCounters_[benchmark] = {counter, against};
  }

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const auto shown = shownCounters_.find(run.run_name.function_name);
      if (shown != shownCounters_.end() && !run.error_occurred) {
        const auto value = run.counters.find(shown->second.first);
        if (value != run.counters.end()) {
          const Key key{run.run_name.function_name, run.run_name.args};
          counterRows_[key] = {
              run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e3,
              value->second.value};
        }
        continue;
      }
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if ((run.run_type != Run::RT_Iteration && !median) || run.error_occurred) continue;
      const Key key{run.run_name.function_name, run.run_name.args};
      const auto found = times_.find(key);
      if (found != times_.end() && !median) continue;  // a median already stands for it
      if (found == times_.end()) order_.push_back(key);
      times_[key] =
          run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e3;
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nReal time relative to %s, measured in the same run\n", what_.c_str());
    std::printf("%-36s %14s %12s  %s\n", "benchmark", "real ms", "ratio", "against");
    // Interleaved repetitions come in a random order; the rows are printed by name.
    std::sort(order_.begin(), order_.end());
    for (const auto& [key, row] : counterRows_) {
      const std::string name = key.first + "/" + key.second;
      std::printf("%-36s %14.3f %12.3f  %s\n", name.c_str(), row.first, row.second,
                  shownCounters_[key.first].second.c_str());
    }
    for (const Key& key : order_) {
      if (IsBaseline(key.first)) continue;
      const std::string name = key.second.empty() ? key.first : key.first + "/" + key.second;
      for (const std::string& baseline : BaselinesOf(key.first)) {
        const double base = TimeOf(baseline, key.second);
        if (base <= 0) continue;
        const bool throughput =
            std::find(throughput_.begin(), throughput_.end(), key.first) != throughput_.end();
        std::printf("%-36s %14.3f %12.3f  %s%s\n", name.c_str(), times_[key],
                    throughput ? base / times_[key] : times_[key] / base, baseline.c_str(),
                    throughput ? " (throughput: its time over this one's)" : "");
      }
    }
    std::fflush(stdout);
  }

 private:
  using Key = std::pair<std::string, std::string>;

  bool IsBaseline(const std::string& function) const {
    if (function == baseline_) return true;
    for (const auto& pair : baselinesOf_) {
      for (const std::string& baseline : pair.second) {
        if (baseline == function) return true;
      }
    }
    return false;
  }

  std::vector<std::string> BaselinesOf(const std::string& function) const {
    const auto own = baselinesOf_.find(function);
    return own == baselinesOf_.end() ? std::vector<std::string>{baseline_} : own->second;
  }

  // The median real time of `baseline` with the same arguments, or without arguments.
  double TimeOf(const std::string& baseline, const std::string& args) const {
    auto found = times_.find({baseline, args});
    if (found == times_.end()) found = times_.find({baseline, ""});
    return found == times_.end() ? 0.0 : found->second;
  }

  std::string baseline_;
  std::string what_;
  std::map<std::string, std::vector<std::string>> baselinesOf_;
  std::vector<std::string> throughput_;
  std::map<Key, double> times_;
  std::map<std::string, std::pair<std::string, std::string>> shownCounters_;
  std::map<Key, std::pair<double, double>> counterRows_;  // real ms, the counter
  std::vector<Key> order_;
};

// The main of a benchmark program that reports ratios to `baseline`.
inline int RunWithRatios(int argc, char** argv, const char* baseline, const char* what) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter(baseline, what);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

// The same with the repetitions of every benchmark run in a random order, so that a slow
// moment of the machine falls on every figure alike (a flag on the command line still
// overrides it), reported by `reporter`.
inline int RunInterleaved(int argc, char** argv, RatioReporter& reporter) {
  std::vector<char*> args(argv, argv + argc);
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
