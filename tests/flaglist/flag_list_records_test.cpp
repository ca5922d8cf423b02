// The flag list: opening, counting, reading and writing records, one by one and in blocks, the
// limit, and how each failure ends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/dos_file.h"
#include "shared/flaglist/flag_list.h"
#include "tests/flaglist/flag_list_fixture.h"
#include "tests/seams/dos_fault_table.h"
#include "tests/support/dos_error_print.h"
#include "tests/support/temp_dir.h"

using namespace flag_list_test;

namespace {

// The fixture gives each test a working directory of its own, so a file found after the close can
// only have come from the open.
TEST_F(FlagListTest, OpenCreatesAMissingListEmpty) {
  ASSERT_FALSE(FileExists(kFlagListName));
  ASSERT_EQ(OpenFlagList(), DosError::Ok);
  EXPECT_EQ(ListCount(), 0);
  ASSERT_EQ(CloseFlagList(), DosError::Ok);
  EXPECT_TRUE(FileExists(kFlagListName));
  EXPECT_EQ(ReadFileBytes(kFlagListName), "");
}

// A record takes 71 bytes, and a tail shorter than that is not counted. The sizes sit on both
// sides of a boundary: 141 is one byte short of two records and counts 1, while 71 * 5 + 70 = 425
// counts 5.
TEST_F(FlagListTest, CountIsWholeRecordsOnly) {
  const struct {
    size_t size;
    int count;
  } cases[] = {{0, 0}, {70, 0}, {71, 1}, {141, 1}, {142, 2}, {71 * 5 + 70, 5}};
  for (const auto& c : cases) {
    WriteFileBytes(kFlagListName, std::string(c.size, 'x'));
    ASSERT_EQ(OpenFlagList(), DosError::Ok);
    EXPECT_EQ(ListCount(), c.count) << "size " << c.size;
    ASSERT_EQ(CloseFlagList(), DosError::Ok);
  }
}

TEST_F(FlagListTest, CountIsSixteenBitsWideAndWrapsPastTheLimit) {
  // 32767 records is the most the list holds; one more wraps to a negative count.
  const struct {
    int64_t records;
    int count;
  } cases[] = {{32767, 32767}, {32768, -32768}};
  for (const auto& c : cases) {
    // truncate needs a file that exists, so an empty one is written first and then stretched to
    // the wanted length without building megabytes of records in memory.
    WriteFileBytes(kFlagListName, "");
    // The 3 extra bytes are a partial record that must not change the count.
    ASSERT_EQ(truncate(kFlagListName, c.records * 71 + 3), 0);
    ASSERT_EQ(OpenFlagList(), DosError::Ok);
    EXPECT_EQ(ListCount(), c.count) << c.records << " records";
    ASSERT_EQ(CloseFlagList(), DosError::Ok);
  }
}

TEST_F(FlagListTest, AppendedRecordsLandInOrderAndScanBackByteForByte) {
  ASSERT_EQ(OpenFlagList(), DosError::Ok);
  // Records are numbered from 0, so seeking to the count puts the position just past the last
  // whole record, which is where an append belongs.
  ASSERT_EQ(SeekFlag(ListCount()), DosError::Ok);
  for (const std::string* record : {&kJohn1, &kMary, &kJohn2}) {
    LoadBuffer(*record);
    ASSERT_EQ(WriteFlag(), DosError::Ok);
  }
  ASSERT_EQ(CloseFlagList(), DosError::Ok);
  ASSERT_EQ(ReadFileBytes(kFlagListName), kJohn1 + kMary + kJohn2);

  ASSERT_EQ(OpenFlagList(), DosError::Ok);
  ASSERT_EQ(ListCount(), 3);
  // No seek is needed here: a fresh open stands at record 0, and each read moves on by one record.
  for (const std::string* record : {&kJohn1, &kMary, &kJohn2}) {
    ASSERT_EQ(ReadFlag(), DosError::Ok);
    EXPECT_EQ(BufferBytes(), *record);
  }
  ASSERT_EQ(SeekFlag(1), DosError::Ok);
  ASSERT_EQ(ReadFlag(), DosError::Ok);
  EXPECT_EQ(BufferBytes(), kMary);
  ASSERT_EQ(CloseFlagList(), DosError::Ok);
}

TEST_F(FlagListTest, AppendWritesOverTrailingBytes) {
  WriteFileBytes(kFlagListName, kJohn1 + kTrailing);
  ASSERT_EQ(OpenFlagList(), DosError::Ok);
  const int16_t count = ListCount();
  ASSERT_EQ(count, 1);
  // The count is 1, so the write starts at byte 71, on the first of the 30 trailing bytes. Its 71
  // bytes cover them all, and the file ends at 142 bytes with no remnant behind the new record.
  ASSERT_EQ(SeekFlag(count), DosError::Ok);
  LoadBuffer(kMary);
  ASSERT_EQ(WriteFlag(), DosError::Ok);
  ASSERT_EQ(CloseFlagList(), DosError::Ok);
  EXPECT_EQ(ReadFileBytes(kFlagListName), kJohn1 + kMary);
}

// Index 1 of a one-record list leaves either 0 or 30 bytes to read, both less than a record. The
// third case has a whole record at index 0, so only the injected fault can make that read short.
TEST_F(FlagListTest, ShortReadIs100) {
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
    if (c.injected) InjectDosFault({DosOp::Read, kFlagListName, 0, DosError::ShortRead});
    ASSERT_EQ(OpenFlagList(), DosError::Ok);
    ASSERT_EQ(SeekFlag(c.index), DosError::Ok);
    EXPECT_EQ(ReadFlag(), DosError::ShortRead) << c.what;
    ASSERT_EQ(CloseFlagList(), DosError::Ok);
  }
}

// The write itself must return the code, without waiting for the close. The list is still open
// when the test ends, and the fixture's TearDown closes it.
TEST_F(FlagListTest, ShortWriteIs101) {
  ASSERT_EQ(OpenFlagList(), DosError::Ok);
  InjectDosFault({DosOp::Write, kFlagListName, 0, DosError::ShortWrite});
  LoadBuffer(kJohn1);
  EXPECT_EQ(WriteFlag(), DosError::ShortWrite);
}

TEST_F(FlagListTest, OtherFailuresReturnTheirDosCode) {
  // Each action opens the list and, when that worked, tries one operation on it.
  const struct {
    DosFault fault;
    // The Create case needs the list to be missing, since OpenFlagList creates the file only then.
    // The other cases start from a list of one record.
    bool listExists;
    DosError (*action)();
    DosError status;
  } cases[] = {
      {{DosOp::Open, kFlagListName, 0, DosError::TooManyOpenFiles},
       true,
       OpenFlagList,
       DosError::TooManyOpenFiles},
      {{DosOp::Create, kFlagListName, 0, DosError::AccessDenied},
       false,
       OpenFlagList,
       DosError::AccessDenied},
      {{DosOp::Size, kFlagListName, 0, DosError::ReadFault},
       true,
       [] {
         // The -1 matches no status in the table, so an open that fails unexpectedly shows up as a
         // mismatch and cannot pass for the code under test.
         int16_t count = 0;
         return OpenFlagList() != DosError::Ok ? DosError{-1} : CountFlags(count);
       },
       DosError::ReadFault},
      {{DosOp::Seek, kFlagListName, 0, DosError::SeekError},
       true,
       [] { return OpenFlagList() != DosError::Ok ? DosError{-1} : SeekFlag(0); },
       DosError::SeekError},
      {{DosOp::Read, kFlagListName, 0, DosError::ReadFault},
       true,
       [] { return OpenFlagList() != DosError::Ok ? DosError{-1} : ReadFlag(); },
       DosError::ReadFault},
      {{DosOp::Write, kFlagListName, 0, DosError::WriteFault},
       true,
       [] { return OpenFlagList() != DosError::Ok ? DosError{-1} : WriteFlag(); },
       DosError::WriteFault},
      {{DosOp::Close, kFlagListName, 0, DosError::InvalidHandle},
       true,
       [] { return OpenFlagList() != DosError::Ok ? DosError{-1} : CloseFlagList(); },
       DosError::InvalidHandle},
  };
  // The Size, Seek, Read and Write cases leave the list open, so each pass closes it before
  // removing the file. When it is already closed, the code that comes back is ignored.
  for (const auto& c : cases) {
    (void)CloseFlagList();
    std::remove(kFlagListName);
    if (c.listExists) WriteFileBytes(kFlagListName, kJohn1);
    // The previous case's fault is cleared before the next is set, so each action meets only its
    // own.
    ClearDosFaults();
    InjectDosFault(c.fault);
    EXPECT_EQ(c.action(), c.status) << "operation " << static_cast<int>(c.fault.op);
  }
  (void)CloseFlagList();
}

TEST_F(FlagListTest, OperationsOnAClosedListAre103) {
  // The unary plus turns each lambda into a plain function pointer. Without it the entries would
  // have different types and the braced list would not compile. CountFlags and SeekFlag are
  // wrapped because they take arguments.
  for (DosError (*action)() : {+[] { return CountCode(); }, +[] { return SeekFlag(0); }, ReadFlag,
                               WriteFlag, CloseFlagList}) {
    EXPECT_EQ(action(), DosError::FileNotOpen);
  }
}

TEST_F(FlagListTest, OpenExistingCreatesNothingAndLeavesTheListClosed) {
  EXPECT_EQ(OpenExistingFlagList(), DosError::FileNotFound);
  EXPECT_FALSE(FileExists(kFlagListName));
  EXPECT_EQ(CountCode(), DosError::FileNotOpen);

  WriteFileBytes(kFlagListName, kJohn1 + kMary);
  ASSERT_EQ(OpenExistingFlagList(), DosError::Ok);
  EXPECT_EQ(ListCount(), 2);
  ASSERT_EQ(CloseFlagList(), DosError::Ok);
}

TEST_F(FlagListTest, ReadOnlyListIs5AtTheFirstOpenAndNeverReplaced) {
  WriteFileBytes(kFlagListName, kList);
  MakeReadOnly(kFlagListName);

  EXPECT_EQ(OpenFlagList(), DosError::AccessDenied);
  EXPECT_EQ(CompactFlagList(KeepAll, nullptr), DosError::AccessDenied);
  EXPECT_EQ(OpenExistingFlagList(), DosError::AccessDenied);
  // None of the three refused calls may leave the list open behind it.
  EXPECT_EQ(CountCode(), DosError::FileNotOpen);

  EXPECT_EQ(ReadFileBytes(kFlagListName), kList);
  EXPECT_TRUE(DosIsReadOnly(kFlagListName));
  EXPECT_FALSE(FileExists(kFlagListNewName));
  EXPECT_FALSE(FileExists(kFlagListBackupName));
}

// There is room when the records present plus those added come to at most 32767: 32766 + 1 fits,
// 32767 + 1 does not. A list already past the limit has no room even for 0 more.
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
    ASSERT_EQ(OpenFlagList(), DosError::Ok);
    EXPECT_EQ(HasRoomFor(c.adding), c.room) << c.records << " + " << c.adding;
    ASSERT_EQ(CloseFlagList(), DosError::Ok);
  }
}

// Records read and written in blocks still come and go one by one, byte for byte, wherever the
// blocks end, and a write after reads lands at the record the reads had come to.
TEST_F(FlagListTest, BlockTransfersKeepEveryRecordAndTheCallersPosition) {
  // KeepOtherUsers casts its key back to CountedString<30>, so the variable passed to the
  // compaction must have exactly that type.
  CountedString<30> removedUser;
  std::string list;
  for (int i = 0; i < 2000; ++i) {
    // Every third record, starting with record 0, belongs to GONE: 667 of the 2000. The number in
    // the file name makes each record unique, so a swapped or repeated one is noticed.
    list +=
        RecordBytes(i % 3 ? "KEPT" : "GONE", "F" + std::to_string(i), "NO", static_cast<char>(i));
  }
  WriteFileBytes(kFlagListName, list + kTrailing);
  ASSERT_EQ(OpenFlagList(), DosError::Ok);
  ASSERT_EQ(ListCount(), 2000);
  for (int i = 0; i < 2000; ++i) {
    ASSERT_EQ(ReadFlag(), DosError::Ok);
    ASSERT_EQ(BufferBytes(), list.substr(static_cast<size_t>(i) * 71, 71)) << "record " << i;
  }
  EXPECT_EQ(ReadFlag(), DosError::ShortRead) << "the trailing bytes are no record";
  // The seek takes the position back from the end after the short read. The two reads that follow
  // leave it at index 2.
  ASSERT_EQ(SeekFlag(0), DosError::Ok);
  ASSERT_EQ(ReadFlag(), DosError::Ok);
  ASSERT_EQ(ReadFlag(), DosError::Ok);
  LoadBuffer(kBob);
  // The write must land at byte 142, after the two records handed out, however far a block read
  // has gone ahead in the file.
  ASSERT_EQ(WriteFlag(), DosError::Ok);  // over record 3
  // Reading goes on at index 3 with no seek in between, so the write has moved the position by
  // exactly one record.
  ASSERT_EQ(ReadFlag(), DosError::Ok);
  EXPECT_EQ(BufferBytes(), list.substr(3 * 71, 71));
  ASSERT_EQ(CloseFlagList(), DosError::Ok);
  std::string expected = list + kTrailing;
  expected.replace(2 * 71, 71, kBob);
  ASSERT_EQ(ReadFileBytes(kFlagListName), expected);

  removedUser.Assign("GONE");
  std::string kept;
  // The kept records are taken from the changed list, so BOB at index 2 is among them. The
  // trailing bytes are left out, as the compaction drops them.
  for (int i = 0; i < 2000; ++i) {
    if (i % 3) kept += expected.substr(static_cast<size_t>(i) * 71, 71);
  }
  ASSERT_EQ(CompactFlagList(KeepOtherUsers, &removedUser), DosError::Ok);
  EXPECT_EQ(ReadFileBytes(kFlagListName), kept);

  // A fault far past the first block still fails exactly its record, with the kept records
  // before it in TORVIK.NEW.
  WriteFileBytes(kFlagListName, expected);
  InjectDosFault({DosOp::Read, kFlagListName, 1500, DosError::ReadFault});
  EXPECT_EQ(CompactFlagList(KeepOtherUsers, &removedUser), DosError::ReadFault);
  // The fault lets 1500 record reads pass and fails the one at index 1500. Of records 0 to 1499,
  // 500 are GONE, which leaves 1000 kept records in the new list.
  EXPECT_EQ(ReadFileBytes(kFlagListNewName), kept.substr(0, 1000 * 71));
  EXPECT_EQ(ReadFileBytes(kFlagListName), expected);
}

}  // namespace
