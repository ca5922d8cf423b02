// The flag list's three ways of use, a full scan, an append of one record and a compaction, at
// 10, 1000 and 32767 records, each next to the time the system's `cp` program takes to copy the
// same file (started with posix_spawnp, waited for with waitpid). A copy through
// std::filesystem::copy_file is measured too, as the cost of the bytes alone without starting a
// program. After the usual table the run prints the ratios of each operation to `cp`.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_dir.h"
#include "bench/ratio_reporter.h"
#include "platform/dos_error.h"
#include "shared/flaglist/flag_list.h"

extern char** environ;

namespace {

constexpr const char* kCopyName = "COPY.LST";

CountedString<30> LeavingUser;

bool KeepAllButLeavingUser(const FlagRecord& record, const void* leavingUser) {
  return !(record.UserName == *static_cast<const CountedString<30>*>(leavingUser));
}

void Require(DosError code) {
  if (code != DosError::Ok) throw std::runtime_error("a file operation failed");
}

int16_t ListCount() {
  int16_t count = 0;
  Require(CountFlags(count));
  return count;
}

// `records` flags of different users for the same few files; the one in the middle belongs to
// the user whom the compaction removes.
std::string ListBytes(int records) {
  LeavingUser.Assign("LEAVING USER");
  std::string bytes;
  bytes.reserve(static_cast<size_t>(records) * kFlagRecordSize);
  for (int i = 0; i < records; ++i) {
    FlagRecord record{};
    char name[31];
    std::snprintf(name, sizeof name, "USER %05d", i);
    if (i == records / 2) {
      record.UserName.Assign(LeavingUser);
    } else {
      record.UserName.Assign(name);
    }
    char file[36];
    std::snprintf(file, sizeof file, "C:\\FILES\\NEWS%d.ZIP", i % 7);
    record.FileToSend.Assign(file);
    record.DeleteFlag.Assign(i % 2 ? "YES" : "NO");
    bytes.append(reinterpret_cast<const char*>(&record), sizeof record);
  }
  return bytes;
}

// Bytes and records handled per second of real (or, where only a step is timed, manual) time, and
// the size of the list the run worked on. Real time matters for `cp`, whose work is in a child.
void SetCounters(benchmark::State& state, int64_t recordsPerIteration, int64_t listRecords) {
  const int64_t records = recordsPerIteration * static_cast<int64_t>(state.iterations());
  state.SetItemsProcessed(records);
  state.SetBytesProcessed(records * static_cast<int64_t>(kFlagRecordSize));
  state.counters["records"] = static_cast<double>(listRecords);
  state.counters["bytes"] =
      static_cast<double>(listRecords * static_cast<int64_t>(kFlagRecordSize));
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_Scan(benchmark::State& state) {
  const int records = static_cast<int>(state.range(0));
  BenchDir dir;
  WriteList(ListBytes(records));
  for (auto _ : state) {
    Require(OpenFlagList());
    const int16_t count = ListCount();
    for (int i = 0; i < count; ++i) Require(ReadFlag());
    Require(CloseFlagList());
    benchmark::DoNotOptimize(FlagBuffer);
  }
  SetCounters(state, records, records);
}

// Only the append is timed; the list is cut back to its size afterwards, so every append meets
// the same list.
void BM_Append(benchmark::State& state) {
  const int records = static_cast<int>(state.range(0));
  BenchDir dir;
  WriteList(ListBytes(records));
  const off_t size = static_cast<off_t>(records) * static_cast<off_t>(kFlagRecordSize);
  FlagBuffer = FlagRecord{};
  FlagBuffer.UserName.Assign("NEW USER");
  FlagBuffer.FileToSend.Assign("C:\\FILES\\NEW.ZIP");
  FlagBuffer.DeleteFlag.Assign("NO");
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    Require(OpenFlagList());
    Require(SeekFlag(ListCount()));
    Require(WriteFlag());
    Require(CloseFlagList());
    state.SetIterationTime(SecondsSince(start));
    if (truncate(kFlagListName, size) != 0) state.SkipWithError("cannot cut the list back");
  }
  SetCounters(state, 1, records);
}

// Only the compaction is timed; the full list is written back before each one.
void BM_Compact(benchmark::State& state) {
  const int records = static_cast<int>(state.range(0));
  BenchDir dir;
  const std::string list = ListBytes(records);
  for (auto _ : state) {
    WriteList(list);
    const auto start = std::chrono::steady_clock::now();
    Require(CompactFlagList(KeepAllButLeavingUser, &LeavingUser));
    state.SetIterationTime(SecondsSince(start));
  }
  SetCounters(state, records, records);
}

void BM_CpProgram(benchmark::State& state) {
  const int records = static_cast<int>(state.range(0));
  BenchDir dir;
  WriteList(ListBytes(records));
  char cp[] = "cp";
  char from[] = "TORVIK.LST";
  char to[] = "COPY.LST";
  char* argv[] = {cp, from, to, nullptr};
  for (auto _ : state) {
    pid_t child = 0;
    int status = 0;
    if (posix_spawnp(&child, "cp", nullptr, nullptr, argv, environ) != 0 ||
        waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("cp failed");
      break;
    }
  }
  SetCounters(state, records, records);
}

void BM_CopyFile(benchmark::State& state) {
  const int records = static_cast<int>(state.range(0));
  BenchDir dir;
  WriteList(ListBytes(records));
  for (auto _ : state) {
    std::filesystem::copy_file(kFlagListName, kCopyName,
                               std::filesystem::copy_options::overwrite_existing);
  }
  SetCounters(state, records, records);
}

BENCHMARK(BM_Scan)->Arg(10)->Arg(1000)->Arg(32767)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Append)->Arg(10)->Arg(1000)->Arg(32767)->UseManualTime()->Unit(
    benchmark::kMicrosecond);
BENCHMARK(BM_Compact)
    ->Arg(10)
    ->Arg(1000)
    ->Arg(32767)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CpProgram)
    ->Arg(10)
    ->Arg(1000)
    ->Arg(32767)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyFile)
    ->Arg(10)
    ->Arg(1000)
    ->Arg(32767)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return RunWithRatios(argc, argv, "BM_CpProgram", "the cp program copying the same list");
}
