// How the list lock waits, on a local disk and on a network share (made one by the test hooks):
// on the disk in the kernel, woken by the timer; on a share by trying again after a pause, with
// no timer, whose signal could cut a wait at the server short. Both say so after half a second
// and take the lock once it is free. And the folder's look from the server, made once the lock
// is held: when it fails, the lock goes and its code is returned. A nested request of the other
// kind is refused.
#include <gtest/gtest.h>
#include <sys/time.h>

#include "platform/dos_clock.h"
#include "shared/flaglist/flag_list_lock.h"
#include "tests/seams/dos_fault_table.h"
#include "tests/seams/flag_list_lock_seam.h"
#include "tests/seams/test_hooks.h"
#include "tests/support/dos_error_print.h"
#include "tests/support/other_lock_holder.h"
#include "tests/support/temp_dir.h"

namespace {

// What the wait's calls saw: the notice, the checks, and whether the wake-up timer ran.
struct WaitSeen {
  OtherHolder* other = nullptr;
  long long start = 0;
  long long noticeAt = -1;
  int checks = 0;
  bool timerRan = false;
};
WaitSeen Seen;

void OnNotice() {
  Seen.noticeAt = DosSteadyMilliseconds() - Seen.start;
}

// Lets go of the other hold a few checks after the notice, so that the wait must take the lock
// while it goes on.
void OnCheck() {
  ++Seen.checks;
  itimerval timer{};
  (void)getitimer(ITIMER_REAL, &timer);
  if (timer.it_interval.tv_sec != 0 || timer.it_interval.tv_usec != 0) Seen.timerRan = true;
  if (Seen.noticeAt >= 0 && Seen.other) Seen.other->Release();
}

class FlagListLockWait : public ::testing::Test {
 protected:
  void SetUp() override {
    SetFlagListWaitNotice(OnNotice);
    SetFlagListWaitCheck(OnCheck);
  }
  void TearDown() override {
    SetFlagListWaitNotice(nullptr);
    SetFlagListWaitCheck(nullptr);
    SetNetworkShareForTest(false);
    ClearDosFaults();
    DropFlagListLockForTest();
  }
  TempDir dir;
};

TEST_F(FlagListLockWait, ASharePollsWithoutTheTimerAndTheDiskSleepsWithIt) {
  for (const bool onShare : {true, false}) {
    SCOPED_TRACE(onShare ? "network share" : "local disk");
    SetNetworkShareForTest(onShare);
    OtherHolder other;
    ASSERT_TRUE(other.ok());
    Seen = WaitSeen{&other, DosSteadyMilliseconds()};
    ASSERT_EQ(LockFlagList(), DosError::Ok);
    EXPECT_TRUE(FlagListLocked());
    EXPECT_GE(Seen.noticeAt, 500);
    EXPECT_GT(Seen.checks, 1);
    EXPECT_EQ(Seen.timerRan, !onShare);
    itimerval timer{};
    (void)getitimer(ITIMER_REAL, &timer);
    EXPECT_EQ(timer.it_interval.tv_usec, 0) << "the timer stops with the wait";
    ASSERT_EQ(UnlockFlagList(), DosError::Ok);
  }
}

// A free lock on a share is taken at once: no notice, no check.
TEST_F(FlagListLockWait, AFreeLockOnAShareIsTakenAtOnce) {
  SetNetworkShareForTest(true);
  Seen = WaitSeen{nullptr, DosSteadyMilliseconds()};
  ASSERT_EQ(LockFlagListToRead(), DosError::Ok);
  EXPECT_EQ(Seen.checks, 0);
  EXPECT_EQ(Seen.noticeAt, -1);
  ASSERT_EQ(UnlockFlagList(), DosError::Ok);
}

TEST_F(FlagListLockWait, AFailedLookAtTheFolderLetsTheLockGo) {
  InjectDosFault({DosOp::Find, ".", 0, DosError::DriveNotReady});
  EXPECT_EQ(LockFlagList(), DosError::DriveNotReady);
  EXPECT_FALSE(FlagListLocked());
  OtherHolder other;
  EXPECT_TRUE(other.ok()) << "nothing is left held";
  other.Release();
  EXPECT_EQ(LockFlagList(), DosError::Ok);
  EXPECT_EQ(UnlockFlagList(), DosError::Ok);
}

// A nested request must ask for the kind held: the other kind is refused, the hold unchanged.
TEST_F(FlagListLockWait, ANestedRequestOfTheOtherKindIsRefused) {
  struct Case {
    DosError (*outer)();
    DosError (*inner)();
  };
  for (const Case c :
       {Case{LockFlagList, LockFlagListToRead}, Case{LockFlagListToRead, LockFlagList}}) {
    ASSERT_EQ(c.outer(), DosError::Ok);
    EXPECT_EQ(c.inner(), DosError::InvalidFunction);
    EXPECT_EQ(c.outer(), DosError::Ok) << "the same kind nests";
    EXPECT_EQ(UnlockFlagList(), DosError::Ok);
    EXPECT_TRUE(FlagListLocked());
    EXPECT_EQ(UnlockFlagList(), DosError::Ok);
    EXPECT_FALSE(FlagListLocked()) << "the refused call counted for nothing";
  }
}

}  // namespace
