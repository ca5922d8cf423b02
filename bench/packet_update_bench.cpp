// pkzip adding a file to a packet that already holds mail, set beside what zip alone costs for
// the same update in place plus one flush of the packet, measured in the same run.
//
// pkzip has zip write the updated packet under a name of its own (zip's -O), gives it the old
// packet's mode, flushes it, renames it over the old one and flushes the folder, so that the
// packet's name always holds a whole packet; zip alone rewrites the packet to a temporary file
// too, but unlinks the packet before it renames the temporary in. The packet holds 64 KiB,
// 4 MiB or 32 MiB of mail that does not compress, so that zip copies it as it is either way.
// The second baseline adds the flush of the folder, as the door made it after zip's update.
// Each timed run starts from the same packet, copied back and flushed outside the timing.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_dir.h"
#include "bench/flushed_file.h"
#include "bench/ratio_reporter.h"

extern char** environ;

namespace {

constexpr int kRepetitions = 9;
constexpr int kIterations = 3;
const std::string kPacket = "JOHNBBS.QWK";

std::string BinDir() {
  return TORVIK_BIN_DIR;
}

int Run(std::vector<std::string> args) {
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::string path = "PATH=" + BinDir() + ":/usr/bin:/bin";
  std::vector<char*> envp = {path.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (failed || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void FlushFile(const std::string& path, int flags = 0) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | flags);
  if (fd < 0 || fsync(fd) != 0) throw std::runtime_error("cannot flush " + path);
  close(fd);
}

// The packet as the mail door left it, kept as PACKET.ORG, and the file to add.
void MakePacket(size_t bytes) {
  std::mt19937 random(7);
  std::string mail(bytes, '\0');
  for (char& byte : mail) byte = static_cast<char>(random());
  WriteFlushedFile("MESSAGES.DAT", mail);
  WriteFlushedFile("REPORT.TXT", "the sysop's report\r\n");
  if (Run({"/usr/bin/zip", "-j", "-q", "PACKET.ORG", "MESSAGES.DAT"}) != 0) {
    throw std::runtime_error("zip failed");
  }
  FlushFile("PACKET.ORG");
}

void RestorePacket() {
  if (Run({"/bin/cp", "PACKET.ORG", kPacket}) != 0) throw std::runtime_error("cp failed");
  FlushFile(kPacket);
  SettleDisk(".");
}

template <typename Update>
void TimeUpdate(benchmark::State& state, Update update) {
  BenchDir dir;
  MakePacket(static_cast<size_t>(state.range(0)) * 1024);
  for (auto _ : state) {
    state.PauseTiming();
    RestorePacket();
    state.ResumeTiming();
    if (!update()) state.SkipWithError("the update failed");
  }
}

void BM_PkzipUpdate(benchmark::State& state) {
  TimeUpdate(state, [] { return Run({BinDir() + "/pkzip", kPacket, "REPORT.TXT", "-o"}) == 0; });
}

void BM_ZipRewriteAndFlush(benchmark::State& state) {
  TimeUpdate(state, [] {
    const bool zipped = Run({"/usr/bin/zip", "-j", "-q", "-o", kPacket, "REPORT.TXT"}) == 0;
    FlushFile(kPacket);
    return zipped;
  });
}

// What a delivery paid before: zip's update in place, then the door's flush of the packet and
// of its folder.
void BM_ZipRewriteAndTwoFlushes(benchmark::State& state) {
  TimeUpdate(state, [] {
    const bool zipped = Run({"/usr/bin/zip", "-j", "-q", "-o", kPacket, "REPORT.TXT"}) == 0;
    FlushFile(kPacket);
    FlushFile(".", O_DIRECTORY);
    return zipped;
  });
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->ArgName("KiB")->Arg(64)->Arg(4096)->Arg(32768);
  b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kIterations);
  b->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
}
BENCHMARK(BM_PkzipUpdate)->Apply(Sizes);
BENCHMARK(BM_ZipRewriteAndFlush)->Apply(Sizes);
BENCHMARK(BM_ZipRewriteAndTwoFlushes)->Apply(Sizes);

}  // namespace

int main(int argc, char** argv) {
  RatioReporter reporter("BM_ZipRewriteAndFlush",
                         "zip's own update in place and its flushes, with the same packet");
  reporter.CompareWith("BM_PkzipUpdate", "BM_ZipRewriteAndFlush");
  reporter.CompareWith("BM_PkzipUpdate", "BM_ZipRewriteAndTwoFlushes");
  return RunInterleaved(argc, argv, reporter);
}
