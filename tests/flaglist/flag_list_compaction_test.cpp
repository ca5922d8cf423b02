// The flag list: the compaction, which copies the records kept to TORVIK.NEW and puts it in the
// list's place with the old list as TORVIK.BAK; the roll-forward of a compaction cut off; every
// file operation of a compaction failed in turn.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "shared/flaglist/flag_list.h"
#include "tests/flaglist/flag_list_fixture.h"
#include "tests/seams/dos_fault_table.h"
#include "tests/support/dos_error_print.h"
#include "tests/support/temp_dir.h"

using namespace flag_list_test;

namespace {

TEST_F(FlagListTest, CompactionKeepingAllStillRenamesAndDropsTrailingBytes) {
  WriteFileBytes(kFlagListBackupName, "an older backup");
  WriteFileBytes(kFlagListName, kList + kTrailing);
  ASSERT_EQ(CompactFlagList(KeepAll, nullptr), DosError::Ok);
  EXPECT_EQ(ReadFileBytes(kFlagListName), kList);
  EXPECT_EQ(ReadFileBytes(kFlagListBackupName), kList + kTrailing);
  EXPECT_FALSE(FileExists(kFlagListNewName));
  EXPECT_EQ(CountCode(), DosError::FileNotOpen) << "the list is closed afterwards";
}

TEST_F(FlagListTest, CompactionKeepingNoneLeavesAnEmptyList) {
  WriteFileBytes(kFlagListName, kList);
  ASSERT_EQ(CompactFlagList(KeepNone, nullptr), DosError::Ok);
  ASSERT_TRUE(FileExists(kFlagListName));
  EXPECT_EQ(ReadFileBytes(kFlagListName), "");
  EXPECT_EQ(ReadFileBytes(kFlagListBackupName), kList);
  EXPECT_EQ(BufferBytes(), kBob) << "the buffer holds the last record read";
}

TEST_F(FlagListTest, CompactionKeepsTheOtherRecordsInOrderAndUnchanged) {
  CountedString<30> removedUser;
  WriteFileBytes(kFlagListName, kList);
  removedUser.Assign("MARY SMITH");
  ASSERT_EQ(CompactFlagList(KeepOtherUsers, &removedUser), DosError::Ok);
  // The fillers differ per record, so this also shows the bytes past the lengths went along.
  EXPECT_EQ(ReadFileBytes(kFlagListName), kJohn1 + kJohn2 + kBob);
  EXPECT_EQ(ReadFileBytes(kFlagListBackupName), kList);
  EXPECT_FALSE(FileExists(kFlagListNewName));
}

TEST_F(FlagListTest, RecordsDifferingOnlyPastTheirLengthsAreEqualForARule) {
  const std::string served1 = RecordBytes("JOHN DOE", "C:\\NEWS.ZIP", "YES", 'x');
  const std::string served2 = RecordBytes("JOHN DOE", "C:\\NEWS.ZIP", "YES", 'y');
  const std::string otherFile = RecordBytes("JOHN DOE", "C:\\NEWS.ZIP2", "YES", 'x');
  const std::string otherCase = RecordBytes("john doe", "C:\\NEWS.ZIP", "YES", 'x');
  WriteFileBytes(kFlagListName, served1 + otherFile + served2 + otherCase);
  ServedKey served;
  served.callerName.Assign("JOHN DOE");
  served.servedFile.Assign("C:\\NEWS.ZIP");
  ASSERT_EQ(CompactFlagList(KeepUnlessServed, &served), DosError::Ok);
  EXPECT_EQ(ReadFileBytes(kFlagListName), otherFile + otherCase);
}

TEST_F(FlagListTest, CompactionWithNoListLeavesEmptyListAndBackup) {
  ASSERT_EQ(CompactFlagList(KeepAll, nullptr), DosError::Ok);
  ASSERT_TRUE(FileExists(kFlagListName));
  ASSERT_TRUE(FileExists(kFlagListBackupName));
  EXPECT_EQ(ReadFileBytes(kFlagListName), "");
  EXPECT_EQ(ReadFileBytes(kFlagListBackupName), "");
  EXPECT_FALSE(FileExists(kFlagListNewName));
}

TEST_F(FlagListTest, LeftoverLongerNewListHasNoEffect) {
  WriteFileBytes(kFlagListNewName, std::string(10 * 71 + 5, 'N'));
  WriteFileBytes(kFlagListName, kJohn1 + kMary);
  ASSERT_EQ(CompactFlagList(KeepAll, nullptr), DosError::Ok);
  EXPECT_EQ(ReadFileBytes(kFlagListName), kJohn1 + kMary);
  EXPECT_FALSE(FileExists(kFlagListNewName));
}

TEST_F(FlagListTest, AnOldBackupThatStaysFailsTheLinkWithTheNewListComplete) {
  CountedString<30> removedUser;
  WriteFileBytes(kFlagListBackupName, "an older backup");
  MakeReadOnly(kFlagListBackupName);
  WriteFileBytes(kFlagListName, kList);
  removedUser.Assign("JOHN DOE");
  EXPECT_EQ(CompactFlagList(KeepOtherUsers, &removedUser), DosError::AccessDenied);
  EXPECT_EQ(ReadFileBytes(kFlagListName), kList);
  EXPECT_EQ(ReadFileBytes(kFlagListNewName), kMary + kBob);
  EXPECT_EQ(ReadFileBytes(kFlagListBackupName), "an older backup");
}

TEST_F(FlagListTest, FailureOfTheReplaceLeavesTheOldListInPlace) {
  CountedString<30> removedUser;
  WriteFileBytes(kFlagListName, kList);
  removedUser.Assign("JOHN DOE");
  InjectDosFault({DosOp::Replace, "", 0, DosError::AccessDenied});
  EXPECT_EQ(CompactFlagList(KeepOtherUsers, &removedUser), DosError::AccessDenied);
  EXPECT_EQ(ReadFileBytes(kFlagListName), kList);
  EXPECT_EQ(ReadFileBytes(kFlagListBackupName), kList);
  EXPECT_EQ(ReadFileBytes(kFlagListNewName), kMary + kBob);
}

TEST_F(FlagListTest, AListCutOffBetweenTheRenamesOfAnEarlierVersionIsRolledForward) {
  CountedString<30> removedUser;
  // The state a compaction that renamed the list away and was killed before renaming
  // TORVIK.NEW left behind: the complete new list in TORVIK.NEW, the old one in TORVIK.BAK.
  WriteFileBytes(kFlagListBackupName, kList);
  WriteFileBytes(kFlagListNewName, kMary + kBob);
  ASSERT_EQ(OpenFlagList(), DosError::Ok);
  EXPECT_EQ(ListCount(), 2);
  ASSERT_EQ(CloseFlagList(), DosError::Ok);
  EXPECT_EQ(ReadFileBytes(kFlagListName), kMary + kBob);
  EXPECT_FALSE(FileExists(kFlagListNewName));

  // A compaction rolls it forward before anything else: neither file is lost first.
  std::remove(kFlagListName);
  WriteFileBytes(kFlagListNewName, kMary + kBob);
  removedUser.Assign("BOB");
  ASSERT_EQ(CompactFlagList(KeepOtherUsers, &removedUser), DosError::Ok);
  EXPECT_EQ(ReadFileBytes(kFlagListName), kMary);
  EXPECT_EQ(ReadFileBytes(kFlagListBackupName), kMary + kBob);
}

TEST_F(FlagListTest, ATorvikNewWithoutABackupIsAPartialCopyAndStays) {
  // After a failed copy and the erase of the whole list: TORVIK.NEW holds a few old records
  // that must not come back as the list.
  WriteFileBytes(kFlagListNewName, kMary);
  ASSERT_EQ(OpenFlagList(), DosError::Ok);
  EXPECT_EQ(ListCount(), 0);
  ASSERT_EQ(CloseFlagList(), DosError::Ok);
  EXPECT_EQ(ReadFileBytes(kFlagListNewName), kMary);
}

TEST_F(FlagListTest, ACompactionCopiesEveryWholeRecordOfAListPastTheLimit) {
  CountedString<30> removedUser;
  // 32768 records wrap the 16-bit count to -32768; the copy still takes them all.
  std::string list;
  for (int i = 0; i < 32768; ++i) list += (i == 5 ? kMary : kJohn1);
  WriteFileBytes(kFlagListName, list + kTrailing);
  removedUser.Assign("MARY SMITH");
  ASSERT_EQ(CompactFlagList(KeepOtherUsers, &removedUser), DosError::Ok);
  const std::string kept = ReadFileBytes(kFlagListName);
  EXPECT_EQ(kept.size(), 32767u * 71);
  EXPECT_EQ(kept.find(kMary), std::string::npos);
}

TEST_F(FlagListTest, WritesAndCompactionsAreFlushedToTheDisk) {
  // A failed flush is a failed write: the append's close and the compaction both report it.
  ASSERT_EQ(OpenFlagList(), DosError::Ok);
  InjectDosFault({DosOp::Commit, kFlagListName, 0, DosError::WriteFault});
  LoadBuffer(kJohn1);
  ASSERT_EQ(WriteFlag(), DosError::Ok);
  EXPECT_EQ(CloseFlagList(), DosError::WriteFault);
  ClearDosFaults();
  InjectDosFault({DosOp::Commit, kFlagListNewName, 0, DosError::WriteFault});
  EXPECT_EQ(CompactFlagList(KeepAll, nullptr), DosError::WriteFault);
  EXPECT_EQ(ReadFileBytes(kFlagListName), kJohn1);
}

// Every file operation of a compaction fails in turn, each operation and each call of it; the
// sweep ends for an operation once a compaction passes with its fault never fired.
TEST_F(FlagListTest, FaultSweepOverTheCompactionNeverLosesAListOrAKeptRecord) {
  CountedString<30> removedUser;
  const DosOp ops[] = {DosOp::Open, DosOp::Create,  DosOp::Read,   DosOp::Write,
                       DosOp::Size, DosOp::Close,   DosOp::Erase,  DosOp::Rename,
                       DosOp::Link, DosOp::Replace, DosOp::Commit, DosOp::Seek};
  const std::string kept = kMary + kBob;
  const std::string kStaleNew(5 * 71, 'N');
  removedUser.Assign("JOHN DOE");
  // Two starting points: a list with an old backup and a stale TORVIK.NEW, and a compaction cut
  // off between its two renames (TORVIK.BAK and a complete TORVIK.NEW, no TORVIK.LST).
  for (const bool cutOff : {false, true}) {
    int failures = 0;
    for (const DosOp op : ops) {
      for (int skip = 0;; ++skip) {
        std::remove(kFlagListName);
        WriteFileBytes(kFlagListBackupName, cutOff ? kJohn1 : "an older backup");
        WriteFileBytes(kFlagListNewName, cutOff ? kList : kStaleNew);
        if (!cutOff) WriteFileBytes(kFlagListName, kList);
        ClearDosFaults();
        const DosError code = op == DosOp::Read    ? DosError::ShortRead
                              : op == DosOp::Write ? DosError::ShortWrite
                                                   : DosError::WriteFault;
        InjectDosFault({op, "", skip, code});
        const DosError status = CompactFlagList(KeepOtherUsers, &removedUser);
        ClearDosFaults();
        const std::string where =
            "op " + std::to_string(static_cast<int>(op)) + " call " + std::to_string(skip + 1);
        if (status == DosError::Ok) {
          EXPECT_EQ(ReadFileBytes(kFlagListName), kept) << where;
          break;
        }
        ++failures;
        // The list as it was or as it is meant to be, never missing (unless it was missing
        // before and the roll-forward itself failed); TORVIK.NEW holds some of the kept records.
        const bool listThere = FileExists(kFlagListName);
        EXPECT_TRUE(listThere || cutOff) << where;
        if (listThere) {
          const std::string list = ReadFileBytes(kFlagListName);
          EXPECT_TRUE(list == kList || list == kept) << where;
          // Once the old backup is gone (or the list linked as the new one), TORVIK.NEW is
          // this compaction's own.
          const bool ownNew =
              !FileExists(kFlagListBackupName) || ReadFileBytes(kFlagListBackupName) == kList;
          if (list == kList && ownNew) {
            const std::string newList = ReadFileBytes(kFlagListNewName);
            // (or still the stale one, when it could not be created afresh)
            EXPECT_TRUE(kept.compare(0, newList.size(), newList) == 0 || newList == kStaleNew)
                << where;
          }
        }
        // The next compaction, without faults, ends with exactly the kept records.
        ASSERT_EQ(CompactFlagList(KeepOtherUsers, &removedUser), DosError::Ok);
        EXPECT_EQ(ReadFileBytes(kFlagListName), kept) << where;
        EXPECT_FALSE(FileExists(kFlagListNewName)) << where;
      }
    }
    EXPECT_GT(failures, 10) << "the sweep reached the compaction's operations";
  }
}

TEST_F(FlagListTest, FailureDuringTheCopyLeavesTheListUntouched) {
  CountedString<30> removedUser;
  // From the erase of the old backup to the close of TORVIK.NEW: the list stays as it was, the
  // old backup is already gone, and TORVIK.NEW holds at most what was copied before the failure.
  const struct {
    const char* what;
    DosFault fault;
    DosError status;
    std::string newList;
  } cases[] = {
      {"TORVIK.NEW cannot be created",
       {DosOp::Create, kFlagListNewName, 0, DosError::TooManyOpenFiles},
       DosError::TooManyOpenFiles,
       ""},
      {"the size cannot be taken",
       {DosOp::Size, kFlagListName, 0, DosError::ReadFault},
       DosError::ReadFault,
       ""},
      {"a read comes back short",
       {DosOp::Read, kFlagListName, 2, DosError::ShortRead},
       DosError::ShortRead,
       kMary},
      {"the disk fills up",
       {DosOp::Write, kFlagListNewName, 1, DosError::ShortWrite},
       DosError::ShortWrite,
       kMary + kBob.substr(0, 35)},
      {"TORVIK.NEW cannot be closed",
       {DosOp::Close, kFlagListNewName, 0, DosError::WriteFault},
       DosError::WriteFault,
       kMary + kBob},
  };
  removedUser.Assign("JOHN DOE");
  for (const auto& c : cases) {
    std::remove(kFlagListNewName);
    WriteFileBytes(kFlagListBackupName, "an older backup");
    WriteFileBytes(kFlagListName, kList);
    ClearDosFaults();
    InjectDosFault(c.fault);
    EXPECT_EQ(CompactFlagList(KeepOtherUsers, &removedUser), c.status) << c.what;
    EXPECT_EQ(ReadFileBytes(kFlagListName), kList) << c.what;
    EXPECT_FALSE(FileExists(kFlagListBackupName)) << c.what;
    EXPECT_EQ(ReadFileBytes(kFlagListNewName), c.newList) << c.what;
  }
}

// An SMB server refuses the create of TORVIK.NEW (EINVAL) that its client sends with the lease
// of the open list: on a share every rewrite creates it once more with the list closed
// meanwhile, and ends right; refused again, or on a local disk, the refusal is the rewrite's
// failure with the list untouched.
CountedString<30> RemovedJohn;

DosError CompactWithoutJohn() {
  return CompactFlagList(KeepOtherUsers, &RemovedJohn);
}
DosError RemoveJohn() {
  bool removed = false;
  return CompactFlagListWhenRemoving(KeepOtherUsers, &RemovedJohn, removed);
}
DosError AddBob() {
  DosError code = OpenFlagList();
  if (code == DosError::Ok) code = StartFlagListAddition();
  if (code != DosError::Ok) return code;
  LoadBuffer(kBob);
  code = AddFlagToAddition();
  return code != DosError::Ok ? code : FinishFlagListAddition();
}

TEST_F(FlagListTest, ACreateRefusedOnAShareIsMadeOnceMoreWithTheListClosed) {
  RemovedJohn.Assign("JOHN DOE");
  const struct {
    const char* what;
    DosError (*rewrite)();
    std::string after;
  } rewrites[] = {
      {"compaction", CompactWithoutJohn, kMary + kBob},
      {"removal", RemoveJohn, kMary + kBob},
      {"addition", AddBob, kList + kBob},
  };
  for (const auto& r : rewrites) {
    for (const bool onShare : {true, false}) {
      for (const bool again : {false, true}) {
        SCOPED_TRACE(std::string(r.what) + (onShare ? " on a share" : " on a local disk") +
                     (again ? ", refused twice" : ""));
        SetNetworkShareForTest(onShare);
        std::remove(kFlagListNewName);
        WriteFileBytes(kFlagListName, kList);
        ClearDosFaults();
        InjectDosFault({DosOp::Create, kFlagListNewName, 0, DosError::InvalidFunction, again});
        const bool done = onShare && !again;
        EXPECT_EQ(r.rewrite(), done ? DosError::Ok : DosError::InvalidFunction);
        EXPECT_EQ(ReadFileBytes(kFlagListName), done ? r.after : kList);
        EXPECT_EQ(CountCode(), DosError::FileNotOpen) << "the list is closed afterwards";
      }
    }
  }
  SetNetworkShareForTest(false);
}

}  // namespace
