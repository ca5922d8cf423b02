// A and C in process: the records A builds, its questions and warning, and C's keep rule.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "manager/menu_commands.h"
#include "shared/flaglist/flag_list.h"
#include "tests/manager/menu_test_support.h"
#include "tests/support/flag_list_file.h"
#include "tests/support/temp_dir.h"

using namespace menu_test;

namespace {

// One row of the table that AddUserFlag is run through. The keys answer the name, file and delete
// questions in that order: a return ends each of the first two, while the delete answer is a
// single key. The last three strings are the fields as the record must hold them, upper-cased and
// cut.
struct AddCase {
  const char* label;
  std::string keys;  // everything typed after A starts
  std::string name, file, deleteFlag;
};

// Each test gets a fresh fixture, so its own directory, where the relative file names used below
// end up, and a newly cleared menu window in light cyan on black.
class SingleUserFlags : public ::testing::Test {
 protected:
  void SetUp() override { StartInMenuWindow(); }
  TempDir dir;
};

TEST_F(SingleUserFlags, AddBuildsUpperCasedCutRecords) {
  // The file is lower case on disk and the cases type it in either case, so the test for its
  // existence has to ignore case or a warning would ring the bell.
  WriteFileBytes("report.txt", "x");
  // 10 + 25 = 35 characters. The record keeps the first 30, which leaves the ten letters and 20 of
  // the k's.
  const std::string name35 = "abcdefghij" + std::string(25, 'k');
  const AddCase cases[] = {
      {"lower case stored upper", "john doe\rreport.txt\ry", "JOHN DOE", "REPORT.TXT", "YES"},
      {"capital Y", "Al\rREPORT.TXT\rY", "AL", "REPORT.TXT", "YES"},
      {"n is NO", "Al\rreport.txt\rn", "AL", "REPORT.TXT", "NO"},
      {"Enter is NO", "Al\rreport.txt\r\r", "AL", "REPORT.TXT", "NO"},
      {"digits, punctuation and high bytes stay", "jo\x82-2 o'x\rreport.txt\ry", "JO\x82-2 O'X",
       "REPORT.TXT", "YES"},
      {"35-char name keeps 30", name35 + "\rreport.txt\rn", "ABCDEFGHIJ" + std::string(20, 'K'),
       "REPORT.TXT", "NO"},
  };
  std::string expected;
  // The list is not reset between cases. Both it and the expected bytes grow by one record a time,
  // so record i belongs to case i.
  for (const AddCase& c : cases) {
    // The keys must be queued before the call, since the command runs in this process and reads
    // all its answers before it returns.
    TypeKeys(c.keys);
    AddUserFlag();
    EXPECT_EQ(Console.bells, 0u) << c.label;  // no warning for a file that exists
    expected += RecordBytes(c.name, c.file, c.deleteFlag);
  }
  const std::string list = ReadFileBytes("TORVIK.LST");
  // Stops the test on a short list, before RecordAt is asked for a record that is not there.
  ASSERT_EQ(list.size(), expected.size());
  for (size_t i = 0; i < std::size(cases); ++i) {
    const FlagRecord got = RecordAt(list, i), want = RecordAt(expected, i);
    EXPECT_EQ(got.UserName.View(), want.UserName.View()) << cases[i].label;
    EXPECT_EQ(got.FileToSend.View(), want.FileToSend.View()) << cases[i].label;
    EXPECT_EQ(got.DeleteFlag.View(), want.DeleteFlag.View()) << cases[i].label;
  }
}

TEST_F(SingleUserFlags, AddAppendsAtCountTimes71OverTrailingBytes) {
  WriteFileBytes("REPORT.TXT", "x");
  // One whole record and 7 stray bytes make 78 bytes, and 78 / 71 counts as 1 record. The new one
  // is written at offset 71, over the stray bytes, and the list ends at 142.
  WriteFileBytes("TORVIK.LST", RecordBytes("OLD", "OLD.TXT", "NO") + "partial");
  TypeKeys("new\rreport.txt\ry");
  AddUserFlag();
  const std::string list = ReadFileBytes("TORVIK.LST");
  ASSERT_EQ(list.size(), 2 * kFlagRecordSize);
  EXPECT_EQ(RecordAt(list, 0).UserName.View(), "OLD");
  EXPECT_EQ(RecordAt(list, 1).UserName.View(), "NEW");
}

TEST_F(SingleUserFlags, AddShowsItsQuestionsInOrder) {
  WriteFileBytes("REPORT.TXT", "x");
  TypeKeys("Ann\rreport.txt\rn");
  AddUserFlag();
  // The screen shows the input as typed; a blank line separates the name from the file.
  EXPECT_EQ(WindowLine(1), "Enter User Name: Ann");
  EXPECT_EQ(WindowLine(2), "");
  EXPECT_EQ(WindowLine(3), "File To Send: report.txt");
  EXPECT_EQ(WindowLine(4), "Delete File After Sending? [y/N]");
  // The low four bits are the foreground, 11, and the high four the background, 0: the colours the
  // window started with.
  EXPECT_EQ(WindowAttr(1, 3), 0x0B);
}

TEST_F(SingleUserFlags, AddWithEmptyNameAsksNothingMoreButCreatesTheList) {
  // Only Enter is typed. The list still comes into being, because it is opened before the name is
  // asked for.
  TypeKeys("\r");
  AddUserFlag();
  EXPECT_TRUE(FileExists("TORVIK.LST"));
  EXPECT_EQ(ReadFileBytes("TORVIK.LST"), "");
  EXPECT_EQ(FindWindowLine("File To Send"), 0);
}

TEST_F(SingleUserFlags, AddWithEmptyFileAsksDeleteButWarnsNotAndAppendsNothing) {
  // The name, an empty file name, then y for the delete question. Row 5 is where the warning would
  // stand, so it has to stay blank.
  TypeKeys("Ann\r\ry");
  AddUserFlag();
  EXPECT_EQ(WindowLine(4), "Delete File After Sending? [y/N]");
  EXPECT_EQ(WindowLine(5), "");
  EXPECT_EQ(Console.bells, 0u);
  EXPECT_EQ(ReadFileBytes("TORVIK.LST"), "");
}

TEST_F(SingleUserFlags, LongPathIsTestedAsTheRecordKeepsIt) {
  // A file whose 38-character name exists is not what the record names: the record keeps 35
  // characters, so the door would never find it. The warning shows the name as stored.
  ::mkdir("sub", 0755);
  const std::string longPath = "sub/" + std::string(30, 'f') + ".txt";  // 38 characters
  WriteFileBytes(longPath, "x");
  // 4 + 30 + 1 = 35: the cut falls right after the point and drops the extension.
  const std::string stored = "SUB/" + std::string(30, 'F') + ".";
  // The first y answers the delete question, the second the question whether to proceed.
  TypeKeys("Al\r" + longPath + "\ryy");
  AddUserFlag();
  EXPECT_EQ(WindowLine(5), stored + " can't be found.");
  EXPECT_EQ(Console.bells, 1u);
  const std::string list = ReadFileBytes("TORVIK.LST");
  ASSERT_EQ(list.size(), kFlagRecordSize);  // proceeding anyway stores it as it stands
  EXPECT_EQ(RecordAt(list, 0).FileToSend.View(), stored);
}

TEST_F(SingleUserFlags, MissingFileWarnsInLightRedWithBellThenAsks) {
  // 45 typed characters: the line keeps 40 and the record 35, and those are tested and shown.
  const std::string typed = "missing/" + std::string(37, 'm');
  TypeKeys("Ann\r" + typed + "\rn" + "n");
  AddUserFlag();
  // 8 + 27 = 35 characters, upper-cased: the name as the record would hold it, not the 45 typed.
  const std::string shown = "MISSING/" + std::string(27, 'M');
  EXPECT_EQ(WindowLine(5), shown + " can't be found.");
  EXPECT_EQ(WindowLine(6), "Do you wish to proceed anyway? (y/N)");
  EXPECT_EQ(WindowAttr(1, 5), 0x0C);
  EXPECT_EQ(WindowAttr(1, 6), 0x0C);
  EXPECT_EQ(Console.bells, 1u);
  EXPECT_EQ(Console.attr, 0x0B);  // light cyan again after the question
  EXPECT_EQ(ReadFileBytes("TORVIK.LST"), "");
}

TEST_F(SingleUserFlags, ProceedAnswerDecidesAndKeepsTheDeleteAnswer) {
  // Enter and Esc (27) count as a no to proceeding. Where nothing is appended, deleteFlag stays
  // empty and is not looked at.
  struct {
    char deleteAnswer, proceed;
    bool appended;
    const char* deleteFlag;
  } const cases[] = {
      {'y', 'y', true, "YES"}, {'n', 'Y', true, "NO"}, {'Y', 'n', false, ""},
      {'y', '\r', false, ""},  {'y', 27, false, ""},
  };
  for (const auto& c : cases) {
    // Emptied for each case, so that the size alone tells whether this case appended: 71 bytes or
    // none.
    WriteFileBytes("TORVIK.LST", "");
    TypeKeys(std::string("Ann\rnofile.txt\r") + c.deleteAnswer + c.proceed);
    AddUserFlag();
    const std::string list = ReadFileBytes("TORVIK.LST");
    ASSERT_EQ(list.size(), c.appended ? kFlagRecordSize : 0u) << c.proceed;
    if (c.appended) {
      EXPECT_EQ(RecordAt(list, 0).FileToSend.View(), "NOFILE.TXT");
      EXPECT_EQ(RecordAt(list, 0).DeleteFlag.View(), c.deleteFlag);
    }
  }
}

TEST_F(SingleUserFlags, ReadOnlyFileFailsTheExistenceTest) {
  WriteFileBytes("LOCKED.TXT", "x");
  MakeReadOnly("LOCKED.TXT");
  // The file exists but is read-only, and it gets the same warning as a missing one. The y is the
  // delete answer, the n declines to proceed.
  TypeKeys("Ann\rlocked.txt\ryn");
  AddUserFlag();
  EXPECT_EQ(WindowLine(5), "LOCKED.TXT can't be found.");
  EXPECT_EQ(Console.bells, 1u);
  EXPECT_EQ(ReadFileBytes("TORVIK.LST"), "");
}

TEST_F(SingleUserFlags, ReadOnlyListEndsWithRunError5) {
  WriteFileBytes("TORVIK.LST", RecordBytes("OLD", "OLD.TXT", "NO"));
  MakeReadOnly("TORVIK.LST");
  // No key is queued: opening the list fails before the first question. The exit hook set up by
  // StartInMenuWindow throws ProgramEnded instead of ending the test process, and its status is
  // the run-time error number.
  try {
    AddUserFlag();
    FAIL() << "AddUserFlag returned";
  } catch (const ProgramEnded& end) {
    EXPECT_TRUE(end.runError);
    EXPECT_EQ(end.status, 5);
  }
  EXPECT_EQ(ReadFileBytes("TORVIK.LST").size(), kFlagRecordSize);
}

TEST_F(SingleUserFlags, ClearKeepsEveryRecordWhoseStoredNameDiffers) {
  // Stored names are compared as stored; only the typed name is upper-cased.
  const std::string list =
      RecordBytes("JOHN", "A.TXT", "NO") + RecordBytes("JOHN DOE", "B.TXT", "NO") +
      RecordBytes("JOHN ", "C.TXT", "NO") + RecordBytes("john", "D.TXT", "NO") +
      RecordBytes("", "E.TXT", "YES") + RecordBytes("JOHN", "A.TXT", "NO") +
      RecordBytes(std::string(30, 'Z'), "F.TXT", "NO");
  struct {
    std::string typed;
    std::string kept;  // the FileToSend initials of the records kept, in order
  } const cases[] = {
      {"John", "BCDEF"},
      {"", "ABCDAF"},
      {"nobody", "ABCDEAF"},
      {"JOHN DOE", "ACDEAF"},
      {std::string(35, 'z'), "ABCDEA"},  // the typed line is cut to 30
  };
  // Typing John becomes JOHN and drops both A records, but not the longer name, the one with a
  // trailing blank or the lower-case one. An empty answer drops only the record with the empty
  // name, E.
  for (const auto& c : cases) {
    WriteFileBytes("TORVIK.LST", list);
    TypeKeys(c.typed + "\r");
    ClearUserFlags();
    const std::string after = ReadFileBytes("TORVIK.LST");
    std::string kept;
    for (size_t i = 0; i < after.size() / kFlagRecordSize; ++i) {
      kept += RecordAt(after, i).FileToSend.View()[0];
    }
    // The loop above counts whole records only, so leftover bytes would go unseen without this.
    EXPECT_EQ(after.size() % kFlagRecordSize, 0u);
    EXPECT_EQ(kept, c.kept) << "typed: " << c.typed;
    // A full compaction every time: the list before the command is the backup.
    EXPECT_EQ(ReadFileBytes("TORVIK.BAK"), list) << "typed: " << c.typed;
    EXPECT_FALSE(FileExists("TORVIK.NEW"));
  }
  // Row 1 shows the last case as typed, all 35 characters, although only 30 of them were compared.
  EXPECT_EQ(WindowLine(1), "Enter User Name to Delete Flags: " + std::string(35, 'z'));
}

TEST_F(SingleUserFlags, ClearWithNoListLeavesEmptyListAndBackup) {
  TypeKeys("Ann\r");
  ClearUserFlags();
  EXPECT_TRUE(FileExists("TORVIK.LST"));
  EXPECT_TRUE(FileExists("TORVIK.BAK"));
  EXPECT_EQ(ReadFileBytes("TORVIK.LST"), "");
}

}  // namespace
