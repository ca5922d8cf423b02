// What the lock and the flushes cost: the flag list work of one append (A) and of one delivery
// (the door's scan, its look that the flag is still there, its compaction and its log line),
// each done as the programs do it now
// (under the lock, with the append, the new list, the directory and the log line flushed to
// the disk) and the same work without lock or flush (the same block transfers, the
// compaction's old two renames), side by side in one run. The ratio of
// each guarded figure to its plain one is printed after the table.
//
// Arguments: kind, the work (0 an append, 1 a delivery's list work), and n, the list's records.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "bench/bench_dir.h"
#include "bench/ratio_reporter.h"
#include "platform/dos_file.h"
#include "platform/text_file.h"
#include "shared/flaglist/flag_list.h"
#include "shared/flaglist/flag_list_lock.h"

namespace {

CountedString<30> Caller;
CountedString<35> Served;

bool KeepOthers(const FlagRecord& record, const void* /*key*/ = nullptr) {
  return !(record.UserName == Caller) || !(record.FileToSend == Served);
}

// `records` flags, the caller's one last, as in the worst case of a delivery.
std::string ListBytes(int records) {
  Caller.Assign("THE CALLER");
  Served.Assign("C:\\FILES\\SERVED.ZIP");
  std::string bytes;
  for (int i = 0; i < records; ++i) {
    FlagRecord record{};
    char name[31];
    std::snprintf(name, sizeof name, "USER %05d", i);
    record.UserName.Assign(i == records - 1 ? std::string_view(Caller.View()) : name);
    record.FileToSend.Assign(i == records - 1 ? Served.View() : "C:\\FILES\\NEWS.ZIP");
    record.DeleteFlag.Assign("NO");
    bytes.append(reinterpret_cast<const char*>(&record), sizeof record);
  }
  return bytes;
}

void Require(DosError code) {
  if (code != DosError::Ok) throw std::runtime_error("a file operation failed");
}

// --- The same work with neither lock nor flush, through the same file layer ---

void PlainAppend() {
  DosFile list;
  Require(DosOpen(list, kFlagListName, DosAccess::ReadWrite));
  int64_t size = 0;
  Require(DosFileSize(list, &size));
  Require(DosSeek(list, size / 71 * 71));
  size_t put = 0;
  Require(DosWrite(list, &FlagBuffer, kFlagRecordSize, &put));
  Require(DosClose(list));
}

// Blocks of whole records, as the flag list moves them.
constexpr size_t kBlock = 923 * kFlagRecordSize;
unsigned char InBlock[kBlock];
unsigned char OutBlock[kBlock];

// Every whole record of `list` through FlagBuffer, read a block at a time; `each` sees each.
template <typename Each>
void ForEachRecord(DosFile& list, Each each) {
  size_t got = 0;
  do {
    Require(DosRead(list, InBlock, kBlock, &got));
    for (size_t at = 0; at + kFlagRecordSize <= got; at += kFlagRecordSize) {
      std::memcpy(static_cast<void*>(&FlagBuffer), InBlock + at, kFlagRecordSize);
      each();
    }
  } while (got == kBlock);
}

void PlainDelivery() {
  DosFile list;
  Require(DosOpen(list, kFlagListName, DosAccess::ReadWrite));
  ForEachRecord(list, [] {});
  Require(DosClose(list));
  // The compaction with the same block transfers, as two renames, nothing flushed.
  (void)DosErase(kFlagListBackupName);
  DosFile newList;
  Require(DosOpen(list, kFlagListName, DosAccess::ReadWrite));
  Require(DosCreate(newList, kFlagListNewName));
  size_t gathered = 0;
  size_t put = 0;
  ForEachRecord(list, [&] {
    if (!KeepOthers(FlagBuffer)) return;
    std::memcpy(OutBlock + gathered, &FlagBuffer, kFlagRecordSize);
    gathered += kFlagRecordSize;
    if (gathered == kBlock) {
      Require(DosWrite(newList, OutBlock, gathered, &put));
      gathered = 0;
    }
  });
  Require(DosWrite(newList, OutBlock, gathered, &put));
  Require(DosClose(newList));
  Require(DosClose(list));
  Require(DosRename(kFlagListName, kFlagListBackupName));
  Require(DosRename(kFlagListNewName, kFlagListName));
  TextFile log;
  if (TextAppend(log, "torvik.LOG") != DosError::Ok) Require(TextCreate(log, "torvik.LOG"));
  Require(TextWrite(log, "12-21-125 11:27:4  C:\\FILES\\SERVED.ZIP sent to THE CALLER\r\n"));
  Require(TextClose(log));
}

// --- As the programs do it ---

void GuardedAppend() {
  Require(LockFlagList());
  Require(OpenFlagList());
  int16_t count = 0;
  Require(CountFlags(count));
  Require(SeekFlag(count));
  Require(WriteFlag());
  Require(CloseFlagList());
  Require(UnlockFlagList());
}

// The door's two holds of the list lock: the scan; then the look that the served flag is still
// there, the compaction and the log line.
void GuardedDelivery() {
  Require(LockFlagList());
  Require(OpenFlagList());
  int16_t count = 0;
  Require(CountFlags(count));
  for (int i = 0; i < count; ++i) Require(ReadFlag());
  Require(CloseFlagList());
  Require(UnlockFlagList());
  Require(LockFlagList());
  Require(OpenFlagList());
  bool listed = false;
  for (int i = 0; i < count && !listed; ++i) {
    Require(ReadFlag());
    listed = !KeepOthers(FlagBuffer, nullptr);
  }
  Require(CloseFlagList());
  if (listed) Require(CompactFlagList(KeepOthers, nullptr));
  TextFile log;
  if (TextAppend(log, "torvik.LOG") != DosError::Ok) Require(TextCreate(log, "torvik.LOG"));
  Require(TextWrite(log, "12-21-125 11:27:4  C:\\FILES\\SERVED.ZIP sent to THE CALLER\r\n"));
  Require(TextCommit(log));
  Require(TextClose(log));
  Require(UnlockFlagList());
}

void Measure(benchmark::State& state, void (*append)(), void (*delivery)()) {
  const bool isDelivery = state.range(0) == 1;
  const int records = static_cast<int>(state.range(1));
  BenchDir dir;
  const std::string list = ListBytes(records);
  WriteList(list);
  FlagBuffer = FlagRecord{};
  FlagBuffer.UserName.Assign("NEW USER");
  FlagBuffer.FileToSend.Assign("C:\\FILES\\NEW.ZIP");
  FlagBuffer.DeleteFlag.Assign("NO");
  for (auto _ : state) {
    // The list is put back outside the timed span, so every run meets the same list.
    state.PauseTiming();
    if (isDelivery) {
      WriteList(list);
    } else if (truncate(kFlagListName, static_cast<off_t>(records) * 71) != 0) {
      state.SkipWithError("cannot cut the list back");
    }
    state.ResumeTiming();
    isDelivery ? delivery() : append();
  }
}

void BM_Plain(benchmark::State& state) {
  Measure(state, PlainAppend, PlainDelivery);
}
void BM_LockedAndFlushed(benchmark::State& state) {
  Measure(state, GuardedAppend, GuardedDelivery);
}

void Sizes(benchmark::internal::Benchmark* bench) {
  for (const int kind : {0, 1}) {
    for (const int records : {10, 1000, 32767}) bench->Args({kind, records});
  }
  bench->ArgNames({"kind", "n"})->UseRealTime()->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_Plain)->Apply(Sizes);
BENCHMARK(BM_LockedAndFlushed)->Apply(Sizes);

}  // namespace

int main(int argc, char** argv) {
  return RunWithRatios(argc, argv, "BM_Plain", "the same work without lock or flush");
}
