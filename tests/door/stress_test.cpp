// Several programs on one directory at once, as on a multi-node board: doors for several
// callers, two at a time, while the operator's flagmgr on a pty adds flags with A and G.
// Afterwards every flag is exactly one of: delivered once, inside its own run's packet, or
// still in TORVIK.LST.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/door/door_fixture.h"
#include "tests/door/pty_program.h"
#include "tests/support/temp_dir.h"

namespace {

const std::vector<std::string> kCallers = {"ANN", "BEN", "CAT", "DAN"};
constexpr int kSeededPerCaller = 80;
constexpr int kDoorRuns = 360;   // 90 per caller: more than were seeded
constexpr int kUserFlags = 120;  // A, one each
constexpr int kGroupFlags = 30;  // G, for all four callers each

std::string Numbered(const char* format, int n) {
  char name[32];
  std::snprintf(name, sizeof name, format, n);
  return name;
}

TEST(Stress, DoorsTwoAtATimeAndTheManagerLoseNoFlagAndSendNoneTwice) {
  TempDir dir;
  // Every flag names a file that exists, a (user, file) pair of its own, and "NO": a served
  // file stays for the next flag that names it.
  std::map<std::pair<std::string, std::string>, int> added;
  std::vector<Flag> seeded;
  for (int i = 0; i < kSeededPerCaller; ++i) {
    for (const std::string& caller : kCallers) {
      const std::string file = "S" + caller + Numbered("%03d.TXT", i);
      WriteFileBytes(file, file);
      seeded.push_back({caller, file, "NO"});
      added[{caller, file}] = 0;
    }
  }
  WriteFlagList(seeded);
  WriteFileBytes("TORVKGRP.1", "ann\r\nben\r\ncat\r\ndan\r\n");
  std::vector<std::string> managerCommands;
  for (int k = 0; k < kUserFlags; ++k) {
    const std::string file = Numbered("A%03d.TXT", k);
    WriteFileBytes(file, file);
    const std::string& caller = kCallers[k % kCallers.size()];
    managerCommands.push_back("a" + caller + "\r" + file + "\rn");
    added[{caller, file}] = 0;
  }
  for (int k = 0; k < kGroupFlags; ++k) {
    const std::string file = Numbered("G%03d.TXT", k);
    WriteFileBytes(file, file);
    // One G between every four A's, so both append while doors compact.
    managerCommands.insert(managerCommands.begin() + 5 * k, "g1" + file + "\rn ");
    for (const std::string& caller : kCallers) added[{caller, file}] = 0;
  }

  PtyProgram manager(std::string(TORVIK_BIN_DIR) + "/flagmgr", {"TERM=xterm"});
  std::vector<std::pair<pid_t, int>> running;  // pid, run number
  std::vector<int> statuses(kDoorRuns, -1);
  size_t typed = 0;
  int next = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (next < kDoorRuns || !running.empty()) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the runs did not end";
    for (auto it = running.begin(); it != running.end();) {
      int status = 0;
      if (waitpid(it->first, &status, WNOHANG) == it->first) {
        statuses[it->second] = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        it = running.erase(it);
      } else {
        ++it;
      }
    }
    // A door reads SFDOORS.DAT and VELDRA.CFG at its start; the next one's are written once the
    // one before has sent its first notice, so each run has its own caller and packet.
    const bool previousStarted = next == 0 ||
                                 !ReadFileBytes(Numbered("COM%03d.TXT", next - 1)).empty() ||
                                 statuses[next - 1] >= 0;
    if (next < kDoorRuns && running.size() < 2 && previousStarted) {
      const std::string com = dir.path() + "/" + Numbered("COM%03d.TXT", next);
      WriteFileBytes(com, "");
      WriteFileBytes("SFDOORS.DAT", SfDoors(kCallers[next % kCallers.size()], "1"));
      WriteFileBytes("VELDRA.CFG", VeldraCfg(Numbered("P%03d", next)));
      const pid_t pid = StartFlagdoor(DoorEnvironment(com));
      ASSERT_GT(pid, 0);
      running.push_back({pid, next});
      ++next;
      if (next % 2 == 0 && typed < managerCommands.size()) manager.Type(managerCommands[typed++]);
    }
    manager.Drain();
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  while (typed < managerCommands.size()) manager.Type(managerCommands[typed++]);
  manager.Type("q");
  ASSERT_EQ(manager.WaitForExit(30000), 0);

  int deliveries = 0;
  for (int run = 0; run < kDoorRuns; ++run) {
    EXPECT_EQ(statuses[run], 0) << "run " << run;
    const std::vector<std::string> entries = PacketEntries(Numbered("P%03d.QWK", run));
    EXPECT_LE(entries.size(), 1u) << "run " << run;
    for (const std::string& file : entries) {
      const auto found = added.find({kCallers[run % kCallers.size()], file});
      ASSERT_NE(found, added.end()) << "run " << run << " sent " << file << " to the wrong caller";
      ++found->second;
      ++deliveries;
    }
  }
  for (const Flag& flag : ReadFlags()) {
    const auto found = added.find({flag.user, flag.file});
    ASSERT_NE(found, added.end()) << flag.user << " " << flag.file << " was never added";
    ++found->second;
  }
  int lost = 0, twice = 0;
  for (const auto& [flag, seen] : added) {
    if (seen == 0) ++lost;
    if (seen > 1) ++twice;
    EXPECT_EQ(seen, 1) << flag.first << " " << flag.second;
  }
  EXPECT_EQ(lost, 0);
  EXPECT_EQ(twice, 0);
  // Every seeded flag stays until its caller's run serves it: at least that many deliveries.
  EXPECT_GE(deliveries, kSeededPerCaller * static_cast<int>(kCallers.size()));
}

}  // namespace
