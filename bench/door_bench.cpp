// A whole door run on a full flag list (32767 records, the caller's flag last), beside the
// time `cat` takes to read the same list, in the same run. Each door run finds the flag,
// packs the file, compacts the list and logs; the list is put back outside the timing.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"

extern char** environ;

namespace {

constexpr int kRecords = 32767;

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

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A working directory as a BBS node has it, made once for the whole program.
struct Node {
  std::string dir;
  std::string list;
  std::vector<std::string> envStore;
  std::vector<char*> envp;

  Node() {
    char pattern[] = "/tmp/torvik-bench-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
    dir = pattern;
    std::filesystem::current_path(dir);
    WriteFile("VELDRA.CFG", "1\r\n2\r\n3\r\n4\r\nJOHNBBS\r\n");
    WriteFile("SFDOORS.DAT", "1\r\nJohn Doe\r\n3\r\n4\r\n5\r\n1\r\n");
    WriteFile("REPORT.TXT", std::string(4096, 'r'));
    list.reserve(static_cast<size_t>(kRecords) * 71);
    for (int i = 1; i < kRecords; ++i) {
      list += Record("USER " + std::to_string(i), "FILE" + std::to_string(i % 100) + ".TXT", "NO");
    }
    list += Record("JOHN DOE", "REPORT.TXT", "NO");
    const std::string bin = TORVIK_BIN_DIR;
    const char* path = std::getenv("PATH");
    envStore = {"COMSPEC=" + bin + "/doscmd", "PATH=" + bin + ":" + (path ? path : "/usr/bin:/bin"),
                "TORVIK_CONSOLE=none", "TORVIK_COM1=/dev/null"};
    for (auto& entry : envStore) envp.push_back(entry.data());
    envp.push_back(nullptr);
  }
  ~Node() {
    std::error_code ignored;
    std::filesystem::current_path("/", ignored);
    std::filesystem::remove_all(dir, ignored);
  }
  void Reset() const {
    WriteFile("TORVIK.LST", list);
    std::remove("TORVIK.BAK");
    std::remove("JOHNBBS.QWK");
    std::remove("torvik.LOG");
  }
};

Node& TheNode() {
  static Node node;
  return node;
}

// Spawns a program with its standard output on /dev/null and waits; returns its status.
int Spawn(const std::vector<std::string>& args, char* const* envp) {
  std::vector<std::string> store = args;
  std::vector<char*> argv;
  for (auto& arg : store) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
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

void BM_DoorRunOnFullList(benchmark::State& state) {
  Node& node = TheNode();
  const std::string door = std::string(TORVIK_BIN_DIR) + "/flagdoor";
  for (auto _ : state) {
    state.PauseTiming();
    node.Reset();
    state.ResumeTiming();
    if (Spawn({door}, node.envp.data()) != 0) state.SkipWithError("flagdoor failed");
  }
  // The timing has stopped here. The last run served the last record: the list lost one.
  if (std::filesystem::file_size("TORVIK.LST") != static_cast<uintmax_t>(kRecords - 1) * 71) {
    state.SkipWithError("the caller's flag was not served");
  }
  state.counters["records"] = kRecords;
}
BENCHMARK(BM_DoorRunOnFullList)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The same list without a flag for this caller: the scan and the four notices, no packing and
// no compaction.
void BM_DoorRunNothingServed(benchmark::State& state) {
  Node& node = TheNode();
  node.Reset();
  const std::string door = std::string(TORVIK_BIN_DIR) + "/flagdoor";
  WriteFile("SFDOORS.DAT", "1\r\nSomeone Else\r\n3\r\n4\r\n5\r\n1\r\n");
  for (auto _ : state) {
    if (Spawn({door}, node.envp.data()) != 0) state.SkipWithError("flagdoor failed");
  }
  WriteFile("SFDOORS.DAT", "1\r\nJohn Doe\r\n3\r\n4\r\n5\r\n1\r\n");
  state.counters["records"] = kRecords;
}
BENCHMARK(BM_DoorRunNothingServed)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_CatTheSameList(benchmark::State& state) {
  Node& node = TheNode();
  node.Reset();
  for (auto _ : state) {
    if (Spawn({"/bin/cat", "TORVIK.LST"}, environ) != 0) state.SkipWithError("cat failed");
  }
  state.counters["bytes"] = static_cast<double>(node.list.size());
}
BENCHMARK(BM_CatTheSameList)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  return RunWithRatios(argc, argv, "BM_CatTheSameList", "cat reading the same list");
}
