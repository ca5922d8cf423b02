// The append's one lock scope (AppendFlags): the lock is held while the records are made and
// written and while a failed append is cut back, and let go once, before the outcome returns.
#include "manager/flag_append.h"

#include <gtest/gtest.h>

#include <string>

#include "manager/new_flag_record.h"
#include "shared/flaglist/flag_list.h"
#include "shared/flaglist/flag_list_lock.h"
#include "tests/seams/dos_fault_table.h"
#include "tests/seams/flag_list_lock_seam.h"
#include "tests/support/dos_error_print.h"
#include "tests/support/flag_list_file.h"
#include "tests/support/temp_dir.h"

namespace {

// Two records, then a failure of the source when `fails`; whether every call saw the lock.
struct Source {
  bool fails = false;
  int calls = 0;
  bool alwaysLocked = true;
};

DosError TwoRecords(void* context, bool& more) {
  auto& source = *static_cast<Source*>(context);
  source.alwaysLocked = source.alwaysLocked && FlagListLocked();
  more = source.calls < 2;
  const char* const users[] = {"ANN", "BOB"};
  if (more) FillFlagRecord(users[source.calls], "A.TXT", 'n');
  ++source.calls;
  return !more && source.fails ? DosError::ReadFault : DosError::Ok;
}

class FlagAppendScope : public ::testing::Test {
 protected:
  void SetUp() override { WriteFlagList({{"OLD", "O.TXT", "NO"}}); }
  void TearDown() override {
    ClearDosFaults();
    DropFlagListLockForTest();
  }
  TempDir dir;
};

TEST_F(FlagAppendScope, AFailureIsCutBackUnderTheLockOrKeptAsAsked) {
  const std::string before = ReadFileBytes("TORVIK.LST");
  const std::string both =
      before + RecordBytes("ANN", "A.TXT", "NO") + RecordBytes("BOB", "A.TXT", "NO");
  struct Case {
    const char* what;
    bool sourceFails;
    DosFault fault;  // an op of DosOp::Find that never comes: none
    bool cutBack;
    DosError code;
    bool onList;  // the failure is the list's, not the source's
    AppendLeft left;
    std::string list;
  };
  const DosFault none{DosOp::Find, "NONE", 0, DosError::Ok};
  const Case cases[] = {
      {"done", false, none, true, DosError::Ok, true, AppendLeft::Nothing, both},
      {"source fails, cut back", true, none, true, DosError::ReadFault, false, AppendLeft::CutBack,
       before},
      {"source fails, kept", true, none, false, DosError::ReadFault, false, AppendLeft::Nothing,
       both},
      {"flush fails, cut back",
       false,
       {DosOp::Commit, "TORVIK.LST", 0, DosError::WriteFault},
       true,
       DosError::WriteFault,
       true,
       AppendLeft::CutBack,
       before},
      {"cut fails too",
       false,
       {DosOp::Write, "TORVIK.LST", 1, DosError::WriteFault},
       true,
       DosError::WriteFault,
       true,
       AppendLeft::Appended,
       before + RecordBytes("ANN", "A.TXT", "NO")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFileBytes("TORVIK.LST", before);
    if (c.fault.code != DosError::Ok) InjectDosFault(c.fault);
    if (c.left == AppendLeft::Appended)
      InjectDosFault({DosOp::Truncate, "", 0, DosError::WriteFault});
    Source source{c.sourceFails};
    const AppendOutcome outcome = AppendFlags(FlagAppend{2, TwoRecords, &source, false, c.cutBack});
    ClearDosFaults();
    EXPECT_EQ(outcome.code, c.code);
    EXPECT_EQ(outcome.file == nullptr, !c.onList);
    EXPECT_EQ(outcome.left, c.left);
    EXPECT_EQ(outcome.room.count, 1);
    EXPECT_TRUE(source.alwaysLocked);
    EXPECT_FALSE(FlagListLocked()) << "let go once, whatever happened";
    EXPECT_EQ(ReadFileBytes("TORVIK.LST"), c.list);
  }
}

// The words' look at the read-only mark comes under the lock and refuses before anything opens.
TEST_F(FlagAppendScope, AReadOnlyListIsRefusedWhenAsked) {
  MakeReadOnly("TORVIK.LST");
  FillFlagRecord("ANN", "A.TXT", 'n');
  const AppendOutcome outcome = AppendFlags(FlagAppend{1, nullptr, nullptr, true, true});
  EXPECT_EQ(outcome.code, DosError::AccessDenied);
  EXPECT_STREQ(outcome.file, kFlagListName);
  EXPECT_EQ(outcome.left, AppendLeft::Nothing);
  EXPECT_FALSE(FlagListLocked());
  EXPECT_EQ(ReadFlags().size(), 1u);
}

}  // namespace
