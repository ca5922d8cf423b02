// Kills the programs at each of their file operations in turn: their test builds
// (tests/seams), through TORVIK_KILL_AT_FILE_OP, the door during a whole delivery, the manager
// during C and add-group. After every kill the list exists and the next run sees every flag
// that was not delivered. And the door killed during its archiver's run.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/door/door_fixture.h"
#include "tests/door/pty_program.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int kKilled = 128 + 9;
const std::string kPacket = "JOHNBBS.QWK";

bool Listed(const std::vector<Flag>& flags, const Flag& flag) {
  return std::find(flags.begin(), flags.end(), flag) != flags.end();
}

bool Packed(const std::string& file) {
  const std::vector<std::string> entries = PacketEntries(kPacket);
  return std::find(entries.begin(), entries.end(), file) != entries.end();
}

void RemoveAll(const std::vector<std::string>& names) {
  for (const std::string& name : names) std::remove(name.c_str());
}

TEST(KillSweep, TheDoorKilledAtAnyFileOperationLosesNoFlag) {
  TempDir dir;
  Pty pty;
  const std::vector<Flag> initial = {
      {"MARY", "B.TXT", "NO"}, {"JOHN DOE", "A.TXT", "YES"}, {"JOHN DOE", "C.TXT", "NO"}};
  const std::vector<Flag> johns = {initial[1], initial[2]};
  int kills = 0;
  for (int at = 1;; ++at) {
    RemoveAll({"TORVIK.LST", "TORVIK.BAK", "TORVIK.NEW", "torvik.LOG", kPacket});
    WriteFileBytes("VELDRA.CFG", VeldraCfg("JOHNBBS"));
    WriteFileBytes("SFDOORS.DAT", SfDoors("John Doe", "1"));
    WriteFileBytes("A.TXT", "a");
    WriteFileBytes("B.TXT", "b");
    WriteFileBytes("C.TXT", "c");
    WriteFlagList(initial);
    std::vector<std::string> env = DoorEnvironment(pty.SlavePath());
    SetVariable(env, "TORVIK_KILL_AT_FILE_OP", std::to_string(at));
    const int status = RunFlagdoor(env).status;
    pty.Drain();
    if (status == 0) break;  // the whole run has fewer file operations than `at`
    ASSERT_EQ(status, kKilled) << "operation " << at;
    ++kills;

    const std::string where = "killed at operation " + std::to_string(at);
    ASSERT_TRUE(FileExists("TORVIK.LST")) << where;
    std::vector<Flag> flags = ReadFlags();
    EXPECT_TRUE(Listed(flags, initial[0])) << where;
    for (const Flag& flag : johns) EXPECT_TRUE(Listed(flags, flag) || Packed(flag.file)) << where;

    // The next run, on its own, serves the caller's first flag still listed.
    const std::vector<Flag> before = flags;
    ASSERT_EQ(RunFlagdoor(DoorEnvironment(pty.SlavePath())).status, 0) << where;
    pty.Drain();
    flags = ReadFlags();
    EXPECT_TRUE(Listed(flags, initial[0])) << where;
    for (const Flag& flag : johns) EXPECT_TRUE(Listed(flags, flag) || Packed(flag.file)) << where;
    for (const Flag& flag : johns) {
      if (!Listed(before, flag)) continue;
      EXPECT_FALSE(Listed(flags, flag)) << where << ": the first listed flag is served";
      EXPECT_TRUE(Packed(flag.file)) << where;
      break;
    }
  }
  EXPECT_GT(kills, 20) << "a delivery has more file operations than that";
}

TEST(KillSweep, TheManagerKilledAtAnyFileOperationOfClearLosesNoList) {
  TempDir dir;
  const std::vector<Flag> initial = {
      {"MARY", "B.TXT", "NO"}, {"JOHN DOE", "A.TXT", "YES"}, {"BOB", "C.TXT", "NO"}};
  const std::vector<Flag> kept = {initial[0], initial[2]};
  int kills = 0;
  for (int at = 1;; ++at) {
    RemoveAll({"TORVIK.LST", "TORVIK.BAK", "TORVIK.NEW"});
    WriteFileBytes("TORVIK.BAK", "an older backup");
    WriteFileBytes("TORVIK.NEW", "left over");
    WriteFlagList(initial);
    int status = -1;
    {
      PtyProgram manager(WithSeams("flagmgr"),
                         {"TERM=xterm", "TORVIK_KILL_AT_FILE_OP=" + std::to_string(at)});
      manager.Type("cJohn Doe\rq");
      status = manager.WaitForExit();
    }
    if (status == 0) break;
    ASSERT_EQ(status, kKilled) << "operation " << at;
    ++kills;

    const std::string where = "killed at operation " + std::to_string(at);
    ASSERT_TRUE(FileExists("TORVIK.LST")) << where;
    const std::vector<Flag> flags = ReadFlags();
    EXPECT_TRUE(flags == initial || flags == kept) << where;
    // The next C goes through whatever the kill left behind.
    PtyProgram manager(std::string(TORVIK_BIN_DIR) + "/flagmgr", {"TERM=xterm"});
    manager.Type("cJohn Doe\rq");
    ASSERT_EQ(manager.WaitForExit(), 0) << where;
    EXPECT_EQ(ReadFlags(), kept) << where;
    EXPECT_EQ(ReadFlags("TORVIK.BAK"), flags) << where;
    EXPECT_FALSE(FileExists("TORVIK.NEW")) << where;
  }
  EXPECT_GT(kills, 10) << "a compaction has more file operations than that";
}

// add-group killed at each of its file operations: the list holds the whole group or none of
// it, never its first lines alone.
TEST(KillSweep, AddGroupKilledAtAnyFileOperationAddsTheWholeGroupOrNone) {
  TempDir dir;
  WriteFileBytes("A.TXT", "a");
  WriteFileBytes("TORVKGRP.1", "ANN\r\nBOB\r\nCAT\r\n");
  const std::vector<Flag> initial = {{"MARY", "B.TXT", "NO"}};
  std::vector<Flag> added = initial;
  for (const char* user : {"ANN", "BOB", "CAT"}) added.push_back({user, "A.TXT", "NO"});
  int kills = 0;
  for (int at = 1;; ++at) {
    RemoveAll({"TORVIK.LST", "TORVIK.NEW"});
    WriteFlagList(initial);
    std::vector<std::string> env = DoorEnvironment("/dev/null");
    SetVariable(env, "TORVIK_KILL_AT_FILE_OP", std::to_string(at));
    const int status = RunBinary(WithSeams("flagmgr"), {"add-group", "1", "A.TXT"}, env).status;
    const std::string where = "killed at operation " + std::to_string(at);
    ASSERT_TRUE(FileExists("TORVIK.LST")) << where;
    const std::vector<Flag> flags = ReadFlags();
    if (status == 0) {
      EXPECT_EQ(flags, added);
      break;
    }
    ASSERT_EQ(status, kKilled) << where;
    ++kills;
    EXPECT_TRUE(flags == initial || flags == added) << where;
  }
  EXPECT_GT(kills, 5) << "an addition has more file operations than that";
}

// The door killed while its archiver runs: as the archiver starts (it then goes on alone), as
// it starts with the archiver killed too, and once the archiver is done. The flag stays in
// each case, the door's locks pass to the archiver until it ends, and the next run delivers
// the flag once.
TEST(KillSweep, TheDoorKilledDuringItsArchiverKeepsTheFlagForTheNextRun) {
  TempDir dir;
  Pty pty;
  WriteFileBytes("A.TXT", "a");
  // For the archiver's command (the tail "/c pkzip PACKET FILE -o", one argument): the door,
  // its parent, is killed, and pkzip is run by its path with its words.
  const std::string killing = dir.path() + "/killing-interpreter";
  WriteFileBytes(killing,
                 "#!/bin/sh\n"
                 "case \"$1\" in \"/c pkzip \"*)\n"
                 "  set -- $1\n"
                 "  exec >/dev/null 2>&1\n"  // the dead door's pipe would end the script
                 "  [ \"$KILL_DOOR\" = after ] || kill -9 $PPID\n"
                 "  " TORVIK_BIN_DIR
                 "/pkzip $3 $4 $5 &\n"
                 "  archiver=$!\n"
                 "  [ \"$KILL_DOOR\" = with-archiver ] && kill -9 $archiver\n"
                 "  wait $archiver; status=$?\n"
                 "  [ \"$KILL_DOOR\" = after ] && kill -9 $PPID\n"
                 "  exit $status;;\n"
                 "esac\n"
                 "exec " TORVIK_BIN_DIR "/doscmd \"$@\"\n");
  chmod(killing.c_str(), 0755);
  for (const char* when : {"before", "with-archiver", "after"}) {
    RemoveAll({"TORVIK.LST", "TORVIK.BAK", "torvik.LOG", kPacket});
    WriteFileBytes("VELDRA.CFG", VeldraCfg("JOHNBBS"));
    WriteFileBytes("SFDOORS.DAT", SfDoors("John Doe", "1"));
    WriteFlagList({{"JOHN DOE", "A.TXT", "NO"}});
    std::vector<std::string> env = DoorEnvironment(pty.SlavePath());
    SetVariable(env, "COMSPEC", killing);
    SetVariable(env, "KILL_DOOR", when);
    EXPECT_EQ(RunFlagdoor(env).status, kKilled) << when;
    EXPECT_EQ(ReadFlags(), (std::vector<Flag>{{"JOHN DOE", "A.TXT", "NO"}})) << when;

    // The next run waits for an archiver still at work, then packs the file and clears the flag.
    ASSERT_EQ(RunFlagdoor(DoorEnvironment(pty.SlavePath())).status, 0) << when;
    pty.Drain();
    EXPECT_TRUE(ReadFlags().empty()) << when;
    EXPECT_EQ(PacketEntries(kPacket), std::vector<std::string>{"A.TXT"}) << when;
    const std::string log = ReadFileBytes("torvik.LOG");
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << when;
  }
}

}  // namespace
