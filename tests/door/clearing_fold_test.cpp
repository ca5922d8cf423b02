// Doors that wait for the list lock with their clearing handed in: the door holding the lock
// folds them into its one rewrite and log flush, and each waiting door then finds its clearing
// done. And the folding door killed at each of its file operations: the waiting doors still
// clear their flags and log their deliveries, and no other flag is lost.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "door/door_state.h"
#include "door/flag_delivery.h"
#include "shared/flaglist/flag_list_lock.h"
#include "tests/door/door_fixture.h"
#include "tests/support/program_exit.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int kKilled = 128 + 9;

// Hands in the clearing of `caller`'s flag for `file`, as a door does once its packet is on the
// disk; `run` and the flag returned are the door's for its clearing.
ServedFlag OfferClearingOf(DoorRun& run, const char* caller, const char* file, bool deleteAfter) {
  run.callerName.Assign(caller);
  ServedFlag flag;
  flag.file.Assign(file);
  flag.deleteAfterSending = deleteAfter;
  OfferServedClearing(run, flag, Delivery::Sent);
  return flag;
}

// A door of another node past its archiver, as a program of its own: it hands its clearing in
// and waits until it is told to go on; it then takes the list lock and clears, as the door's
// run does, and ends with status 0 (1 after a failure).
class WaitingDoor {
 public:
  WaitingDoor(const char* caller, const char* file, bool deleteAfter) {
    int ready[2];
    EXPECT_EQ(pipe(ready), 0);
    EXPECT_EQ(pipe(go_), 0);
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      close(go_[1]);
      DoorRun run;
      const ServedFlag flag = OfferClearingOf(run, caller, file, deleteAfter);
      (void)!write(ready[1], "r", 1);
      char go = 0;
      (void)!read(go_[0], &go, 1);
      InstallThrowingExitHook();
      try {
        if (LockFlagList() != DosError::Ok) _exit(1);
        if (ClearServedFlag(run, flag, Delivery::Sent).Failed()) _exit(1);
        _exit(UnlockFlagList() == DosError::Ok ? 0 : 1);
      } catch (...) {
        _exit(1);
      }
    }
    close(ready[1]);
    close(go_[0]);
    char said = 0;
    EXPECT_EQ(read(ready[0], &said, 1), 1);
    close(ready[0]);
  }
  ~WaitingDoor() { (void)Finish(); }
  WaitingDoor(const WaitingDoor&) = delete;
  WaitingDoor& operator=(const WaitingDoor&) = delete;

  // Lets it go on and returns its status.
  int Finish() {
    if (pid_ <= 0) return status_;
    (void)!write(go_[1], "g", 1);
    close(go_[1]);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return status_;
  }

 private:
  pid_t pid_ = -1;
  int go_[2] = {-1, -1};
  int status_ = -1;
};

int Count(const std::string& text, const std::string& what) {
  int count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++count;
  }
  return count;
}

bool Listed(const std::vector<Flag>& flags, const Flag& flag) {
  return std::find(flags.begin(), flags.end(), flag) != flags.end();
}

// This process as the door that gets the list lock first: it hands its own clearing in, takes
// the lock and clears, folding in the offers of the doors that wait.
void ClearHoldingTheListLock(const char* caller, const char* file, bool deleteAfter) {
  InstallThrowingExitHook();
  DoorRun run;
  const ServedFlag flag = OfferClearingOf(run, caller, file, deleteAfter);
  ASSERT_EQ(LockFlagList(), DosError::Ok);
  ASSERT_FALSE(ClearServedFlag(run, flag, Delivery::Sent).Failed());
  ASSERT_EQ(UnlockFlagList(), DosError::Ok);
  SetProgramExitHook(nullptr);
}

const Flag kOther{"OTHER", "X.TXT", "NO"};
const Flag kJohn{"JOHN DOE", "A.TXT", "NO"};
const Flag kMary{"MARY SMITH", "B.TXT", "YES"};
const Flag kPete{"PETE", "C.TXT", "YES"};

TEST(ClearingFold, TwoWaitingDoorsAreFoldedIntoTheRewriteOfTheDoorHoldingTheLock) {
  TempDir dir;
  for (const char* file : {"A.TXT", "B.TXT", "C.TXT"}) WriteFileBytes(file, "f");
  // PETE's flag went meanwhile (the manager's C): his delivery is logged, his file stays.
  const std::vector<Flag> initial = {kOther, kJohn, kMary};
  WriteFlagList(initial);
  WaitingDoor mary("MARY SMITH", "B.TXT", true);
  WaitingDoor pete("PETE", "C.TXT", true);

  ASSERT_NO_FATAL_FAILURE(ClearHoldingTheListLock("JOHN DOE", "A.TXT", false));

  // One rewrite for the three: the backup is the list before any of them.
  EXPECT_EQ(ReadFlags(), std::vector<Flag>{kOther});
  EXPECT_EQ(ReadFlags("TORVIK.BAK"), initial);
  const std::string log = ReadFileBytes("torvik.LOG");
  EXPECT_EQ(Count(log, "\r\n"), 3) << log;
  EXPECT_LT(log.find("A.TXT sent to JOHN DOE"), log.find("B.TXT sent to MARY SMITH")) << log;
  EXPECT_NE(log.find("C.TXT sent to PETE"), std::string::npos) << log;

  // The waiting doors find their clearing done: no rewrite and no line more; MARY's delete
  // check erases her file, PETE's file stays.
  EXPECT_EQ(mary.Finish(), 0);
  EXPECT_EQ(pete.Finish(), 0);
  EXPECT_EQ(ReadFlags("TORVIK.BAK"), initial);
  EXPECT_EQ(ReadFileBytes("torvik.LOG"), log);
  EXPECT_FALSE(FileExists("B.TXT"));
  EXPECT_TRUE(FileExists("C.TXT"));
}

TEST(ClearingFold, AYesFileOfTwoFoldedDeliveriesIsErasedOnceByTheLastDoor) {
  TempDir dir;
  WriteFileBytes("Z.TXT", "z");
  const Flag johnZ{"JOHN DOE", "Z.TXT", "YES"};
  const Flag maryZ{"MARY SMITH", "Z.TXT", "YES"};
  const Flag bobZ{"BOB", "Z.TXT", "YES"};
  WriteFlagList({kOther, johnZ, maryZ, bobZ});
  WaitingDoor mary("MARY SMITH", "Z.TXT", true);
  WaitingDoor bob("BOB", "Z.TXT", true);

  ASSERT_NO_FATAL_FAILURE(ClearHoldingTheListLock("JOHN DOE", "Z.TXT", true));
  EXPECT_EQ(ReadFlags(), std::vector<Flag>{kOther});
  EXPECT_TRUE(FileExists("Z.TXT")) << "the folded doors clear after the folding one";

  EXPECT_EQ(mary.Finish(), 0);
  EXPECT_EQ(bob.Finish(), 0);
  EXPECT_FALSE(FileExists("Z.TXT"));
  EXPECT_EQ(Count(ReadFileBytes("torvik.LOG"), "Z.TXT sent to"), 3);
}

TEST(ClearingFold, TheFoldingDoorKilledAtAnyFileOperationLosesNothingOfTheWaitingDoors) {
  TempDir dir;
  Pty pty;
  const Flag mary{"MARY SMITH", "B.TXT", "NO"};
  const Flag pete{"PETE", "C.TXT", "NO"};
  const std::vector<Flag> initial = {kOther, kJohn, mary, pete};
  int kills = 0;
  for (int at = 1;; ++at) {
    for (const char* name :
         {"TORVIK.LST", "TORVIK.BAK", "TORVIK.NEW", "torvik.LOG", "JOHNBBS.QWK"}) {
      std::remove(name);
    }
    WriteFileBytes("VELDRA.CFG", VeldraCfg("JOHNBBS"));
    WriteFileBytes("SFDOORS.DAT", SfDoors("John Doe", "1"));
    for (const char* file : {"A.TXT", "B.TXT", "C.TXT"}) WriteFileBytes(file, "f");
    WriteFlagList(initial);
    auto maryDoor = std::make_unique<WaitingDoor>("MARY SMITH", "B.TXT", false);
    auto peteDoor = std::make_unique<WaitingDoor>("PETE", "C.TXT", false);
    std::vector<std::string> env = DoorEnvironment(pty.SlavePath());
    SetVariable(env, "TORVIK_KILL_AT_FILE_OP", std::to_string(at));
    const int status = RunFlagdoor(env).status;
    pty.Drain();
    const std::string where = "killed at operation " + std::to_string(at);
    ASSERT_TRUE(status == 0 || status == kKilled) << where << ": status " << status;
    const std::vector<Flag> backup = ReadFlags("TORVIK.BAK");
    EXPECT_EQ(maryDoor->Finish(), 0) << where;
    EXPECT_EQ(peteDoor->Finish(), 0) << where;

    ASSERT_TRUE(FileExists("TORVIK.LST")) << where;
    const std::vector<Flag> flags = ReadFlags();
    EXPECT_TRUE(Listed(flags, kOther)) << where;
    EXPECT_FALSE(Listed(flags, mary)) << where;
    EXPECT_FALSE(Listed(flags, pete)) << where;
    EXPECT_TRUE(Listed(flags, kJohn) ||
                PacketEntries("JOHNBBS.QWK") == std::vector<std::string>{"A.TXT"})
        << where;
    // Each waiting door's delivery is logged: once, or twice after a kill between the folding
    // door's log flush and its marks.
    const std::string log = ReadFileBytes("torvik.LOG");
    for (const char* line : {"B.TXT sent to MARY SMITH", "C.TXT sent to PETE"}) {
      EXPECT_GE(Count(log, line), 1) << where << "\n" << log;
      EXPECT_LE(Count(log, line), 2) << where << "\n" << log;
    }
    if (status == 0) {
      // Unkilled, the door folded both waiting doors into its one rewrite.
      EXPECT_EQ(backup, initial);
      EXPECT_EQ(flags, std::vector<Flag>{kOther});
      EXPECT_EQ(Count(log, "\r\n"), 3) << log;
      break;
    }
    ++kills;
  }
  EXPECT_GT(kills, 20) << "a delivery has more file operations than that";
}

}  // namespace
