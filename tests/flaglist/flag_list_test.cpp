#include "shared/flaglist/flag_list.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_fault.h"
#include "platform/dos_file.h"
#include "platform/program_end.h"
#include "tests/support/flag_list_file.h"
#include "tests/support/program_exit.h"
#include "tests/support/temp_dir.h"

namespace {

// The run-time error that `action` ends with, or 0 when it returns normally.
int RunErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const ProgramEnded& exit) {
    EXPECT_TRUE(exit.runError) << "an orderly end, status " << exit.status;
    return exit.status;
  }
  return 0;
}

std::string BufferBytes() {
  return std::string(reinterpret_cast<const char*>(&FlagBuffer), sizeof FlagBuffer);
}

void LoadBuffer(const std::string& bytes) {
  ASSERT_EQ(bytes.size(), kFlagRecordSize);
  std::memcpy(static_cast<void*>(&FlagBuffer), bytes.data(), kFlagRecordSize);
}

// Keep rules, keyed by globals as the programs' own rules are.
CountedString<30> RemovedUser;
CountedString<40> CallerName;
CountedString<35> ServedFile;

bool KeepAll(const FlagRecord&) {
  return true;
}
bool KeepNone(const FlagRecord&) {
  return false;
}
bool KeepOtherUsers(const FlagRecord& record) {
  return !(record.UserName == RemovedUser);
}
bool KeepUnlessServed(const FlagRecord& record) {
  return !(record.UserName == CallerName) || !(record.FileToSend == ServedFile);
}

const std::string kJohn1 = RecordBytes("JOHN DOE", "C:\\FILES\\NEWS.ZIP", "YES", 'a');
const std::string kMary = RecordBytes("MARY SMITH", "C:\\FILES\\NEWS.ZIP", "NO", 'b');
const std::string kJohn2 = RecordBytes("JOHN DOE", "D:\\GAMES\\TETRIS.ZIP", "NO", 'c');
const std::string kBob = RecordBytes("BOB", "C:\\FILES\\NEWS.ZIP", "YES", 'd');
const std::string kTrailing(30, 'T');
const std::string kList = kJohn1 + kMary + kJohn2 + kBob;

class FlagListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearDosFaults();
    InstallThrowingExitHook();
  }
  void TearDown() override {
    SetProgramExitHook(nullptr);
    ClearDosFaults();
  }

  TempDir dir_;
};

TEST_F(FlagListTest, OpenCreatesAMissingListEmpty) {
  ASSERT_FALSE(FileExists(kFlagListName));
  OpenFlagList();
  EXPECT_EQ(CountFlags(), 0);
  CloseFlagList();
  EXPECT_TRUE(FileExists(kFlagListName));
  EXPECT_EQ(ReadFileBytes(kFlagListName), "");
}

TEST_F(FlagListTest, CountIsWholeRecordsOnly) {
  const struct {
    size_t size;
    int count;
  } cases[] = {{0, 0}, {70, 0}, {71, 1}, {141, 1}, {142, 2}, {71 * 5 + 70, 5}};
  for (const auto& c : cases) {
    WriteFileBytes(kFlagListName, std::string(c.size, 'x'));
    OpenFlagList();
    EXPECT_EQ(CountFlags(), c.count) << "size " << c.size;
    CloseFlagList();
  }
}

TEST_F(FlagListTest, CountIsSixteenBitsWideAndWrapsPastTheLimit) {
  // 32767 records is the most the list holds; one more wraps to a negative count.
  const struct {
    int64_t records;
    int count;
  } cases[] = {{32767, 32767}, {32768, -32768}};
  for (const auto& c : cases) {
    WriteFileBytes(kFlagListName, "");
    ASSERT_EQ(truncate(kFlagListName, c.records * 71 + 3), 0);
    OpenFlagList();
    EXPECT_EQ(CountFlags(), c.count) << c.records << " records";
    CloseFlagList();
  }
}

TEST_F(FlagListTest, AppendedRecordsLandInOrderAndScanBackByteForByte) {
  OpenFlagList();
  SeekFlag(CountFlags());
  for (const std::string* record : {&kJohn1, &kMary, &kJohn2}) {
    LoadBuffer(*record);
    WriteFlag();
  }
  CloseFlagList();
  ASSERT_EQ(ReadFileBytes(kFlagListName), kJohn1 + kMary + kJohn2);

  OpenFlagList();
  ASSERT_EQ(CountFlags(), 3);
  for (const std::string* record : {&kJohn1, &kMary, &kJohn2}) {
    ReadFlag();
    EXPECT_EQ(BufferBytes(), *record);
  }
  SeekFlag(1);
  ReadFlag();
  EXPECT_EQ(BufferBytes(), kMary);
  CloseFlagList();
}

TEST_F(FlagListTest, AppendWritesOverTrailingBytes) {
  WriteFileBytes(kFlagListName, kJohn1 + kTrailing);
  OpenFlagList();
  const int16_t count = CountFlags();
  ASSERT_EQ(count, 1);
  SeekFlag(count);
  LoadBuffer(kMary);
  WriteFlag();
  CloseFlagList();
  EXPECT_EQ(ReadFileBytes(kFlagListName), kJohn1 + kMary);
}

TEST_F(FlagListTest, ShortReadIsRunError100) {
  const struct {
    const char* what;
    std::string content;
    int index;
    bool injected;
  } cases[] = {
      {"at the end", kJohn1, 1, false},
      {"on trailing bytes", kJohn1 + kTrailing, 1, false},
      {"a whole record read short", kJohn1, 0, true},
  };
  for (const auto& c : cases) {
    WriteFileBytes(kFlagListName, c.content);
    if (c.injected) InjectDosFault({DosOp::Read, kFlagListName, 0, kDosShortRead});
    OpenFlagList();
    SeekFlag(c.index);
    EXPECT_EQ(RunErrorOf(ReadFlag), 100) << c.what;
    CloseFlagList();
  }
}

TEST_F(FlagListTest, ShortWriteIsRunError101) {
  OpenFlagList();
  InjectDosFault({DosOp::Write, kFlagListName, 0, kDosShortWrite});
  LoadBuffer(kJohn1);
  EXPECT_EQ(RunErrorOf(WriteFlag), 101);
}

TEST_F(FlagListTest, OtherFailuresEndWithTheirDosCode) {
  const struct {
    DosFault fault;
    bool listExists;
    void (*action)();
    int status;
  } cases[] = {
      {{DosOp::Open, kFlagListName, 0, kDosTooManyOpenFiles}, true, OpenFlagList, 4},
      {{DosOp::Create, kFlagListName, 0, kDosAccessDenied}, false, OpenFlagList, 5},
      {{DosOp::Size, kFlagListName, 0, kDosReadFault},
       true,
       [] {
         OpenFlagList();
         CountFlags();
       },
       161},
      {{DosOp::Seek, kFlagListName, 0, kDosSeekError},
       true,
       [] {
         OpenFlagList();
         SeekFlag(0);
       },
       156},
      {{DosOp::Read, kFlagListName, 0, kDosReadFault},
       true,
       [] {
         OpenFlagList();
         ReadFlag();
       },
       161},
      {{DosOp::Write, kFlagListName, 0, kDosWriteFault},
       true,
       [] {
         OpenFlagList();
         WriteFlag();
       },
       160},
      {{DosOp::Close, kFlagListName, 0, kDosInvalidHandle},
       true,
       [] {
         OpenFlagList();
         CloseFlagList();
       },
       6},
  };
  for (const auto& c : cases) {
    std::remove(kFlagListName);
    if (c.listExists) WriteFileBytes(kFlagListName, kJohn1);
    ClearDosFaults();
    InjectDosFault(c.fault);
    EXPECT_EQ(RunErrorOf(c.action), c.status) << "operation " << static_cast<int>(c.fault.op);
  }
}

TEST_F(FlagListTest, OperationsOnAClosedListAreRunError103) {
  for (void (*action)() :
       {+[] { CountFlags(); }, +[] { SeekFlag(0); }, ReadFlag, WriteFlag, CloseFlagList}) {
    EXPECT_EQ(RunErrorOf(action), 103);
  }
}

TEST_F(FlagListTest, OpenExistingCreatesNothingAndLeavesTheListClosed) {
  EXPECT_EQ(OpenExistingFlagList(), kDosFileNotFound);
  EXPECT_FALSE(FileExists(kFlagListName));
  EXPECT_EQ(RunErrorOf([] { CountFlags(); }), 103);

  WriteFileBytes(kFlagListName, kJohn1 + kMary);
  ASSERT_EQ(OpenExistingFlagList(), kDosOk);
  EXPECT_EQ(CountFlags(), 2);
  CloseFlagList();
}

TEST_F(FlagListTest, ReadOnlyListIsRunError5AtTheFirstOpenAndNeverReplaced) {
  WriteFileBytes(kFlagListName, kList);
  MakeReadOnly(kFlagListName);

  EXPECT_EQ(RunErrorOf(OpenFlagList), 5);
  EXPECT_EQ(RunErrorOf([] { CompactFlagList(KeepAll); }), 5);
  EXPECT_EQ(OpenExistingFlagList(), kDosAccessDenied);
  EXPECT_EQ(RunErrorOf([] { CountFlags(); }), 103);

  EXPECT_EQ(ReadFileBytes(kFlagListName), kList);
  EXPECT_TRUE(DosIsReadOnly(kFlagListName));
  EXPECT_FALSE(FileExists(kFlagListNewName));
  EXPECT_FALSE(FileExists(kFlagListBackupName));
}

// --- Compaction ---

TEST_F(FlagListTest, CompactionKeepingAllStillRenamesAndDropsTrailingBytes) {
  WriteFileBytes(kFlagListBackupName, "an older backup");
  WriteFileBytes(kFlagListName, kList + kTrailing);
  CompactFlagList(KeepAll);
  EXPECT_EQ(ReadFileBytes(kFlagListName), kList);
  EXPECT_EQ(ReadFileBytes(kFlagListBackupName), kList + kTrailing);
  EXPECT_FALSE(FileExists(kFlagListNewName));
  EXPECT_EQ(RunErrorOf([] { CountFlags(); }), 103) << "the list is closed afterwards";
}

TEST_F(FlagListTest, CompactionKeepingNoneLeavesAnEmptyList) {
  WriteFileBytes(kFlagListName, kList);
  CompactFlagList(KeepNone);
  ASSERT_TRUE(FileExists(kFlagListName));
  EXPECT_EQ(ReadFileBytes(kFlagListName), "");
  EXPECT_EQ(ReadFileBytes(kFlagListBackupName), kList);
  EXPECT_EQ(BufferBytes(), kBob) << "the buffer holds the last record read";
}

TEST_F(FlagListTest, CompactionKeepsTheOtherRecordsInOrderAndUnchanged) {
  WriteFileBytes(kFlagListName, kList);
  RemovedUser.Assign("MARY SMITH");
  CompactFlagList(KeepOtherUsers);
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
  CallerName.Assign("JOHN DOE");
  ServedFile.Assign("C:\\NEWS.ZIP");
  CompactFlagList(KeepUnlessServed);
  EXPECT_EQ(ReadFileBytes(kFlagListName), otherFile + otherCase);
}

TEST_F(FlagListTest, CompactionWithNoListLeavesEmptyListAndBackup) {
  CompactFlagList(KeepAll);
  ASSERT_TRUE(FileExists(kFlagListName));
  ASSERT_TRUE(FileExists(kFlagListBackupName));
  EXPECT_EQ(ReadFileBytes(kFlagListName), "");
  EXPECT_EQ(ReadFileBytes(kFlagListBackupName), "");
  EXPECT_FALSE(FileExists(kFlagListNewName));
}

TEST_F(FlagListTest, LeftoverLongerNewListHasNoEffect) {
  WriteFileBytes(kFlagListNewName, std::string(10 * 71 + 5, 'N'));
  WriteFileBytes(kFlagListName, kJohn1 + kMary);
  CompactFlagList(KeepAll);
  EXPECT_EQ(ReadFileBytes(kFlagListName), kJohn1 + kMary);
  EXPECT_FALSE(FileExists(kFlagListNewName));
}

TEST_F(FlagListTest, AnOldBackupThatStaysFailsTheLinkWithTheNewListComplete) {
  WriteFileBytes(kFlagListBackupName, "an older backup");
  MakeReadOnly(kFlagListBackupName);
  WriteFileBytes(kFlagListName, kList);
  RemovedUser.Assign("JOHN DOE");
  EXPECT_EQ(RunErrorOf([] { CompactFlagList(KeepOtherUsers); }), 5);
  EXPECT_EQ(ReadFileBytes(kFlagListName), kList);
  EXPECT_EQ(ReadFileBytes(kFlagListNewName), kMary + kBob);
  EXPECT_EQ(ReadFileBytes(kFlagListBackupName), "an older backup");
}

TEST_F(FlagListTest, FailureOfTheReplaceLeavesTheOldListInPlace) {
  WriteFileBytes(kFlagListName, kList);
  RemovedUser.Assign("JOHN DOE");
  InjectDosFault({DosOp::Replace, "", 0, kDosAccessDenied});
  EXPECT_EQ(RunErrorOf([] { CompactFlagList(KeepOtherUsers); }), 5);
  EXPECT_EQ(ReadFileBytes(kFlagListName), kList);
  EXPECT_EQ(ReadFileBytes(kFlagListBackupName), kList);
  EXPECT_EQ(ReadFileBytes(kFlagListNewName), kMary + kBob);
}

TEST_F(FlagListTest, AListCutOffBetweenTheRenamesOfAnEarlierVersionIsRolledForward) {
  // The state a compaction that renamed the list away and was killed before renaming
  // TORVIK.NEW left behind: the complete new list in TORVIK.NEW, the old one in TORVIK.BAK.
  WriteFileBytes(kFlagListBackupName, kList);
  WriteFileBytes(kFlagListNewName, kMary + kBob);
  OpenFlagList();
  EXPECT_EQ(CountFlags(), 2);
  CloseFlagList();
  EXPECT_EQ(ReadFileBytes(kFlagListName), kMary + kBob);
  EXPECT_FALSE(FileExists(kFlagListNewName));

  // A compaction rolls it forward before anything else: neither file is lost first.
  std::remove(kFlagListName);
  WriteFileBytes(kFlagListNewName, kMary + kBob);
  RemovedUser.Assign("BOB");
  CompactFlagList(KeepOtherUsers);
  EXPECT_EQ(ReadFileBytes(kFlagListName), kMary);
  EXPECT_EQ(ReadFileBytes(kFlagListBackupName), kMary + kBob);
}

TEST_F(FlagListTest, ATorvikNewWithoutABackupIsAPartialCopyAndStays) {
  // After a failed copy and the erase of the whole list: TORVIK.NEW holds a few old records
  // that must not come back as the list.
  WriteFileBytes(kFlagListNewName, kMary);
  OpenFlagList();
  EXPECT_EQ(CountFlags(), 0);
  CloseFlagList();
  EXPECT_EQ(ReadFileBytes(kFlagListNewName), kMary);
}

TEST_F(FlagListTest, RoomForRecordsEndsAtTheLimitWhateverTheListsLength) {
  const struct {
    int64_t records;
    int adding;
    bool room;
  } cases[] = {
      {0, 32767, true}, {0, 32768, false}, {32766, 1, true},      {32767, 1, false},
      {32767, 0, true}, {32768, 0, false}, {65536 + 10, 1, false}};  // a count that wraps to 10
                                                                     // still has no room
  for (const auto& c : cases) {
    WriteFileBytes(kFlagListName, "");
    ASSERT_EQ(truncate(kFlagListName, c.records * 71), 0);
    OpenFlagList();
    EXPECT_EQ(FlagListHasRoomFor(c.adding), c.room) << c.records << " + " << c.adding;
    CloseFlagList();
  }
}

TEST_F(FlagListTest, ACompactionCopiesEveryWholeRecordOfAListPastTheLimit) {
  // 32768 records wrap the 16-bit count to -32768; the copy still takes them all.
  std::string list;
  for (int i = 0; i < 32768; ++i) list += (i == 5 ? kMary : kJohn1);
  WriteFileBytes(kFlagListName, list + kTrailing);
  RemovedUser.Assign("MARY SMITH");
  CompactFlagList(KeepOtherUsers);
  const std::string kept = ReadFileBytes(kFlagListName);
  EXPECT_EQ(kept.size(), 32767u * 71);
  EXPECT_EQ(kept.find(kMary), std::string::npos);
}

TEST_F(FlagListTest, WritesAndCompactionsAreFlushedToTheDisk) {
  // A failed flush is a failed write: the append's close and the compaction both report it.
  OpenFlagList();
  InjectDosFault({DosOp::Commit, kFlagListName, 0, kDosWriteFault});
  LoadBuffer(kJohn1);
  WriteFlag();
  EXPECT_EQ(RunErrorOf(CloseFlagList), 160);
  ClearDosFaults();
  InjectDosFault({DosOp::Commit, kFlagListNewName, 0, kDosWriteFault});
  EXPECT_EQ(RunErrorOf([] { CompactFlagList(KeepAll); }), 160);
  EXPECT_EQ(ReadFileBytes(kFlagListName), kJohn1);
}

// Every file operation of a compaction fails in turn, each operation and each call of it; the
// sweep ends for an operation once a compaction passes with its fault never fired.
TEST_F(FlagListTest, FaultSweepOverTheCompactionNeverLosesAListOrAKeptRecord) {
  const DosOp ops[] = {DosOp::Open, DosOp::Create,  DosOp::Read,   DosOp::Write,
                       DosOp::Size, DosOp::Close,   DosOp::Erase,  DosOp::Rename,
                       DosOp::Link, DosOp::Replace, DosOp::Commit, DosOp::Seek};
  const std::string kept = kMary + kBob;
  const std::string kStaleNew(5 * 71, 'N');
  RemovedUser.Assign("JOHN DOE");
  // Two starting points: a list with an old backup and a stale TORVIK.NEW, and the state an
  // earlier version left when it was cut off between its renames.
  for (const bool cutOff : {false, true}) {
    int failures = 0;
    for (const DosOp op : ops) {
      for (int skip = 0;; ++skip) {
        std::remove(kFlagListName);
        WriteFileBytes(kFlagListBackupName, cutOff ? kJohn1 : "an older backup");
        WriteFileBytes(kFlagListNewName, cutOff ? kList : kStaleNew);
        if (!cutOff) WriteFileBytes(kFlagListName, kList);
        ClearDosFaults();
        const int code = op == DosOp::Read    ? kDosShortRead
                         : op == DosOp::Write ? kDosShortWrite
                                              : kDosWriteFault;
        InjectDosFault({op, "", skip, code});
        const int status = RunErrorOf([] { CompactFlagList(KeepOtherUsers); });
        ClearDosFaults();
        const std::string where =
            "op " + std::to_string(static_cast<int>(op)) + " call " + std::to_string(skip + 1);
        if (status == 0) {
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
        CompactFlagList(KeepOtherUsers);
        EXPECT_EQ(ReadFileBytes(kFlagListName), kept) << where;
        EXPECT_FALSE(FileExists(kFlagListNewName)) << where;
      }
    }
    EXPECT_GT(failures, 10) << "the sweep reached the compaction's operations";
  }
}

// Records read and written in blocks still come and go one by one, byte for byte, wherever the
// blocks end, and a write after reads lands at the record the reads had come to.
TEST_F(FlagListTest, BlockTransfersKeepEveryRecordAndTheCallersPosition) {
  std::string list;
  for (int i = 0; i < 2000; ++i) {
    list +=
        RecordBytes(i % 3 ? "KEPT" : "GONE", "F" + std::to_string(i), "NO", static_cast<char>(i));
  }
  WriteFileBytes(kFlagListName, list + kTrailing);
  OpenFlagList();
  ASSERT_EQ(CountFlags(), 2000);
  for (int i = 0; i < 2000; ++i) {
    ReadFlag();
    ASSERT_EQ(BufferBytes(), list.substr(static_cast<size_t>(i) * 71, 71)) << "record " << i;
  }
  EXPECT_EQ(RunErrorOf(ReadFlag), 100) << "the trailing bytes are no record";
  SeekFlag(0);
  ReadFlag();
  ReadFlag();
  LoadBuffer(kBob);
  WriteFlag();  // over record 3
  ReadFlag();
  EXPECT_EQ(BufferBytes(), list.substr(3 * 71, 71));
  CloseFlagList();
  std::string expected = list + kTrailing;
  expected.replace(2 * 71, 71, kBob);
  ASSERT_EQ(ReadFileBytes(kFlagListName), expected);

  RemovedUser.Assign("GONE");
  std::string kept;
  for (int i = 0; i < 2000; ++i) {
    if (i % 3) kept += expected.substr(static_cast<size_t>(i) * 71, 71);
  }
  CompactFlagList(KeepOtherUsers);
  EXPECT_EQ(ReadFileBytes(kFlagListName), kept);

  // A fault far past the first block still fails exactly its record, with the kept records
  // before it in TORVIK.NEW.
  WriteFileBytes(kFlagListName, expected);
  InjectDosFault({DosOp::Read, kFlagListName, 1500, kDosReadFault});
  EXPECT_EQ(RunErrorOf([] { CompactFlagList(KeepOtherUsers); }), 161);
  EXPECT_EQ(ReadFileBytes(kFlagListNewName), kept.substr(0, 1000 * 71));
  EXPECT_EQ(ReadFileBytes(kFlagListName), expected);
}

TEST_F(FlagListTest, FailureDuringTheCopyLeavesTheListUntouched) {
  // From the erase of the old backup to the close of TORVIK.NEW: the list stays as it was, the
  // old backup is already gone, and TORVIK.NEW holds at most what was copied before the failure.
  const struct {
    const char* what;
    DosFault fault;
    int status;
    std::string newList;
  } cases[] = {
      {"TORVIK.NEW cannot be created",
       {DosOp::Create, kFlagListNewName, 0, kDosTooManyOpenFiles},
       4,
       ""},
      {"the size cannot be taken", {DosOp::Size, kFlagListName, 0, kDosReadFault}, 161, ""},
      {"a read comes back short", {DosOp::Read, kFlagListName, 2, kDosShortRead}, 100, kMary},
      {"the disk fills up",
       {DosOp::Write, kFlagListNewName, 1, kDosShortWrite},
       101,
       kMary + kBob.substr(0, 35)},
      {"TORVIK.NEW cannot be closed",
       {DosOp::Close, kFlagListNewName, 0, kDosWriteFault},
       160,
       kMary + kBob},
  };
  RemovedUser.Assign("JOHN DOE");
  for (const auto& c : cases) {
    std::remove(kFlagListNewName);
    WriteFileBytes(kFlagListBackupName, "an older backup");
    WriteFileBytes(kFlagListName, kList);
    ClearDosFaults();
    InjectDosFault(c.fault);
    EXPECT_EQ(RunErrorOf([] { CompactFlagList(KeepOtherUsers); }), c.status) << c.what;
    EXPECT_EQ(ReadFileBytes(kFlagListName), kList) << c.what;
    EXPECT_FALSE(FileExists(kFlagListBackupName)) << c.what;
    EXPECT_EQ(ReadFileBytes(kFlagListNewName), c.newList) << c.what;
  }
}

}  // namespace
