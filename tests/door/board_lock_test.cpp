// Several programs on one board while a door's archiver takes its time: the list's lock covers
// list work only, so other callers' doors and the manager go on; a caller's deliveries and a
// packet's archiver runs still come one at a time. The archiver is held at a gate (a file the
// test creates) rather than for a fixed time, and every wait is for a condition.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/door/door_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

const std::string kFlagmgr = std::string(TORVIK_BIN_DIR) + "/flagmgr";

// An interpreter that hands every command to doscmd, but holds the archiver for a packet whose
// name holds GATED until the file RELEASE appears, and notes ARCHIVER.STARTED first. Archiver
// runs that overlap leave OVERLAP behind.
std::string GatedInterpreter() {
  const std::string path = "gated-interpreter";
  WriteFileBytes(path,
                 "#!/bin/sh\n"
                 "case \"$*\" in *pkzip*)\n"
                 "  [ -e IN.ARCHIVER ] && : > OVERLAP\n"
                 "  : > IN.ARCHIVER\n"
                 "  case \"$*\" in *GATED*) : > ARCHIVER.STARTED\n"
                 "    while [ ! -e RELEASE ]; do sleep 0.01; done;; esac\n"
                 "  " TORVIK_BIN_DIR
                 "/doscmd \"$@\"; status=$?\n"
                 "  rm -f IN.ARCHIVER\n"
                 "  exit $status;;\n"
                 "esac\n"
                 "exec " TORVIK_BIN_DIR "/doscmd \"$@\"\n");
  chmod(path.c_str(), 0755);
  char here[4096];
  return std::string(getcwd(here, sizeof here)) + "/" + path;
}

std::vector<std::string> GatedEnvironment() {
  std::vector<std::string> env = DoorEnvironment("/dev/null");
  SetVariable(env, "COMSPEC", GatedInterpreter());
  return env;
}

void DropFiles(const std::string& caller, const std::string& packet) {
  WriteFileBytes("SFDOORS.DAT", SfDoors(caller, "1"));
  WriteFileBytes("VELDRA.CFG", VeldraCfg(packet));
}

// Locks that programs wait for on TORVIK.LCK, as the kernel lists them.
int BlockedLocks() {
  struct stat info {};
  if (stat("TORVIK.LCK", &info) != 0) return 0;
  const std::string inode = ":" + std::to_string(info.st_ino) + " ";
  std::ifstream locks("/proc/locks");
  int blocked = 0;
  for (std::string line; std::getline(locks, line);) {
    if (line.find("->") != std::string::npos && line.find(inode) != std::string::npos) ++blocked;
  }
  return blocked;
}

std::vector<std::string> LogLines() {
  std::vector<std::string> lines;
  std::istringstream log(ReadFileBytes("torvik.LOG"));
  for (std::string line; std::getline(log, line);) lines.push_back(line);
  return lines;
}

int RunWithin(const std::string& path, const std::vector<std::string>& args,
              const std::vector<std::string>& env) {
  return WaitForProgram(StartBinary(path, args, env), 10);
}

// John Doe and Mary with a flag each, and their files.
void TwoCallersFlags() {
  WriteFileBytes("A.TXT", "a");
  WriteFileBytes("B.TXT", "b");
  WriteFlagList({{"JOHN DOE", "A.TXT", "NO"}, {"MARY", "B.TXT", "NO"}});
}

// Starts John Doe's door with its archiver held at the gate.
pid_t StartGatedDoor(const std::vector<std::string>& env) {
  DropFiles("John Doe", "GATEDBBS");
  const pid_t door = StartFlagdoor(env);
  EXPECT_TRUE(WaitUntil([] { return FileExists("ARCHIVER.STARTED"); }));
  return door;
}

TEST(BoardLock, AnotherCallersDoorAndTheManagerGoOnWhileAnArchiverRuns) {
  TempDir dir;
  TwoCallersFlags();
  const std::vector<std::string> env = GatedEnvironment();
  const pid_t john = StartGatedDoor(env);

  // The BBS writes the next node's drop files once the door before has read its own.
  DropFiles("Mary", "MARYBBS");
  EXPECT_EQ(RunWithin(TORVIK_BIN_DIR "/flagdoor", {}, env), 0) << "Mary's door waited";
  EXPECT_EQ(PacketEntries("MARYBBS.QWK"), std::vector<std::string>{"B.TXT"});
  EXPECT_EQ(RunWithin(kFlagmgr, {"add", "ann", "a.txt"}, env), 0) << "flagmgr add waited";
  EXPECT_FALSE(FileExists("RELEASE"));

  WriteFileBytes("RELEASE", "");
  EXPECT_EQ(WaitForProgram(john), 0);
  EXPECT_EQ(PacketEntries("GATEDBBS.QWK"), std::vector<std::string>{"A.TXT"});
  // John's compaction worked on the list as it was then: Mary's flag gone, Ann's flag there.
  EXPECT_EQ(ReadFlags(), (std::vector<Flag>{{"ANN", "A.TXT", "NO"}}));
  EXPECT_EQ(LogLines().size(), 2u);
}

// The manager's C takes the caller's flags while the archiver packs: the door then removes
// nothing more and erases nothing, since no flag asks for it any longer.
TEST(BoardLock, AClearDuringTheArchiverLeavesTheFileAndTheListAsCleared) {
  TempDir dir;
  WriteFileBytes("A.TXT", "a");
  WriteFlagList({{"JOHN DOE", "A.TXT", "YES"}, {"MARY", "B.TXT", "NO"}});
  const std::vector<std::string> env = GatedEnvironment();
  const pid_t john = StartGatedDoor(env);
  EXPECT_EQ(RunWithin(kFlagmgr, {"clear", "john doe"}, env), 0);
  const std::string bak = ReadFileBytes("TORVIK.BAK");
  WriteFileBytes("RELEASE", "");
  EXPECT_EQ(WaitForProgram(john), 0);
  EXPECT_EQ(ReadFlags(), (std::vector<Flag>{{"MARY", "B.TXT", "NO"}}));
  EXPECT_EQ(ReadFileBytes("TORVIK.BAK"), bak) << "the door compacted again";
  EXPECT_TRUE(FileExists("A.TXT"));
  EXPECT_EQ(PacketEntries("GATEDBBS.QWK"), std::vector<std::string>{"A.TXT"});
}

// Two callers whose drop files name one packet: the second archiver waits for the first.
TEST(BoardLock, TwoCallersOfOnePacketNeverPackAtOnce) {
  TempDir dir;
  TwoCallersFlags();
  const std::vector<std::string> env = GatedEnvironment();
  const pid_t john = StartGatedDoor(env);
  DropFiles("Mary", "gatedbbs");  // the same packet, spelt otherwise
  const pid_t mary = StartFlagdoor(env);
  ASSERT_TRUE(WaitUntil([] { return BlockedLocks() == 1; })) << "Mary's door never waited";
  WriteFileBytes("RELEASE", "");
  EXPECT_EQ(WaitForProgram(john), 0);
  EXPECT_EQ(WaitForProgram(mary), 0);
  EXPECT_FALSE(FileExists("OVERLAP"));
  std::vector<std::string> entries = PacketEntries("GATEDBBS.QWK");
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{"A.TXT", "B.TXT"}));
  EXPECT_TRUE(ReadFlags().empty());
}

// Doors of one caller started while the first one packs wait for it, then each serves the
// next flag: every flag is delivered once, and the last door finds nothing.
TEST(BoardLock, OneCallerOnSeveralDoorsAtOnceGetsEachFlagOnce) {
  TempDir dir;
  std::vector<Flag> flags;
  for (const char* file : {"A.TXT", "B.TXT", "C.TXT"}) {
    WriteFileBytes(file, file);
    flags.push_back({"JOHN DOE", file, "NO"});
  }
  flags.push_back({"MARY", "A.TXT", "NO"});
  WriteFlagList(flags);
  const std::vector<std::string> env = GatedEnvironment();
  std::vector<pid_t> doors = {StartGatedDoor(env)};
  for (int i = 0; i < 3; ++i) doors.push_back(StartFlagdoor(env));
  ASSERT_TRUE(WaitUntil([] { return BlockedLocks() == 3; })) << "the other doors never waited";
  WriteFileBytes("RELEASE", "");
  for (const pid_t door : doors) EXPECT_EQ(WaitForProgram(door), 0);

  const std::vector<std::string> log = LogLines();
  ASSERT_EQ(log.size(), 3u);
  for (const char* file : {"A.TXT", "B.TXT", "C.TXT"}) {
    const auto sent = std::string("  ") + file + " sent to JOHN DOE\r";
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [&](const std::string& line) { return line.ends_with(sent); }),
              1)
        << file;
  }
  EXPECT_EQ(ReadFlags(), (std::vector<Flag>{{"MARY", "A.TXT", "NO"}}));
  std::vector<std::string> entries = PacketEntries("GATEDBBS.QWK");
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{"A.TXT", "B.TXT", "C.TXT"}));
}

// flagmgr list into a pipe that nobody reads: once the pipe is full it waits for ever, and
// holds nothing a door needs.
TEST(BoardLock, AListingIntoAStalledReaderHoldsUpNoDoor) {
  TempDir dir;
  std::vector<Flag> flags;
  for (int i = 0; i < 4000; ++i) flags.push_back({"USER " + std::to_string(i), "X.TXT", "NO"});
  flags.push_back({"JOHN DOE", "A.TXT", "NO"});
  WriteFlagList(flags);
  WriteFileBytes("A.TXT", "a");
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  const std::vector<std::string> env = DoorEnvironment("/dev/null");
  const pid_t lister = StartBinary(kFlagmgr, {"list"}, env, pipeEnds[1]);
  close(pipeEnds[1]);
  const int capacity = fcntl(pipeEnds[0], F_GETPIPE_SZ);
  ASSERT_TRUE(WaitUntil([&] {
    int waiting = 0;
    return ioctl(pipeEnds[0], FIONREAD, &waiting) == 0 && waiting >= capacity;
  })) << "the pipe never filled";

  DropFiles("John Doe", "JOHNBBS");
  EXPECT_EQ(RunWithin(TORVIK_BIN_DIR "/flagdoor", {}, env), 0) << "the door waited for the reader";
  EXPECT_EQ(PacketEntries("JOHNBBS.QWK"), std::vector<std::string>{"A.TXT"});
  EXPECT_EQ(ReadFlags().size(), 4000u);
  kill(lister, SIGKILL);
  (void)WaitForProgram(lister);
  close(pipeEnds[0]);
}

// A TORVIK.LST that is a symbolic link is refused by each program, which names --node, and the
// link and the list it points to stay as they were.
TEST(BoardLock, ALinkedListIsRefusedAndStaysALink) {
  TempDir dir;
  std::filesystem::create_directory("board");
  WriteFlagList({{"JOHN DOE", "A.TXT", "NO"}}, "board/TORVIK.LST");
  const std::string list = ReadFileBytes("board/TORVIK.LST");
  std::filesystem::create_symlink("board/TORVIK.LST", "TORVIK.LST");
  WriteFileBytes("A.TXT", "a");
  DropFiles("John Doe", "JOHNBBS");
  const std::vector<std::string> env = DoorEnvironment("/dev/null");
  const struct {
    std::string program;
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {TORVIK_BIN_DIR "/flagdoor", {}, 0},
      {kFlagmgr, {"add", "ann", "a.txt"}, 1},
      {kFlagmgr, {"clear", "john doe"}, 1},
      {kFlagmgr, {"list"}, 1},
  };
  for (const auto& c : cases) {
    const ProgramRun run = RunBinary(c.program, c.args, env);
    EXPECT_EQ(run.status, c.status) << c.program;
    if (c.status != 0) {
      EXPECT_NE(run.output.find("symbolic link"), std::string::npos) << run.output;
      EXPECT_NE(run.output.find("--node"), std::string::npos) << run.output;
    }
    EXPECT_TRUE(std::filesystem::is_symlink("TORVIK.LST")) << c.program;
    EXPECT_EQ(ReadFileBytes("board/TORVIK.LST"), list) << c.program;
  }
  EXPECT_FALSE(FileExists("JOHNBBS.QWK"));
}

// A user who may only read the board lists it; any change still needs write access.
TEST(BoardLock, AUserWhoMayOnlyReadTheBoardListsIt) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
  TempDir dir;
  WriteFlagList({{"JOHN DOE", "A.TXT", "NO"}});
  WriteFileBytes("TORVIK.LCK", "");
  WriteFileBytes("A.TXT", "a");
  chmod(".", 0755);
  for (const char* name : {"TORVIK.LST", "TORVIK.LCK", "A.TXT"}) chmod(name, 0644);
  const std::vector<std::string> env = DoorEnvironment("/dev/null");
  const std::vector<std::string> asNobody = {"--reuid", "nobody",         "--regid",
                                             "nogroup", "--clear-groups", kFlagmgr};
  const auto run = [&](std::vector<std::string> words) {
    std::vector<std::string> args = asNobody;
    args.insert(args.end(), words.begin(), words.end());
    return RunBinary("/usr/bin/setpriv", args, env);
  };
  const ProgramRun list = run({"list"});
  EXPECT_EQ(list.status, 0) << list.output;
  EXPECT_EQ(list.output, "JOHN DOE\tNO\tA.TXT\n");
  const ProgramRun add = run({"add", "ann", "a.txt"});
  EXPECT_EQ(add.status, 1) << add.output;
  EXPECT_EQ(ReadFlags(), (std::vector<Flag>{{"JOHN DOE", "A.TXT", "NO"}}));
}

}  // namespace
