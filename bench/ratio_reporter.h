// A console reporter that, after the usual table, prints each benchmark's real time divided by
// that of a baseline measured in the same run: the baseline with the same arguments, or the
// one without arguments. With repetitions the median stands for a benchmark. One baseline
// serves every benchmark unless a benchmark is given a baseline of its own.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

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

  // Compares `benchmark` (a function name) with `baseline` instead of the common baseline.
  void CompareWith(const std::string& benchmark, const std::string& baseline) {
    baselineOf_[benchmark] = baseline;
  }

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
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
    std::printf("%-36s %14s %12s\n", "benchmark", "real ms", "ratio");
    for (const Key& key : order_) {
      if (IsBaseline(key.first)) continue;
      const double base = BaselineFor(key.first, key.second);
      const std::string name = key.second.empty() ? key.first : key.first + "/" + key.second;
      if (base <= 0) continue;
      std::printf("%-36s %14.3f %12.3f\n", name.c_str(), times_[key], times_[key] / base);
    }
    std::fflush(stdout);
  }

 private:
  using Key = std::pair<std::string, std::string>;

  bool IsBaseline(const std::string& function) const {
    if (function == baseline_) return true;
    for (const auto& pair : baselineOf_) {
      if (pair.second == function) return true;
    }
    return false;
  }

  double BaselineFor(const std::string& function, const std::string& args) const {
    const auto own = baselineOf_.find(function);
    const std::string& baseline = own == baselineOf_.end() ? baseline_ : own->second;
    auto found = times_.find({baseline, args});
    if (found == times_.end()) found = times_.find({baseline, ""});
    return found == times_.end() ? 0.0 : found->second;
  }

  std::string baseline_;
  std::string what_;
  std::map<std::string, std::string> baselineOf_;
  std::map<Key, double> times_;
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
