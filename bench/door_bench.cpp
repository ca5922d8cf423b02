// Whole door runs beside the floor that no delivery can go below, measured in the same run.
//
// A delivery is the real flagdoor -> doscmd -> pkzip -> zip on a list of 10, 1000 or 32767
// records whose last record is the caller's flag. Its floor is what the delivery cannot do
// without: nine process starts (the door, five notices through the interpreter, the
// interpreter, pkzip and zip) of a minimal static program, zip adding the same file to a fresh
// packet, and a cp of the list (the compaction writes the list once). The flushed floor adds
// the flushes a delivery must make so that a power cut loses nothing: the packet and its
// directory, the copy of the list, the directory after the replacement, and one log line. A
// scan that finds no flag for the caller, and flagmgr list --json, are set beside cat reading
// the same list. Each timed run starts with its set-up
// on the disk, as a board's last delivery left it. Repetitions run interleaved in a
// random order and the median stands for each figure. The door's peak resident memory is read
// at its exit, once per size, outside the timing.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/flushed_file.h"
#include "bench/ratio_reporter.h"

extern char** environ;

namespace {

constexpr int kRepetitions = 21;
constexpr int kIterations = 3;
constexpr int kProgramStarts = 9;

std::string Record(const std::string& user, const std::string& file, const std::string& del) {
  std::string record(71, '\0');
  record[0] = static_cast<char>(user.size());
  record.replace(1, user.size(), user);
  record[31] = static_cast<char>(file.size());
  record.replace(32, file.size(), file);
  record[67] = static_cast<char>(del.size());
  record.replace(68, del.size(), del);
  return record;
}

// A list of `records` records, other users' flags first, the caller's flag last.
std::string ListOf(int records) {
  std::string list;
  list.reserve(static_cast<size_t>(records) * 71);
  for (int i = 1; i < records; ++i) {
    list += Record("USER " + std::to_string(i), "FILE" + std::to_string(i % 100) + ".TXT", "NO");
  }
  list += Record("JOHN DOE", "REPORT.TXT", "NO");
  return list;
}

// Three working directories as a BBS node has them, made once for the whole program: one
// whose caller has the last flag, one whose caller has none, and one for the floor.
struct Node {
  std::string root, serve, scan, floor;
  std::map<int, std::string> lists;
  std::map<std::string, int> listIn;  // the size of the list each directory holds now
  std::vector<std::string> envStore;
  std::vector<char*> envp;

  Node() {
    char pattern[] = "/tmp/torvik-bench-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
    root = pattern;
    serve = root + "/serve";
    scan = root + "/scan";
    floor = root + "/floor";
    for (const std::string* dir : {&serve, &scan, &floor}) {
      std::filesystem::create_directory(*dir);
      WriteFlushedFile(*dir + "/VELDRA.CFG", "1\r\n2\r\n3\r\n4\r\nJOHNBBS\r\n");
      WriteFlushedFile(*dir + "/REPORT.TXT", std::string(4096, 'r'));
    }
    WriteFlushedFile(serve + "/SFDOORS.DAT", "1\r\nJohn Doe\r\n3\r\n4\r\n5\r\n1\r\n");
    WriteFlushedFile(scan + "/SFDOORS.DAT", "1\r\nSomeone Else\r\n3\r\n4\r\n5\r\n1\r\n");
    const std::string bin = TORVIK_BIN_DIR;
    const char* path = std::getenv("PATH");
    envStore = {"COMSPEC=" + bin + "/doscmd", "PATH=" + bin + ":" + (path ? path : "/usr/bin:/bin"),
                "TORVIK_CONSOLE=none", "TORVIK_COM1=/dev/null"};
    for (auto& entry : envStore) envp.push_back(entry.data());
    envp.push_back(nullptr);
  }
  ~Node() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
  const std::string& List(int records) {
    auto found = lists.find(records);
    if (found == lists.end()) found = lists.emplace(records, ListOf(records)).first;
    return found->second;
  }
  // Puts a list of `records` records in `dir` unless it holds one already.
  void PutList(const std::string& dir, int records) {
    if (listIn[dir] == records) return;
    WriteFlushedFile(dir + "/TORVIK.LST", List(records));
    listIn[dir] = records;
  }
  // The serving directory as it was before a delivery.
  void ResetServe(int records) {
    listIn[serve] = 0;
    PutList(serve, records);
    for (const char* name : {"TORVIK.BAK", "JOHNBBS.QWK", "torvik.LOG"}) {
      std::remove((serve + "/" + name).c_str());
    }
    SettleDisk(serve);
  }
};

Node& TheNode() {
  static Node node;
  return node;
}

std::string Bin(const char* program) {
  return std::string(TORVIK_BIN_DIR) + "/" + program;
}

std::vector<char*> Argv(std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  return argv;
}

// Starts a program in `dir` with its standard output on /dev/null and waits; returns its status.
int Spawn(const std::string& dir, std::vector<std::string> args, char* const* envp) {
  std::vector<char*> argv = Argv(args);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) throw std::runtime_error("cannot start " + args[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

// The peak resident memory in KiB (VmHWM) of the door's own process, read while it is stopped
// at its exit; the programs it starts are not counted. 0 when it cannot be read.
double DoorPeakKiB(const std::string& dir, char* const* envp) {
  std::vector<std::string> args{Bin("flagdoor")};
  std::vector<char*> argv = Argv(args);
  const pid_t pid = fork();
  if (pid == 0) {
    ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    const int null = open("/dev/null", O_WRONLY);
    if (null < 0 || dup2(null, 1) < 0 || chdir(dir.c_str()) != 0) _exit(127);
    execve(argv[0], argv.data(), envp);
    _exit(127);
  }
  double peak = 0;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) return 0;  // stopped at exec
  ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACEEXIT));
  ptrace(PTRACE_CONT, pid, nullptr, nullptr);
  while (waitpid(pid, &status, 0) == pid && WIFSTOPPED(status)) {
    long signal = WSTOPSIG(status);
    if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
      std::ifstream proc("/proc/" + std::to_string(pid) + "/status");
      for (std::string line; std::getline(proc, line);) {
        if (line.rfind("VmHWM:", 0) == 0) peak = std::strtod(line.c_str() + 6, nullptr);
      }
      signal = 0;
    }
    ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(signal));
  }
  return peak;
}

void BM_Delivery(benchmark::State& state) {
  Node& node = TheNode();
  const int records = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    node.ResetServe(records);
    state.ResumeTiming();
    if (Spawn(node.serve, {Bin("flagdoor")}, node.envp.data()) != 0) {
      state.SkipWithError("flagdoor failed");
    }
  }
  // The timing has stopped here. The last run served the last record: the list lost one.
  const uintmax_t left = std::filesystem::file_size(node.serve + "/TORVIK.LST");
  if (left != static_cast<uintmax_t>(records - 1) * 71 ||
      !std::filesystem::exists(node.serve + "/JOHNBBS.QWK")) {
    state.SkipWithError("the caller's flag was not served");
  }
  node.ResetServe(records);
  state.counters["peak_KiB"] = DoorPeakKiB(node.serve, node.envp.data());
  state.counters["records"] = records;
}

// Flushes `path` (a file, or a directory) to the disk.
void Flush(const std::string& path, int flags) {
  const int fd = open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0 || fsync(fd) != 0) throw std::runtime_error("cannot flush " + path);
  close(fd);
}

// Appends a line of a log's length to torvik.LOG in `dir` and flushes it.
void FlushedLogLine(const std::string& dir) {
  static const std::string line(60, 'l');
  const std::string path = dir + "/torvik.LOG";
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  const bool written =
      fd >= 0 && write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  if (!written || fsync(fd) != 0) throw std::runtime_error("cannot write " + path);
  close(fd);
}

// The floor's work, and with `flushed` the flushes of a delivery after it.
void TimeFloor(benchmark::State& state, bool flushed) {
  Node& node = TheNode();
  const int records = static_cast<int>(state.range(0));
  const std::string minimal = Bin("minimal_start");
  for (auto _ : state) {
    state.PauseTiming();
    node.PutList(node.floor, records);
    for (const char* name : {"JOHNBBS.QWK", "TORVIK.NEW", "torvik.LOG"}) {
      std::remove((node.floor + "/" + name).c_str());
    }
    SettleDisk(node.floor);
    state.ResumeTiming();
    for (int i = 0; i < kProgramStarts; ++i) Spawn(node.floor, {minimal}, environ);
    if (Spawn(node.floor, {"/usr/bin/zip", "-j", "-q", "JOHNBBS.QWK", "REPORT.TXT"}, environ) !=
        0) {
      state.SkipWithError("zip failed");
    }
    if (flushed) {
      Flush(node.floor + "/JOHNBBS.QWK", O_RDONLY);
      Flush(node.floor, O_RDONLY | O_DIRECTORY);
    }
    if (Spawn(node.floor, {"/bin/cp", "TORVIK.LST", "TORVIK.NEW"}, environ) != 0) {
      state.SkipWithError("cp failed");
    }
    if (!flushed) continue;
    Flush(node.floor + "/TORVIK.NEW", O_RDONLY);
    Flush(node.floor, O_RDONLY | O_DIRECTORY);
    FlushedLogLine(node.floor);
  }
  state.counters["records"] = records;
}

void BM_Floor(benchmark::State& state) {
  TimeFloor(state, false);
}

void BM_FlushedFloor(benchmark::State& state) {
  TimeFloor(state, true);
}

// Times one program per iteration in the scanning directory, on a list of the state's size.
void TimeOnScanList(benchmark::State& state, const std::vector<std::string>& args,
                    char* const* envp) {
  Node& node = TheNode();
  const int records = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    node.PutList(node.scan, records);
    state.ResumeTiming();
    if (Spawn(node.scan, args, envp) != 0) state.SkipWithError("the program failed");
  }
  state.counters["records"] = records;
}

void BM_ScanNothingServed(benchmark::State& state) {
  Node& node = TheNode();
  TimeOnScanList(state, {Bin("flagdoor")}, node.envp.data());
  state.counters["peak_KiB"] = DoorPeakKiB(node.scan, node.envp.data());
}

void BM_Cat(benchmark::State& state) {
  TimeOnScanList(state, {"/bin/cat", "TORVIK.LST"}, environ);
}

void BM_ListJson(benchmark::State& state) {
  TimeOnScanList(state, {Bin("flagmgr"), "list", "--json"}, environ);
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->Arg(10)->Arg(1000)->Arg(32767);
  b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kIterations);
  b->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
}
BENCHMARK(BM_Delivery)->Apply(Sizes);
BENCHMARK(BM_Floor)->Apply(Sizes);
BENCHMARK(BM_FlushedFloor)->Apply(Sizes);
BENCHMARK(BM_ScanNothingServed)->Apply(Sizes);
BENCHMARK(BM_Cat)->Apply(Sizes);
BENCHMARK(BM_ListJson)->Apply(Sizes);

}  // namespace

int main(int argc, char** argv) {
  RatioReporter reporter("BM_Floor",
                         "the floor with and without its flushes, or cat, with the same records");
  reporter.CompareWith("BM_Delivery", "BM_Floor");
  reporter.CompareWith("BM_Delivery", "BM_FlushedFloor");
  reporter.CompareWith("BM_ScanNothingServed", "BM_Cat");
  reporter.CompareWith("BM_ListJson", "BM_Cat");
  return RunInterleaved(argc, argv, reporter);
}
