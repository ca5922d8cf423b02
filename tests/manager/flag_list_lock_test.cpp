// The manager and the flag list's lock and limit: a command that finds the list locked says so
// and waits (Ctrl-Break still ends it), and A and G never take the list past 32767 records.
#include "shared/flaglist/flag_list_lock.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "manager/menu_commands.h"
#include "shared/flaglist/flag_list.h"
#include "shared/screens/flag_list_wait.h"
#include "tests/manager/menu_test_support.h"
#include "tests/manager/menu_tmux_support.h"
#include "tests/seams/flag_list_lock_seam.h"
#include "tests/support/flag_list_file.h"
#include "tests/support/other_lock_holder.h"
#include "tests/support/temp_dir.h"

using namespace menu_test;

namespace {

// Both texts are compared with the screen character by character, so the spaced dots and the
// punctuation have to match what the manager prints.
const std::string kWaiting = "Waiting for TORVIK.LST: another program is using it. . .";
const std::string kFull = "TORVIK.LST is full: it holds at most 32767 flags. Nothing was added.";

// Builds a list of the given length without writing records: truncate extends the empty file with
// zero bytes to records * 71, so 32767 records give 2326457 bytes. Only the size matters to these
// tests.
void ListOfRecords(int64_t records) {
  WriteFileBytes("TORVIK.LST", "");
  ASSERT_EQ(truncate("TORVIK.LST", records * 71), 0);
}

class ManagerLock : public ::testing::Test {
 protected:
  void SetUp() override {
    StartInMenuWindow();
    SetFlagListWaitNotice(ShowFlagListWait);
    WriteFileBytes("A.TXT", "a");
  }
  void TearDown() override {
    // The notice is taken out again so that no later test in this process calls it, and the lock
    // goes with it.
    SetFlagListWaitNotice(nullptr);
    DropFlagListLockForTest();
  }
  TempDir dir;
};

// Atomic because the waiting thread increments it while the releasing thread polls it.
std::atomic<int> Notices = 0;
void CountNotice() {
  ++Notices;
  ShowFlagListWait();
}

TEST_F(ManagerLock, AWaitSaysSoOnceAndTheAppendLandsOnceTheLockIsFree) {
  WriteFileBytes("TORVIK.LST", "");
  SetFlagListWaitNotice(CountNotice);
  Notices = 0;
  OtherHolder other;
  ASSERT_TRUE(other.ok());
  // Let go once the wait has said so. The wake-up signal is for the waiting thread only.
  std::thread release([&] {
    sigset_t wakeUps;
    sigemptyset(&wakeUps);
    sigaddset(&wakeUps, SIGALRM);
    // A signal sent to the process may be delivered to any thread that does not block it. Blocked
    // here, it cannot land in this thread and leave the wait without its wake-up.
    pthread_sigmask(SIG_BLOCK, &wakeUps, nullptr);
    while (Notices == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    other.Release();
  });
  TypeKeys("ann\ra.txt\rn");
  AddUserFlag();
  release.join();
  EXPECT_EQ(Notices, 1);
  // Comparing the whole file shows that exactly one record was written, with nothing before or
  // after it.
  EXPECT_EQ(ReadFileBytes("TORVIK.LST"), RecordBytes("ANN", "A.TXT", "NO"));
  EXPECT_FALSE(FlagListLocked());
}

TEST_F(ManagerLock, AddRefusesARecordPastTheLimitInLightRedWithABell) {
  // One below the limit still takes a record, the limit itself takes none, and a list already past
  // it must be refused too, not only one that is exactly full.
  for (const int64_t records : {32766, 32767, 32768}) {
    ListOfRecords(records);
    ClearWindow();
    const unsigned bells = Console.bells;
    // A refusal ends in a pause, so those two rounds need one more key, the blank.
    TypeKeys(records == 32766 ? "ann\ra.txt\rn" : "ann\ra.txt\rn ");
    AddUserFlag();
    const int64_t after = static_cast<int64_t>(ReadFileBytes("TORVIK.LST").size()) / 71;
    if (records == 32766) {
      EXPECT_EQ(after, 32767);
      EXPECT_EQ(FindWindowLine(kFull), 0);
      continue;
    }
    EXPECT_EQ(after, records) << records;
    const int row = FindWindowLine(kFull);
    ASSERT_NE(row, 0) << records;
    EXPECT_EQ(WindowAttr(1, row) & 0x0F, 12) << records;
    // Counted from the value before the command, because only the window is cleared between
    // rounds.
    EXPECT_EQ(Console.bells, bells + 1) << records;
    EXPECT_EQ(WindowLine(row + 2), "Press Any Key to Continue. . .") << "read before the menu";
  }
}

TEST_F(ManagerLock, GroupFlagsPastTheLimitAreRefusedWhole) {
  WriteFileBytes("TORVKGRP.1", "ann\r\nben\r\ncat\r\n");
  // The group has three names: 32764 + 3 = 32767 just fits, while 32765 + 3 = 32768 does not. Two
  // of the three would still fit then, but none may be added.
  for (const int64_t records : {32764, 32765}) {
    ListOfRecords(records);
    ClearWindow();
    TypeKeys("1a.txt\rn ");
    AddGroupFlags();
    const int64_t after = static_cast<int64_t>(ReadFileBytes("TORVIK.LST").size()) / 71;
    EXPECT_EQ(after, records == 32764 ? 32767 : 32765) << records;
    EXPECT_EQ(FindWindowLine(kFull) != 0, records == 32765) << records;
  }
}

// The real manager in tmux, its V started while another program holds the lock: then either
// Ctrl-Break or the release.
TEST(ManagerLockTmux, AWaitingManagerSaysSoThenEndsOnCtrlBreakOrGoesOnOnceTheLockIsFree) {
  for (const bool breakIn : {true, false}) {
    TempDir dir;
    // The lock is taken before the manager starts, so V is certain to find it held.
    OtherHolder other;
    ASSERT_TRUE(other.ok());
    TmuxSession tmux(menu_tmux::ManagerCommand(), menu_tmux::In(dir.path()));
    ASSERT_TRUE(tmux.ok()) << tmux.error();
    ASSERT_TRUE(menu_tmux::WaitForMenu(tmux));
    tmux.SendText("v");
    ASSERT_TRUE(tmux.WaitForText(kWaiting));
    if (breakIn) {
      tmux.SendKeys({"C-\\"});
      EXPECT_EQ(tmux.WaitForExit(), 255);
      EXPECT_TRUE(menu_tmux::TerminalLeftUsable(dir.path()));
      continue;
    }
    other.Release();
    ASSERT_TRUE(tmux.WaitForText("Entries: 0"));
    // The blank satisfies the pause after the listing and q then leaves the menu, hence exit
    // status 0.
    tmux.SendText(" q");
    EXPECT_EQ(tmux.WaitForExit(), 0);
  }
}

}  // namespace
