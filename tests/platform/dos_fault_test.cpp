/*
 * Exercises the fault table that makes chosen DOS file calls fail. A fault names an operation, a
 * file, how many matching calls pass first, the error to give and, optionally, that it repeats.
 * The tests inject faults, run ordinary file calls and compare codes, byte counts and file
 * contents. The table is shared by the whole process, so the fixture empties it after a test.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/dos_file.h"
#include "tests/seams/dos_fault_table.h"
#include "tests/support/dos_error_print.h"
#include "tests/support/temp_dir.h"

namespace {

class DosFaultTest : public ::testing::Test {
 protected:
  // A repeating or unused fault left behind would strike file calls of the next test.
  void TearDown() override { ClearDosFaults(); }
  TempDir dir;
};

TEST_F(DosFaultTest, ThirdWriteIsShortAndOthersAreWhole) {
  // The count of 2 lets two writes to this file pass, so the third is hit. The lower-case name
  // still matches the file created as TORVIK.NEW.
  InjectDosFault({DosOp::Write, "torvik.new", 2, DosError::ShortWrite});
  DosFile other;
  ASSERT_EQ(DosCreate(other, "OTHER.DAT"), DosError::Ok);
  DosFile file;
  ASSERT_EQ(DosCreate(file, "TORVIK.NEW"), DosError::Ok);
  size_t put = 0;
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(DosWrite(other, "abcd", 4, &put), DosError::Ok);  // another file does not count
    EXPECT_EQ(DosWrite(file, "abcd", 4, &put), DosError::Ok);
    EXPECT_EQ(put, 4u);
  }
  EXPECT_EQ(DosWrite(file, "abcd", 4, &put), DosError::Ok);
  // A short write reports Ok and shows only in the count: 2 of the 4 bytes asked for.
  EXPECT_EQ(put, 2u);
  EXPECT_EQ(DosWrite(file, "abcd", 4, &put), DosError::Ok);  // used up
  EXPECT_EQ(put, 4u);
  EXPECT_EQ(DosClose(file), DosError::Ok);
  EXPECT_EQ(DosClose(other), DosError::Ok);
  // The writes leave 4 + 4 + 2 + 4 = 14 bytes: the short one really stores "ab", and the next goes
  // on right after it.
  EXPECT_EQ(ReadFileBytes("TORVIK.NEW"), "abcdabcdababcd");
}

TEST_F(DosFaultTest, RenameOpenReadAndCloseFail) {
  WriteFileBytes("TORVIK.NEW", "0123456789");
  InjectDosFault({DosOp::Rename, "TORVIK.NEW", 0, DosError::AccessDenied});
  EXPECT_EQ(DosRename("TORVIK.NEW", "TORVIK.LST"), DosError::AccessDenied);
  // The injected failure leaves the disk untouched, so the same rename can succeed once the fault
  // is used up.
  EXPECT_TRUE(FileExists("TORVIK.NEW"));
  EXPECT_EQ(DosRename("TORVIK.NEW", "TORVIK.LST"), DosError::Ok);

  InjectDosFault({DosOp::Open, "", 0, DosError::TooManyOpenFiles, true});
  DosFile file;
  EXPECT_EQ(DosOpen(file, "TORVIK.LST", DosAccess::Read), DosError::TooManyOpenFiles);
  // ANY.DAT was never created, yet the answer is the injected code and not FileNotFound.
  EXPECT_EQ(DosOpen(file, "ANY.DAT", DosAccess::Read), DosError::TooManyOpenFiles);  // repeats
  ClearDosFaults();

  InjectDosFault({DosOp::Read, "torvik.lst", 0, DosError::ShortRead});
  // The first read also counts towards this fault although the other one strikes it, so the second
  // read fails.
  InjectDosFault({DosOp::Read, "torvik.lst", 1, DosError::ReadFault});
  InjectDosFault({DosOp::Close, "TORVIK.LST", 0, DosError::WriteFault});
  ASSERT_EQ(DosOpen(file, "TORVIK.LST", DosAccess::Read), DosError::Ok);
  char buffer[8];
  size_t got = 0;
  EXPECT_EQ(DosRead(file, buffer, 8, &got), DosError::Ok);
  EXPECT_EQ(got, 4u);
  EXPECT_EQ(DosRead(file, buffer, 8, &got), DosError::ReadFault);
  EXPECT_EQ(DosClose(file), DosError::WriteFault);
  EXPECT_FALSE(DosIsOpen(file));  // the descriptor is released all the same
}

// A fault that could never fire ends the test program, so that a test cannot pass because of
// a fault that was silently dropped.
TEST_F(DosFaultTest, AFaultThatCouldNeverFireEndsTheTestProgram) {
  const std::string longest(79, 'N');
  for (size_t i = 0; i < kMaxDosFaults; ++i) {
    InjectDosFault({DosOp::Erase, i == 0 ? longest : "", 0, DosError::AccessDenied, true});
  }
  // EXPECT_DEATH runs its statement in a child process, so the table here stays full and the test
  // goes on.
  EXPECT_DEATH(InjectDosFault({DosOp::Erase, "", 0, DosError::WriteFault}),
               "InjectDosFault: more than 16 faults at once");
  WriteFileBytes(longest, "");
  EXPECT_EQ(DosErase(longest), DosError::AccessDenied);  // the longest name still matches
  // With the table still full, the next injection could die for lack of room instead of for its
  // 80-character name.
  ClearDosFaults();
  EXPECT_DEATH(InjectDosFault({DosOp::Erase, longest + "N", 0, DosError::AccessDenied}),
               "InjectDosFault: a name longer than 79 characters never matches");
  InjectDosFault({DosOp::Erase, "", 0, DosError::WriteFault});  // room again after the clear
  EXPECT_EQ(DosErase(longest), DosError::WriteFault);
}

}  // namespace
