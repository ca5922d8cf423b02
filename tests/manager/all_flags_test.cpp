// V and D in process: the rows and paging of the flag view, and the erase of the list.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "manager/menu_commands.h"
#include "platform/dos_error.h"
#include "shared/flaglist/flag_list.h"
#include "tests/manager/menu_test_support.h"
#include "tests/support/dos_error_print.h"
#include "tests/support/flag_list_file.h"
#include "tests/support/temp_dir.h"

using namespace menu_test;

namespace {

// The heading starts at a fixed column, while the rows start with a number of varying width, so a
// longer number moves a row's columns to the right under it.
const char* const kHeader = "              NAME            DELETE-FLAG           FILE TO SEND";
const char* const kPause = "Press Any Key to Continue. . .";

class AllFlags : public ::testing::Test {
 protected:
  void SetUp() override { StartInMenuWindow(); }
  TempDir dir;
};

// Records lie back to back and `i` is also the row number the view gives them, so row 12 must show
// USER12. Lists of different counts differ in length, which lets a test tell them apart by their
// bytes.
std::string NumberedList(int count) {
  std::string list;
  for (int i = 1; i <= count; ++i) {
    list += RecordBytes("USER" + std::to_string(i), "F" + std::to_string(i), "NO");
  }
  return list;
}

TEST_F(AllFlags, ViewOfEmptyOrMissingListShowsOnlyTheCount) {
  // The missing list has to come first: the view creates TORVIK.LST, and nothing here removes it
  // again.
  for (bool missing : {true, false}) {
    if (!missing) WriteFileBytes("TORVIK.LST", "short");  // no whole record
    // The view runs in this process and waits for a key at its pause, so the key must be queued
    // before the call.
    TypeKeys("x");
    ViewAllFlags();
    EXPECT_EQ(WindowLine(1), "Entries: 0");
    EXPECT_EQ(WindowAttr(1, 1), 0x0F);
    EXPECT_EQ(WindowLine(2), "");
    EXPECT_EQ(WindowLine(3), kPause);
    EXPECT_EQ(WindowAttr(1, 3), 0x0B);
    EXPECT_TRUE(FileExists("TORVIK.LST"));
  }
}

TEST_F(AllFlags, ViewRowsHaveFixedColumnsAfterAVariableNumber) {
  const std::string name30(30, 'N');
  // 3 + 32 = 35 characters. With "2) ", 31 columns of name and 10 of flag, the row is 79 wide and
  // still fits the 80 columns.
  const std::string file35 = "C:\\" + std::string(32, 'P');
  // The 14 trailing bytes are less than a record: they add nothing to the count of 2, and they
  // must still be there after the view.
  WriteFileBytes("TORVIK.LST", RecordBytes(name30, "A.TXT", "YES") + RecordBytes("", file35, "NO") +
                                   "trailing bytes");
  TypeKeys("x");
  ViewAllFlags();
  EXPECT_EQ(WindowLine(1), "Entries: 2");
  EXPECT_EQ(WindowLine(2), kHeader);
  EXPECT_EQ(WindowAttr(1, 2), 0x0E);
  EXPECT_EQ(WindowRow(3), std::string(78, '\xCD') + "  ");
  EXPECT_EQ(WindowAttr(78, 3), 0x0E);
  EXPECT_EQ(WindowLine(4), "1) " + name30 + " YES       A.TXT");
  // An empty name still takes its 31 columns, so the flag stays in place.
  EXPECT_EQ(WindowLine(5), "2) " + std::string(31, ' ') + "NO        " + file35);
  EXPECT_EQ(WindowAttr(1, 4), 0x0F);
  EXPECT_EQ(WindowLine(6), "");
  EXPECT_EQ(WindowLine(7), kPause);
  EXPECT_EQ(WindowAttr(1, 7), 0x0B);
  // Viewing changes nothing.
  EXPECT_EQ(ReadFileBytes("TORVIK.LST").size(), 2 * kFlagRecordSize + 14);
}

TEST_F(AllFlags, ViewPausesBeforeEveryTenthRowAndAlwaysAtTheEnd) {
  // A pause comes before rows 10, 20 and so on, plus one at the end: count / 10 + 1. For 25
  // records that is 3, and the last screen starts at row 20.
  struct {
    int count;
    int pauses;
    int lastScreenFirstRow;  // the row number at the top of the last screen (0: first screen)
  } const cases[] = {{9, 1, 0}, {10, 2, 10}, {19, 2, 10}, {20, 3, 20}, {25, 3, 20}};
  for (const auto& c : cases) {
    WriteFileBytes("TORVIK.LST", NumberedList(c.count));
    // One key for each expected pause, then Z as a marker. A pause too many would swallow the Z,
    // and one too few would leave an x in front of it.
    TypeKeys(std::string(static_cast<size_t>(c.pauses), 'x') + "Z");
    ViewAllFlags();
    EXPECT_EQ(GetKey(), 'Z') << c.count << " records: a pause too many or too few";
    // For 25 records, 25 - 20 + 1 = 6 rows stand at window rows 1 to 6, with the blank line at 7
    // and the pause at 8.
    const int shown = c.lastScreenFirstRow == 0 ? c.count : c.count - c.lastScreenFirstRow + 1;
    const int top = c.lastScreenFirstRow == 0 ? 4 : 1;  // below count, header and rule
    const int first = c.lastScreenFirstRow == 0 ? 1 : c.lastScreenFirstRow;
    for (int i = 0; i < shown; ++i) {
      const std::string number = std::to_string(first + i);
      // The space after the number keeps USER2 from matching USER20.
      EXPECT_TRUE(WindowLine(top + i).starts_with(number + ") USER" + number + " "))
          << c.count << " records, window row " << top + i << ": " << WindowLine(top + i);
    }
    EXPECT_EQ(WindowLine(top + shown), "") << c.count;
    EXPECT_EQ(WindowLine(top + shown + 1), kPause) << c.count;
  }
}

TEST_F(AllFlags, DeleteAsksWithABlinkingWarningAndErasesOnlyOnYes) {
  struct {
    char key;
    bool listBefore, readOnly;
    const char* message;  // window row 4, empty when nothing more is written
    bool listAfter;
    bool newAfter;  // a TORVIK.NEW left by an unfinished compaction goes on every y
  } const cases[] = {
      {'n', true, false, "", true, true},
      {'N', true, false, "", true, true},
      {'\r', true, false, "", true, true},
      {27, true, false, "", true, true},
      {'y', true, false, "Flag File Deleted!", false, false},
      {'Y', false, false, "TORVIK.LST Not Found! Nothing to Delete,", false, false},
      {'y', true, true, "TORVIK.LST Not Found! Nothing to Delete,", true, false},
  };
  for (const auto& c : cases) {
    ::unlink("TORVIK.LST");
    if (c.listBefore) WriteFileBytes("TORVIK.LST", NumberedList(2));
    // A list that cannot be erased gives the same message as a missing one, but stays on disk.
    if (c.readOnly) MakeReadOnly("TORVIK.LST");
    WriteFileBytes("TORVIK.BAK", "bak");
    WriteFileBytes("TORVIK.NEW", "new");
    // The first key answers the question, the x ends the pause.
    TypeKeys(std::string(1, c.key) + "x");
    DeleteAllFlags();
    EXPECT_EQ(WindowLine(1), "Preparing to Delete ALL Files Flagged to ALL users.");
    EXPECT_EQ(WindowAttr(1, 1), 0x86);  // brown, blinking
    EXPECT_EQ(WindowLine(2), "Press Y to continue, or any other key to quit . . .");
    EXPECT_EQ(WindowAttr(1, 2), 0x0B);
    EXPECT_EQ(WindowLine(3), "[y/n]?");
    EXPECT_EQ(WindowLine(4), c.message) << int(c.key);
    // The message takes row 4 and moves the blank line and the pause down by one.
    const int pauseRow = *c.message ? 6 : 5;
    EXPECT_EQ(WindowLine(pauseRow), kPause) << int(c.key);
    EXPECT_EQ(FileExists("TORVIK.LST"), c.listAfter) << int(c.key);
    EXPECT_EQ(ReadFileBytes("TORVIK.BAK"), "bak");
    EXPECT_EQ(FileExists("TORVIK.NEW"), c.newAfter) << int(c.key);
  }
}

// A compaction whose old backup would not go leaves the complete new list in TORVIK.NEW beside
// TORVIK.BAK; after D the next open must not roll those erased flags forward as the list.
TEST_F(AllFlags, FlagsErasedByDeleteNeverComeBackFromALeftoverNewList) {
  // Three, two and one records: the count found later shows which file, if any, the list was
  // restored from.
  WriteFileBytes("TORVIK.LST", NumberedList(3));
  WriteFileBytes("TORVIK.NEW", NumberedList(2));
  WriteFileBytes("TORVIK.BAK", NumberedList(1));
  TypeKeys("yx");
  DeleteAllFlags();
  ASSERT_EQ(OpenFlagList(), DosError::Ok);
  // Starts at a value no count can have, so the 0 below must come from CountFlags.
  int16_t count = -1;
  ASSERT_EQ(CountFlags(count), DosError::Ok);
  EXPECT_EQ(count, 0);
  ASSERT_EQ(CloseFlagList(), DosError::Ok);
  EXPECT_EQ(ReadFileBytes("TORVIK.BAK"), NumberedList(1));
}

// A TORVIK.NEW that will not go does not keep D from erasing the list.
TEST_F(AllFlags, DeleteErasesTheListBesideANewListThatWillNotGo) {
  WriteFileBytes("TORVIK.LST", NumberedList(3));
  WriteFileBytes("TORVIK.NEW", NumberedList(2));
  // Only the new list is protected; TORVIK.LST itself can still be erased.
  MakeReadOnly("TORVIK.NEW");
  TypeKeys("yx");
  DeleteAllFlags();
  EXPECT_EQ(WindowLine(4), "Flag File Deleted!");
  EXPECT_FALSE(FileExists("TORVIK.LST"));
}

}  // namespace
