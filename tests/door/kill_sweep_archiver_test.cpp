// A delivery into a packet that already holds the mail door's messages and an earlier
// delivery, with every process of the delivery followed (tests/support/file_op_tracer.h): the
// door, the interpreter, pkzip and zip. Killed in turn at each rename, unlink, link and flush
// any of them makes, and cut off at each of them as a power cut stops them all, the packet
// still holds what it held, whole; the flag is listed or its file is in the packet; and the
// next run ends with everything in the packet.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "tests/door/door_fixture.h"
#include "tests/support/file_op_tracer.h"
#include "tests/support/power_cut.h"
#include "tests/support/run_tool.h"
#include "tests/support/temp_dir.h"

namespace {

const std::string kPacket = "JOHNBBS.QWK";
const Flag kMarys = {"MARY", "C.TXT", "NO"};
const Flag kServed = {"JOHN DOE", "B.TXT", "YES"};

bool Holds(const std::vector<std::string>& entries, const std::string& name) {
  return std::find(entries.begin(), entries.end(), name) != entries.end();
}

bool Listed(const std::vector<Flag>& flags, const Flag& flag) {
  return std::find(flags.begin(), flags.end(), flag) != flags.end();
}

// The board as the mail door and an earlier delivery left it: the packet holds MAIL.DAT and
// A.TXT, the list MARY's flag and the caller's flag for B.TXT, to be erased once sent.
void LayOutBoard() {
  WriteFileBytes("VELDRA.CFG", VeldraCfg("JOHNBBS"));
  WriteFileBytes("SFDOORS.DAT", SfDoors("John Doe", "1"));
  WriteFileBytes("MAIL.DAT", "the messages the mail door packed");
  WriteFileBytes("A.TXT", "delivered before");
  const std::vector<std::string> path = {"PATH=" + ToolSearchPath()};
  ASSERT_EQ(RunTool(ToolPath("pkzip"), {kPacket, "MAIL.DAT", "A.TXT"}, path).status, 0);
  std::remove("MAIL.DAT");
  std::remove("A.TXT");
  WriteFileBytes("torvik.LOG", "12-20-125 10:00:00  A.TXT sent to JOHN DOE\r\n");
  WriteFileBytes("B.TXT", "delivered now");
  WriteFileBytes("C.TXT", "for mary");
  WriteFlagList({kMarys, kServed});
}

// What must hold after a kill or a cut, in the working directory, and after the next run.
void ExpectNothingLost(const std::string& where) {
  const std::vector<std::string> entries = PacketEntries(kPacket);
  EXPECT_TRUE(Holds(entries, "MAIL.DAT") && Holds(entries, "A.TXT")) << where;
  EXPECT_EQ(RunTool("/usr/bin/unzip", {"-tqq", kPacket}).status, 0) << where << ": packet torn";
  const std::vector<Flag> flags = ReadFlags();
  EXPECT_TRUE(Listed(flags, kMarys)) << where;
  EXPECT_TRUE(Listed(flags, kServed) || Holds(entries, "B.TXT")) << where;
  EXPECT_TRUE(FileExists("B.TXT") || Holds(entries, "B.TXT")) << where;

  const ProgramRun next = RunFlagdoor(DoorEnvironment("/dev/null"));
  ASSERT_EQ(next.status, 0) << where << "\n" << next.output << next.errors;
  EXPECT_EQ(PacketEntries(kPacket), (std::vector<std::string>{"MAIL.DAT", "A.TXT", "B.TXT"}))
      << where;
  // A kill between the clearing and the erase leaves B.TXT, flagged no more: never the other
  // way round.
  EXPECT_EQ(ReadFlags(), std::vector<Flag>{kMarys}) << where;
}

std::string Where(const char* what, int at, const TracedRun& run) {
  const FileOp& op = run.killedAt;
  return std::string(what) + " at call " + std::to_string(at) + ", " + op.program + "'s " +
         op.call + " of " + op.path;
}

TEST(KillSweepArchiver, EveryProcessKilledAtEachCallLosesNothingOfThePacket) {
  if (!FileOpTracingWorks()) GTEST_SKIP() << "this machine lets no process trace another";
  std::map<std::string, int> killsOf;
  int kills = 0;
  for (int at = 1;; ++at) {
    TempDir dir;
    LayOutBoard();
    const TracedRun run = RunTraced(WithSeams("flagdoor"), {}, DoorEnvironment("/dev/null"), at);
    if (!run.killed) {
      EXPECT_EQ(run.status, 0) << run.output;
      break;
    }
    ++kills;
    ++killsOf[run.killedAt.program];
    ExpectNothingLost(Where("killed", at, run));
  }
  for (const char* program : {"doscmd", "pkzip", "zip"}) {
    EXPECT_GT(killsOf[program], 0) << program << " was never killed";
  }
  std::cout << "kill points: " << kills;
  for (const auto& [program, count] : killsOf) std::cout << ", " << program << " " << count;
  std::cout << "\n";
}

TEST(KillSweepArchiver, APowerCutAtEachCallLosesNothingThatWasFlushed) {
  if (!FileOpTracingWorks()) GTEST_SKIP() << "this machine lets no process trace another";
  int cuts = 0;
  for (int at = 1;; ++at) {
    TempDir dir;
    LayOutBoard();
    PowerCut cut(dir.path());
    const TracedRun run = RunTraced(
        WithSeams("flagdoor"), {}, DoorEnvironment("/dev/null"), at,
        [&cut](const FlushSeen& flush) { cut.Flushed(flush); }, true);
    if (!run.killed) break;
    ++cuts;
    const std::map<std::string, std::string> readings[] = {cut.FlushesOnly(), cut.NamesInOrder()};
    for (const auto& files : readings) {
      const bool flushesOnly = &files == &readings[0];
      TempDir after;
      LayDown(files);
      ExpectNothingLost(
          Where(flushesOnly ? "cut (flushes only)" : "cut (names in order)", at, run));
    }
  }
  EXPECT_GT(cuts, 10);
  std::cout << "cut points: " << cuts << "\n";
}

}  // namespace
