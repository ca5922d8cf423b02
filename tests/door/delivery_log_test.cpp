#include "door/delivery_log.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "door/door_state.h"
#include "tests/door/door_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

struct StampCase {
  const char* what;
  const char* clock;
  const char* stamp;
};
// Shown by its name in test listings, not as raw bytes.
void PrintTo(const StampCase& c, std::ostream* out) {
  *out << c.what;
}

class LogTimeStampCases : public ::testing::TestWithParam<StampCase> {};

TEST_P(LogTimeStampCases, BuildsTheStampCutAtSeventeen) {
  ScopedVariable clock("TORVIK_CLOCK", GetParam().clock);
  EXPECT_EQ(LogTimeStamp().View(), GetParam().stamp);
}

INSTANTIATE_TEST_SUITE_P(
    Door, LogTimeStampCases,
    ::testing::Values(
        // Before 2000 the stamp is exactly 17 characters, leading zeros on every two-digit piece.
        StampCase{"year_1996", "1996-03-05 09:04:07", "03-05-96 09:04:07"},
        StampCase{"year_1980", "1980-01-01 00:00:00", "01-01-80 00:00:00"},
        // From 2000 on the year field has three digits and the units of the seconds are cut.
        StampCase{"year_2025", "2025-12-21 11:27:45", "12-21-125 11:27:4"},
        StampCase{"seconds_below_10", "2025-12-21 11:27:05", "12-21-125 11:27:0"},
        StampCase{"year_2000", "2000-02-29 23:59:59", "02-29-100 23:59:5"}),
    [](const auto& testInfo) { return std::string(testInfo.param.what); });

class WriteDeliveryLogTest : public ::testing::Test {
 protected:
  void SetUp() override { InstallThrowingExitHook(); }
  const char* const kFile = "C:\\FILES\\REPORT.TXT";
  TempDir dir;
  ScopedVariable clock{"TORVIK_CLOCK", "2025-12-21 11:27:45"};
  const std::string line = "12-21-125 11:27:4  C:\\FILES\\REPORT.TXT sent to JOHN DOE\r\n";
};

TEST_F(WriteDeliveryLogTest, CreatesTheLogThenAppends) {
  EXPECT_FALSE(WriteDeliveryLog(kFile, "JOHN DOE").Failed());
  EXPECT_EQ(ReadFileBytes("torvik.LOG"), line);
  EXPECT_FALSE(WriteDeliveryLog(kFile, "JOHN DOE").Failed());
  EXPECT_EQ(ReadFileBytes("torvik.LOG"), line + line);
}

TEST_F(WriteDeliveryLogTest, NewLineTakesThePlaceOfAnEndOfFileMark) {
  WriteFileBytes("torvik.LOG", "old line\r\n\x1aleft over");
  EXPECT_FALSE(WriteDeliveryLog(kFile, "JOHN DOE").Failed());
  EXPECT_EQ(ReadFileBytes("torvik.LOG"), "old line\r\n" + line);
}

TEST_F(WriteDeliveryLogTest, LogFoundUnderAnotherCaseIsAppendedTo) {
  WriteFileBytes("TORVIK.LOG", "old line\r\n");
  EXPECT_FALSE(WriteDeliveryLog(kFile, "JOHN DOE").Failed());
  EXPECT_EQ(ReadFileBytes("TORVIK.LOG"), "old line\r\n" + line);
  EXPECT_FALSE(FileExists("torvik.LOG"));
}

TEST_F(WriteDeliveryLogTest, ReadOnlyLogIsRunTimeErrorFive) {
  WriteFileBytes("torvik.LOG", "old line\r\n");
  MakeReadOnly("torvik.LOG");
  // Returned with its place, for the run to end on with the run-time error report.
  const IoResult written = WriteDeliveryLog(kFile, "JOHN DOE");
  EXPECT_EQ(DosErrorNumber(written.code), 5);
  EXPECT_NE(written.site, nullptr);
  EXPECT_EQ(ReadFileBytes("torvik.LOG"), "old line\r\n");
}

}  // namespace
