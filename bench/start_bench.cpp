// What position independence costs at a program's start: each program as it is built
// (-static-pie: the kernel maps it at a random address and it relocates itself before main)
// beside its twin linked as before, a fixed-address static image of the same objects. Each
// start is a posix_spawn and a wait, with --version (nothing read, one line to /dev/null);
// the least program, minimal_start, shows the floor of it. Repetitions run interleaved in a
// random order and the median stands for each figure.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"

extern char** environ;

namespace {

constexpr int kStarts = 50;

// Starts `program` with `argument` (none when empty), its output on /dev/null, and waits.
// Returns the seconds of processor time the started program used, in user and kernel mode:
// its exec, its page faults and its own relocation included, the parent's spawn excluded.
double Start(const std::string& program, const std::string& argument) {
  std::string path = program;
  std::string arg = argument;
  char* argv[] = {path.data(), arg.empty() ? nullptr : arg.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int failed = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) throw std::runtime_error("cannot start " + program);
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error(program + " failed");
  }
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The figure is the started program's processor time, which the other work on the machine
// disturbs far less than the time by the clock; that time is beside it, as wall_us a start.
void Register(const std::string& name, const std::string& program, const std::string& argument) {
  benchmark::RegisterBenchmark(
      name.c_str(),
      [program, argument](benchmark::State& state) {
        double wall = 0;
        for (auto _ : state) {
          const auto begin = std::chrono::steady_clock::now();
          state.SetIterationTime(Start(program, argument));
          wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        }
        state.counters["wall_us"] = wall * 1e6 / static_cast<double>(state.iterations());
      })
      ->Unit(benchmark::kMicrosecond)
      ->UseManualTime()
      ->Iterations(kStarts)
      ->Repetitions(31)
      ->ReportAggregatesOnly(true);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string bin = TORVIK_BIN_DIR;
  RatioReporter reporter("fixed/minimal_start",
                         "the same program linked static at a fixed address (before PIE); "
                         "processor time of the started program");
  // minimal_start is the fixed-address one (the door benchmark's floor); its twin is the PIE.
  Register("fixed/minimal_start", bin + "/minimal_start", "");
  Register("pie/minimal_start", bin + "/minimal_start_pie", "");
  for (const char* program : {"flagdoor", "flagmgr", "doscmd", "pkzip"}) {
    const std::string fixed = std::string("fixed/") + program;
    const std::string pie = std::string("pie/") + program;
    Register(fixed, bin + "/" + program + "_fixed", "--version");
    Register(pie, bin + "/" + program, "--version");
    reporter.CompareWith(pie, fixed);
  }
  return RunInterleaved(argc, argv, reporter);
}
