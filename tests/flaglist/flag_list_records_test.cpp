// The flag list: opening, counting, reading and writing records, one by one and in blocks, the
// limit, and how each failure ends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/dos_fault.h"
#include "platform/dos_file.h"
#include "shared/flaglist/flag_list.h"
#include "tests/flaglist/flag_list_fixture.h"
#include "tests/support/temp_dir.h"

using namespace flag_list_test;

namespace {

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

}  // namespace
