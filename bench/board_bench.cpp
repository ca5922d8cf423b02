// Doors of several nodes on one board, as real programs (flagdoor -> doscmd -> pkzip -> zip):
//
// - BM_ListLockHeld/n: how long the list's lock (byte 0 of TORVIK.LCK) is held during one
//   delivery on a list of n records, the caller's flag last, against BM_DoorDelivery/n, the
//   whole delivery. A second thread asks the kernel all the while whether the lock is held
//   (F_OFD_GETLK, which takes nothing) and adds up the time it is.
// - BM_NodesOneBoardPaired/nodes/records: 1, 8 and 16 doors at once, each caller with three
//   flags on 1 MB files, on one board whose list holds 0, 1000 or 32000 other flags besides,
//   against the same on as many boards of that size with one caller each, the two run in
//   pairs one right after the other. The time is the one board's per delivery; paired_ratio,
//   the median of the pairs' ratios, is the one board's throughput over the many boards'
//   (more is better). All the drop files of a board are in its one folder, so each door's
//   drop files are written once the door before has read its own (an inotify event), on both
//   sides alike.
// - BM_OtherNodeWhilePacking against BM_OtherNodeAlone: a small delivery of another node's
//   caller while a door on the same board packs a 50 MB text file (started once that door's
//   archiver is at work), and the same delivery with nobody else on the board.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/flushed_file.h"
#include "bench/ratio_reporter.h"

namespace {

constexpr int kFlagsPerCaller = 3;
constexpr size_t kNodeFileBytes = 1u << 20;
constexpr size_t kBigFileBytes = 50u << 20;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration span) {
  return std::chrono::duration<double>(span).count();
}

std::string Record(const std::string& user, const std::string& file) {
  std::string record(71, '\0');
  record[0] = static_cast<char>(user.size());
  record.replace(1, user.size(), user);
  record[31] = static_cast<char>(file.size());
  record.replace(32, file.size(), file);
  record[67] = 2;
  record.replace(68, 2, "NO");
  return record;
}

std::string Caller(int node) {
  return "CALLER " + std::to_string(node);
}

std::string Filler(int count) {
  std::string list;
  for (int i = 0; i < count; ++i) list += Record("USER " + std::to_string(i), "NEWS.TXT");
  return list;
}

void DropFiles(const std::string& dir, const std::string& caller, const std::string& packet) {
  // Whole files put in place by a rename, so that a door never reads a half-written one.
  const std::string sf = dir + "/SFDOORS.NEW";
  const std::string cfg = dir + "/VELDRA.NEW";
  WriteFlushedFile(cfg, "1\r\n2\r\n3\r\n4\r\n" + packet + "\r\n");
  WriteFlushedFile(sf, "1\r\n" + caller + "\r\n3\r\n4\r\n5\r\n1\r\n");
  std::filesystem::rename(cfg, dir + "/VELDRA.CFG");
  std::filesystem::rename(sf, dir + "/SFDOORS.DAT");
}

class Environment {
 public:
  Environment() {
    const std::string bin = TORVIK_BIN_DIR;
    const char* path = std::getenv("PATH");
    store_ = {"COMSPEC=" + bin + "/doscmd", "PATH=" + bin + ":" + (path ? path : "/usr/bin:/bin"),
              "TORVIK_CONSOLE=none", "TORVIK_COM1=/dev/null"};
    for (auto& entry : store_) pointers_.push_back(entry.data());
    pointers_.push_back(nullptr);
  }
  char* const* get() { return pointers_.data(); }

 private:
  std::vector<std::string> store_;
  std::vector<char*> pointers_;
};

Environment& Env() {
  static Environment env;
  return env;
}

pid_t StartDoor(const std::string& dir) {
  std::string door = std::string(TORVIK_BIN_DIR) + "/flagdoor";
  char* argv[] = {door.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv, Env().get());
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) throw std::runtime_error("cannot start flagdoor");
  return pid;
}

bool Ended(pid_t pid, bool wait) {
  int status = 0;
  const pid_t got = waitpid(pid, &status, wait ? 0 : WNOHANG);
  if (got == pid && (!WIFEXITED(status) || WEXITSTATUS(status) != 0)) {
    throw std::runtime_error("flagdoor failed");
  }
  return got == pid;
}

// Events of one kind on the files of a folder.
class FolderWatch {
 public:
  FolderWatch(const std::string& dir, uint32_t events) {
    fd_ = inotify_init1(IN_CLOEXEC);
    if (fd_ < 0 || inotify_add_watch(fd_, dir.c_str(), events) < 0) {
      throw std::runtime_error("inotify failed");
    }
  }
  ~FolderWatch() { close(fd_); }
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;
  // Waits for the next event on `name`.
  void WaitFor(const std::string& name) const {
    alignas(inotify_event) char buffer[4096];
    for (;;) {
      const ssize_t got = read(fd_, buffer, sizeof buffer);
      if (got <= 0) throw std::runtime_error("inotify read failed");
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->len > 0 && name == event->name) return;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
  }

 private:
  int fd_ = -1;
};

std::string MakeFolder(const std::string& name) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/torvik-" + name + "-XXXXXX";
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

// --- The list lock's hold during one delivery ---

struct HoldProbe {
  explicit HoldProbe(const std::string& dir) {
    const std::string path = dir + "/TORVIK.LCK";
    fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) throw std::runtime_error("cannot open the lock file");
    thread = std::thread([this] {
      bool held = false;
      Clock::time_point since;
      while (!stop) {
        struct flock ask {};
        ask.l_type = F_WRLCK;
        ask.l_whence = SEEK_SET;
        ask.l_start = 0;
        ask.l_len = 1;
        const bool now = fcntl(fd, F_OFD_GETLK, &ask) == 0 && ask.l_type != F_UNLCK;
        if (now && !held) since = Clock::now();
        if (!now && held) heldSeconds += Seconds(Clock::now() - since);
        held = now;
      }
      if (held) heldSeconds += Seconds(Clock::now() - since);
    });
  }
  ~HoldProbe() {
    stop = true;
    thread.join();
    close(fd);
  }
  int fd = -1;
  std::atomic<bool> stop = false;
  std::atomic<double> heldSeconds = 0;
  std::thread thread;
};

void TimeDelivery(benchmark::State& state, bool held) {
  const int records = static_cast<int>(state.range(0));
  const std::string dir = MakeFolder("hold");
  const std::string list = Filler(records - 1) + Record(Caller(0), "REPORT.TXT");
  WriteFlushedFile(dir + "/REPORT.TXT", std::string(4096, 'r'));
  DropFiles(dir, Caller(0), "NODE0");
  for (auto _ : state) {
    WriteFlushedFile(dir + "/TORVIK.LST", list);
    std::filesystem::remove(dir + "/NODE0.QWK");
    SettleDisk(dir);
    double seconds = 0;
    {
      HoldProbe probe(dir);
      const auto start = Clock::now();
      Ended(StartDoor(dir), true);
      seconds = held ? probe.heldSeconds.load() : Seconds(Clock::now() - start);
    }
    state.SetIterationTime(seconds);
  }
  state.counters["records"] = records;
  std::filesystem::remove_all(dir);
}

void BM_DoorDelivery(benchmark::State& state) {
  TimeDelivery(state, false);
}

void BM_ListLockHeld(benchmark::State& state) {
  TimeDelivery(state, true);
}

// --- Several nodes: one board against as many boards ---

// Each node's caller has kFlagsPerCaller flags on a 1 MB file of their own.
struct Board {
  std::string dir;
  std::vector<int> callers;  // the nodes whose callers have flags here
};

std::string Newsletter(size_t bytes) {
  std::string text;
  text.reserve(bytes + 80);
  for (int line = 0; text.size() < bytes; ++line) {
    text += "Line " + std::to_string(line) + " of the monthly newsletter, with some words.\r\n";
  }
  text.resize(bytes);
  return text;
}

// A board whose list holds `records` flags of other users, then its callers' flags.
void SetUpBoard(const Board& board, int records) {
  static const std::string file = Newsletter(kNodeFileBytes);
  std::string mine;
  for (int round = 0; round < kFlagsPerCaller; ++round) {
    for (const int node : board.callers) {
      char name[32];
      std::snprintf(name, sizeof name, "F%d_%d.TXT", node, round);
      const std::string path = board.dir + "/" + std::string(name);
      if (!std::filesystem::exists(path)) WriteFlushedFile(path, file);
      mine += Record(Caller(node), name);
    }
  }
  WriteFlushedFile(board.dir + "/TORVIK.LST", Filler(records) + mine);
  for (const int node : board.callers) {
    std::filesystem::remove(board.dir + "/NODE" + std::to_string(node) + ".QWK");
  }
  std::filesystem::remove(board.dir + "/torvik.LOG");
  SettleDisk(board.dir);
}

// Keeps one door per node running until every caller has had every flag; a door starts once
// the one before it has read its drop files.
double RunNodes(const std::vector<Board>& boards, const std::vector<int>& boardOfNode) {
  const int nodes = static_cast<int>(boardOfNode.size());
  std::vector<std::unique_ptr<FolderWatch>> watches;
  watches.reserve(boards.size());
  for (const Board& board : boards) {
    watches.push_back(std::make_unique<FolderWatch>(board.dir, IN_CLOSE_NOWRITE));
  }
  std::vector<pid_t> running(nodes, -1);
  std::vector<int> left(nodes, kFlagsPerCaller);
  int remaining = nodes * kFlagsPerCaller;
  const auto start = Clock::now();
  while (remaining > 0 ||
         std::any_of(running.begin(), running.end(), [](pid_t p) { return p > 0; })) {
    bool started = false;
    for (int node = 0; node < nodes; ++node) {
      if (running[node] > 0 && Ended(running[node], false)) running[node] = -1;
      if (running[node] > 0 || left[node] == 0) continue;
      const int b = boardOfNode[node];
      DropFiles(boards[b].dir, Caller(node), "NODE" + std::to_string(node));
      running[node] = StartDoor(boards[b].dir);
      watches[b]->WaitFor("SFDOORS.DAT");
      --left[node];
      --remaining;
      started = true;
    }
    if (!started) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return Seconds(Clock::now() - start);
}

// The boards of one side of a node figure: one board for every node, or a board per node.
struct NodeBoards {
  NodeBoards(int nodes, bool oneBoard) : boardOfNode(nodes, 0) {
    for (int node = 0; node < nodes; ++node) {
      if (node == 0 || !oneBoard) boards.push_back({MakeFolder("board"), {}});
      boardOfNode[node] = static_cast<int>(boards.size()) - 1;
      boards.back().callers.push_back(node);
    }
  }
  ~NodeBoards() {
    std::error_code ignored;
    for (const Board& board : boards) std::filesystem::remove_all(board.dir, ignored);
  }
  NodeBoards(const NodeBoards&) = delete;
  NodeBoards& operator=(const NodeBoards&) = delete;

  // Sets the boards up, runs every delivery and gives the seconds per delivery; false in
  // `delivered` when a board's list still holds a caller's flag.
  double Run(int records, bool& delivered) const {
    for (const Board& board : boards) SetUpBoard(board, records);
    const double seconds = RunNodes(boards, boardOfNode);
    for (const Board& board : boards) {
      if (std::filesystem::file_size(board.dir + "/TORVIK.LST") !=
          static_cast<uintmax_t>(records) * 71) {
        delivered = false;
      }
    }
    return seconds / static_cast<double>(boardOfNode.size() * kFlagsPerCaller);
  }

  std::vector<Board> boards;
  std::vector<int> boardOfNode;
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t mid = values.size() / 2;
  return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// Arguments: the nodes, and the records of other users on each board. Each iteration runs
// both sides one right after the other, the order turning every iteration, so that a busy
// moment of the machine falls on both runs of a pair; the figure is the median of the pairs'
// throughput ratios (the many boards' time per delivery over the one board's: more is
// better). The iteration's time is the one board's time per delivery.
void BM_NodesOneBoardPaired(benchmark::State& state) {
  const int nodes = static_cast<int>(state.range(0));
  const int records = static_cast<int>(state.range(1));
  const NodeBoards one(nodes, true);
  const NodeBoards many(nodes, false);
  std::vector<double> ratios, oneTimes, manyTimes;
  bool delivered = true;
  for (auto _ : state) {
    const bool oneFirst = ratios.size() % 2 == 0;
    const double first = (oneFirst ? one : many).Run(records, delivered);
    const double second = (oneFirst ? many : one).Run(records, delivered);
    const double oneTime = oneFirst ? first : second;
    const double manyTime = oneFirst ? second : first;
    state.SetIterationTime(oneTime);
    oneTimes.push_back(oneTime);
    manyTimes.push_back(manyTime);
    ratios.push_back(manyTime / oneTime);
  }
  if (!delivered) state.SkipWithError("not every flag was delivered");
  state.counters["one_board_per_s"] = 1 / Median(oneTimes);
  state.counters["boards_per_s"] = 1 / Median(manyTimes);
  state.counters["paired_ratio"] = Median(ratios);
}

// --- Another node while one packs a big file ---

void TimeOtherNode(benchmark::State& state, bool whilePacking) {
  const std::string dir = MakeFolder("pack");
  std::string text;
  text.reserve(kBigFileBytes);
  for (int line = 0; text.size() < kBigFileBytes; ++line) {
    text += "Line " + std::to_string(line) + " of the monthly newsletter, with some words.\r\n";
  }
  WriteFlushedFile(dir + "/BIG.TXT", text);
  text.clear();
  WriteFlushedFile(dir + "/SMALL.TXT", std::string(4096, 's'));
  for (auto _ : state) {
    WriteFlushedFile(dir + "/TORVIK.LST",
                     Filler(998) + Record(Caller(0), "BIG.TXT") + Record(Caller(1), "SMALL.TXT"));
    std::filesystem::remove(dir + "/NODE0.QWK");
    std::filesystem::remove(dir + "/NODE1.QWK");
    SettleDisk(dir);
    pid_t packer = -1;
    if (whilePacking) {
      // The archiver is at work once BIG.TXT is opened a second time: first the door's own
      // look at it, then pkzip's before zip.
      FolderWatch opens(dir, IN_OPEN);
      DropFiles(dir, Caller(0), "NODE0");
      packer = StartDoor(dir);
      opens.WaitFor("BIG.TXT");
      opens.WaitFor("BIG.TXT");
    }
    DropFiles(dir, Caller(1), "NODE1");
    const auto start = Clock::now();
    Ended(StartDoor(dir), true);
    state.SetIterationTime(Seconds(Clock::now() - start));
    if (packer > 0) Ended(packer, true);
  }
  std::filesystem::remove_all(dir);
}

void BM_OtherNodeAlone(benchmark::State& state) {
  TimeOtherNode(state, false);
}

void BM_OtherNodeWhilePacking(benchmark::State& state) {
  TimeOtherNode(state, true);
}

void Sizes(benchmark::internal::Benchmark* bench) {
  bench->Arg(10)->Arg(1000)->Arg(32767)->UseManualTime()->Unit(benchmark::kMillisecond);
  bench->Iterations(20);
}
BENCHMARK(BM_DoorDelivery)->Apply(Sizes);
BENCHMARK(BM_ListLockHeld)->Apply(Sizes);
// Fifteen pairs of runs each (BM_NodesOneBoardPaired).
void NodesAndRecords(benchmark::internal::Benchmark* bench) {
  bench->ArgNames({"nodes", "records"});
  for (const int nodes : {1, 8, 16}) {
    for (const int records : {0, 1000, 32000}) bench->Args({nodes, records});
  }
  bench->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
}
BENCHMARK(BM_NodesOneBoardPaired)->Apply(NodesAndRecords);
BENCHMARK(BM_OtherNodeAlone)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OtherNodeWhilePacking)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  RatioReporter reporter("BM_DoorDelivery", "the same work on its own (see each row)");
  reporter.CompareWith("BM_ListLockHeld", "BM_DoorDelivery");
  reporter.ShowCounter("BM_NodesOneBoardPaired", "paired_ratio",
                       "as many boards (throughput, the median of paired runs)");
  reporter.CompareWith("BM_OtherNodeWhilePacking", "BM_OtherNodeAlone");
  return RunInterleaved(argc, argv, reporter);
}
