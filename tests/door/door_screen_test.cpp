// Whole door runs in-process against the console model, with the real doscmd and pkzip, to
// read what the door shows on the local screen.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/dos_error.h"
#include "shared/console/console.h"
#include "tests/door/door_fixture.h"
#include "tests/seams/dos_fault_table.h"
#include "tests/support/dos_error_print.h"
#include "tests/support/temp_dir.h"

namespace {

// Runs the whole door inside the test process and compares the console rows, and in some tests the
// caller's port, log and flag list, with what a run must leave. SetUp writes the two configuration
// files by relative name, each test adds its files and flags, and RunDoorInProcess then does one
// run. The members are built in declaration order, so the strings and the pty must stay above the
// variables that point the door at them. Injected disk faults outlive a run, so TearDown clears
// them before the next test.
class DoorScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFileBytes("VELDRA.CFG", VeldraCfg("JOHNBBS"));
    WriteFileBytes("SFDOORS.DAT", SfDoors("John Doe", "1"));
  }
  void TearDown() override { ClearDosFaults(); }

  TempDir dir;
  Pty pty;
  const std::string bin = TORVIK_BIN_DIR;
  const std::string comspecValue = bin + "/doscmd";
  // The build directory supplies pkzip, and the system directories supply the zip that pkzip looks
  // for on PATH.
  const std::string pathValue = bin + ":/usr/bin:/bin";
  ScopedVariable comspec{"COMSPEC", comspecValue.c_str()};
  ScopedVariable path{"PATH", pathValue.c_str()};
  ScopedVariable com1{"TORVIK_COM1", pty.SlavePath().c_str()};
  // A fixed clock makes the log line exact: this moment appears there as 12-21-125 11:27:4, the
  // year counted from 1900 (2025 - 1900 = 125).
  ScopedVariable clock{"TORVIK_CLOCK", "2025-12-21 11:27:45"};
};

TEST_F(DoorScreenTest, DeliveryShowsItsLinesInLightCyanOnBlack) {
  WriteFileBytes("A.TXT", "a");
  // Both flags count towards Entries, but only the caller's is processed. John Doe in SFDOORS.DAT
  // matches JOHN DOE here despite the case.
  WriteFlagList({{"MARY", "B.TXT", "NO"}, {"JOHN DOE", "A.TXT", "NO"}});

  const ProgramEnded end = RunDoorInProcess();

  EXPECT_EQ(end.status, 0);
  EXPECT_FALSE(end.runError);
  EXPECT_EQ(DoorOutputRows(),
            (std::vector<std::string>{"Entries: 2", "Name: JOHN DOE    File Being Processed: A.TXT",
                                      "A.TXT Successfully Sent to JOHN DOE"}));
  const std::vector<std::string> rows = ScreenRows();
  // Screen rows count from 1 and the cells from 0, hence the - 1. The three output rows sit at 8
  // to 10, below the banner.
  for (int row = 8; row <= 10; ++row) {
    for (size_t column = 1; column <= rows[row - 1].size(); ++column) {
      // The high half of the attribute is the background, 0 for black, and the low half the text,
      // 11 for light cyan.
      ASSERT_EQ(Console.cells[row - 1][column - 1].attr, 0x0B) << row << "," << column;
    }
  }
  EXPECT_EQ(Console.bells, 0u);
}

TEST_F(DoorScreenTest, MissingFlaggedFileHaltsWithABell) {
  WriteFlagList({{"JOHN DOE", "GONE.TXT", "YES"}});

  const ProgramEnded end = RunDoorInProcess();

  EXPECT_EQ(end.status, 0);
  // Nothing else names the file, so the delete is tried, and fails.
  EXPECT_EQ(DoorOutputRows(), (std::vector<std::string>{
                                  "Entries: 1", "Name: JOHN DOE    File Being Processed: GONE.TXT",
                                  "GONE.TXT Not Found!", "TORVIK Clearing Flag & Halting!!!",
                                  "Unable to Erase GONE.TXT"}));
  EXPECT_EQ(Console.bells, 1u);
}

TEST_F(DoorScreenTest, MissingFlaggedFileNamedByAnotherFlagIsNotErased) {
  // MARY's flag still needs the file, so JOHN DOE's YES leads to no delete, and the "Unable to
  // Erase" row of the test above is absent.
  WriteFlagList({{"JOHN DOE", "GONE.TXT", "YES"}, {"MARY", "GONE.TXT", "NO"}});

  EXPECT_EQ(RunDoorInProcess().status, 0);

  EXPECT_EQ(DoorOutputRows(), (std::vector<std::string>{
                                  "Entries: 2", "Name: JOHN DOE    File Being Processed: GONE.TXT",
                                  "GONE.TXT Not Found!", "TORVIK Clearing Flag & Halting!!!"}));
}

class DoorPortNotThere : public DoorScreenTest,
                         public ::testing::WithParamInterface<const char*> {};

TEST_P(DoorPortNotThere, IsReportedThreeTimes) {
  // A directory opens for reading on Linux, but it is no port.
  ASSERT_EQ(mkdir("folder", 0755), 0);
  // Overrides the fixture's port until the test ends. The folder was made by relative name, so
  // this relies on dir being the working directory.
  ScopedVariable missing("TORVIK_COM1", (dir.path() + "/" + GetParam()).c_str());
  WriteFileBytes("A.TXT", "a");
  WriteFlagList({{"JOHN DOE", "A.TXT", "NO"}});

  EXPECT_EQ(RunDoorInProcess().status, 0);

  // One report for each notice the caller would have had: at the start, when the flag is found and
  // at the end. The delivery itself goes on.
  EXPECT_EQ(DoorOutputRows(),
            (std::vector<std::string>{
                "Com Port not available!", "Entries: 1",
                "Name: JOHN DOE    File Being Processed: A.TXT", "Com Port not available!",
                "A.TXT Successfully Sent to JOHN DOE", "Com Port not available!"}));
  EXPECT_EQ(Console.bells, 0u);
}

INSTANTIATE_TEST_SUITE_P(Door, DoorPortNotThere, ::testing::Values("no/such/port", "folder"),
                         [](const auto& testInfo) {
                           // Test names may not hold slashes, so the paths cannot serve as names.
                           return std::string(testInfo.param) == "folder" ? "directory"
                                                                          : "missing_path";
                         });

TEST_F(DoorScreenTest, FileThatCannotBeErasedIsReportedAndTheRunGoesOn) {
  WriteFileBytes("A.TXT", "a");
  WriteFlagList({{"JOHN DOE", "A.TXT", "YES"}});
  // The fault stands in for a refused delete: on Linux, permission bits of the file itself would
  // not prevent one.
  InjectDosFault({DosOp::Erase, "A.TXT", 0, DosError::AccessDenied});

  EXPECT_EQ(RunDoorInProcess().status, 0);

  EXPECT_EQ(DoorOutputRows(), (std::vector<std::string>{
                                  "Entries: 1", "Name: JOHN DOE    File Being Processed: A.TXT",
                                  "A.TXT Successfully Sent to JOHN DOE", "Unable to Erase A.TXT"}));
  EXPECT_TRUE(FileExists("A.TXT"));
  EXPECT_EQ(ReadFileBytes("torvik.LOG"), "12-21-125 11:27:4  A.TXT sent to JOHN DOE\r\n");
  EXPECT_EQ(pty.Drain(),
            ".\r\n*** TORVIK Checking for File Flags. . . \r\n"
            "*** File Flag Found! \r\n*** TORVIK Done! \r\n.\r\n");
}

TEST_F(DoorScreenTest, FailedArchiverKeepsTheFlag) {
  // The archiver's own complaint comes first, on the local screen, and never to the caller.
  WriteFileBytes("VELDRA.CFG", VeldraCfg("NODIR/JOHNBBS"));
  WriteFileBytes("A.TXT", "a");
  WriteFlagList({{"JOHN DOE", "A.TXT", "YES"}});

  EXPECT_EQ(RunDoorInProcess().status, 0);

  const std::vector<std::string> rows = DoorOutputRows();
  // The archiver's complaint takes a number of rows not fixed here, so only the second and last
  // are compared. Stopping on a short screen keeps rows[1] and back() within bounds.
  ASSERT_GE(rows.size(), 3u);
  EXPECT_EQ(rows[1], "Name: JOHN DOE    File Being Processed: A.TXT");
  EXPECT_EQ(rows.back(), "A.TXT Not Sent! Flag Kept.");
  EXPECT_EQ(ReadFlags().size(), 1u);
  EXPECT_TRUE(FileExists("A.TXT"));
}

TEST_F(DoorScreenTest, NameThatWouldRedirectIsNotSent) {
  // The file exists, so the refusal comes from the > in its name, which the command interpreter
  // would take as a redirection.
  WriteFileBytes("A>B.TXT", "a");
  WriteFlagList({{"JOHN DOE", "A>B.TXT", "NO"}});

  EXPECT_EQ(RunDoorInProcess().status, 0);

  EXPECT_EQ(DoorOutputRows(), (std::vector<std::string>{
                                  "Entries: 1", "Name: JOHN DOE    File Being Processed: A>B.TXT",
                                  "A>B.TXT Not Sent! Flag Kept."}));
}

TEST_F(DoorScreenTest, NoComspecShowsNothingAboutIt) {
  ScopedVariable none("COMSPEC", "");
  // With no flags there is nothing to archive, and the caller gets no notices at all.
  WriteFlagList({});

  EXPECT_EQ(RunDoorInProcess().status, 0);

  EXPECT_EQ(DoorOutputRows(), std::vector<std::string>{"Entries: 0"});
  EXPECT_EQ(pty.Drain(), "");
}

TEST_F(DoorScreenTest, LogThatFailsToOpenIsARunTimeErrorAndStaysWhole) {
  // Only a missing log is created; any other failure of the open leaves the log as it was.
  std::string log;
  // Fifty earlier lines make a truncated or recreated log differ from the original.
  for (int i = 0; i < 50; ++i) log += "earlier delivery " + std::to_string(i) + "\r\n";
  WriteFileBytes("torvik.LOG", log);
  WriteFileBytes("A.TXT", "a");
  WriteFlagList({{"JOHN DOE", "A.TXT", "NO"}});
  // Drive not ready, what an input/output error of an open gives.
  InjectDosFault({DosOp::Open, "torvik.LOG", 0, DosError::DriveNotReady});

  const ProgramEnded end = RunDoorInProcess();

  EXPECT_TRUE(end.runError);
  // The run-time error number becomes the exit status; 152 is drive not ready.
  EXPECT_EQ(end.status, 152);
  EXPECT_EQ(ReadFileBytes("torvik.LOG"), log);
}

TEST_F(DoorScreenTest, FlaggedFileThatExistsButCannotBeOpenedIsNeverErased) {
  // The screen is the one of a missing file, but a file that was never sent stays.
  WriteFileBytes("A.TXT", "a");
  WriteFlagList({{"JOHN DOE", "A.TXT", "YES"}});
  // Only the open fails. An erase would succeed, so the "Unable to Erase" row shows that the door
  // itself held back.
  InjectDosFault({DosOp::Open, "A.TXT", 0, DosError::DriveNotReady});  // drive not ready

  EXPECT_EQ(RunDoorInProcess().status, 0);

  EXPECT_EQ(DoorOutputRows(),
            (std::vector<std::string>{"Entries: 1", "Name: JOHN DOE    File Being Processed: A.TXT",
                                      "A.TXT Not Found!", "TORVIK Clearing Flag & Halting!!!",
                                      "Unable to Erase A.TXT"}));
  EXPECT_TRUE(FileExists("A.TXT"));
  // The flag is cleared as for a missing file, unlike after a failed archiver, which keeps it.
  EXPECT_EQ(ReadFlags(), std::vector<Flag>{});
}

}  // namespace
