// G in process: group files read by the text rules, the records G appends, and the group
// number prompts (G's and L's).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "manager/menu_commands.h"
#include "shared/flaglist/flag_list.h"
#include "tests/manager/group_files_fixture.h"
#include "tests/manager/menu_test_support.h"
#include "tests/support/flag_list_file.h"

using namespace group_files_test;
using namespace menu_test;

namespace {

// Collects the user names in file order, duplicates and empty names included. The division drops
// an incomplete record at the end, so callers that care check the size themselves.
std::vector<std::string> UserNames(const std::string& list) {
  std::vector<std::string> names;
  for (size_t i = 0; i < list.size() / kFlagRecordSize; ++i) {
    names.emplace_back(RecordAt(list, i).UserName.View());
  }
  return names;
}

// Each case starts from a list holding one old record, so the result shows both that G appends and
// which lines of the group file became names. The names come out in capitals.
TEST_F(GroupFiles, AddMakesOneRecordPerLineByTheTextRules) {
  // 26 letters and 19 q make 45 characters. A record keeps 30 of them: the alphabet and four q.
  const std::string long45 = "abcdefghijklmnopqrstuvwxyz" + std::string(19, 'q');
  struct {
    const char* label;
    std::string groupFile;
    std::vector<std::string> names;
  } const cases[] = {
      {"empty middle line", "ALICE\r\n\r\nbob\r\n", {"ALICE", "", "BOB"}},
      {"empty file", "", {}},
      {"45 characters keep 30", long45 + "\r\n", {"ABCDEFGHIJKLMNOPQRSTUVWXYZQQQQ"}},
      {"lone LF is a character", "ann\nbob\r\ncarl\r\n", {"ANN\nBOB", "CARL"}},
      {"Ctrl-Z ends the file", "ann\r\nbob\x1a\r\ncarl\r\n", {"ANN", "BOB"}},
      {"Ctrl-Z after the last line end", "ann\r\n\x1a", {"ANN"}},
      {"final CR LF gives no extra line", "ann\r\nbob\r\n", {"ANN", "BOB"}},
      {"no final CR", "ann\r\nbob", {"ANN", "BOB"}},
      {"CR alone ends a line", "ann\rbob\r", {"ANN", "BOB"}},
      {"a name twice", "ann\r\nann\r\n", {"ANN", "ANN"}},
      {"blanks and high bytes kept", " jo \x82\r\n", {" JO \x82"}},
  };
  WriteFileBytes("REPORT.TXT", "x");
  for (const auto& c : cases) {
    WriteFileBytes("TORVIK.LST", RecordBytes("OLD", "OLD.TXT", "NO"));
    WriteFileBytes("TORVKGRP.2", c.groupFile);
    StartInMenuWindow();
    // Group 2, the path, y to delete, then a blank for the pause.
    TypeKeys("2report.txt\ry ");
    AddGroupFlags();
    EXPECT_TRUE(AllKeysUsed()) << c.label;
    const std::string list = ReadFileBytes("TORVIK.LST");
    // Stops here on a broken size, since the record lookups below rely on whole records.
    ASSERT_EQ(list.size() % kFlagRecordSize, 0u) << c.label;
    std::vector<std::string> want{"OLD"};
    want.insert(want.end(), c.names.begin(), c.names.end());
    EXPECT_EQ(UserNames(list), want) << c.label;
    // Starts at 1 to pass over the old record, whose file and delete flag differ.
    for (size_t i = 1; i < want.size(); ++i) {
      EXPECT_EQ(RecordAt(list, i).FileToSend.View(), "REPORT.TXT") << c.label;
      EXPECT_EQ(RecordAt(list, i).DeleteFlag.View(), "YES") << c.label;
    }
    // Nothing is written for the records: the pause follows the delete question.
    EXPECT_EQ(WindowLine(5), "Delete File After Sending? [y/N]") << c.label;
    EXPECT_EQ(WindowLine(6), "") << c.label;
    EXPECT_EQ(WindowLine(7), kPause) << c.label;
  }
}

TEST_F(GroupFiles, AddShowsItsQuestionsAndUsesOneDeleteAnswerForAll) {
  WriteFileBytes("TORVKGRP.1", "ann\r\nbob\r\n");
  WriteFileBytes("REPORT.TXT", "x");
  TypeKeys("1report.txt\rn ");
  AddGroupFlags();
  EXPECT_EQ(WindowLine(1), "What Group Number Do You Wish to Send a File?");
  EXPECT_EQ(WindowLine(2), "Enter [1..5]");
  EXPECT_EQ(WindowLine(3), "Enter FULL path of File To Send,");
  // The path stands as it was typed; the capitals appear only in the records.
  EXPECT_EQ(WindowLine(4), "or <ENTER> to Return to Menu: report.txt");
  EXPECT_EQ(WindowLine(5), "Delete File After Sending? [y/N]");
  EXPECT_EQ(Console.bells, 0u);
  const std::string list = ReadFileBytes("TORVIK.LST");
  EXPECT_EQ(UserNames(list), (std::vector<std::string>{"ANN", "BOB"}));
  // The single n typed above must reach both records.
  EXPECT_EQ(RecordAt(list, 0).DeleteFlag.View(), "NO");
  EXPECT_EQ(RecordAt(list, 1).DeleteFlag.View(), "NO");
}

TEST_F(GroupFiles, AddTestsThe38CharacterPathAsTheRecordsKeepIt) {
  // The 38-character file exists, but the records keep 35 characters, which name no file.
  ::mkdir("sub", 0755);
  // 4 + 30 + 4 = 38 characters. Cut to 35, the path loses "txt" but keeps the dot, so it no longer
  // names the file written below.
  const std::string path = "sub/" + std::string(30, 'f') + ".txt";  // 38 characters
  WriteFileBytes(path, "x");
  WriteFileBytes("TORVKGRP.5", "ann\r\n");
  // The first y answers the warning about the missing file, the second the delete question, and
  // the blank the pause.
  TypeKeys("5" + path + "\ryy ");
  AddGroupFlags();
  // The warning quotes the shortened path in capitals, which shows that the existence test used
  // the name the records will hold, not the one typed.
  EXPECT_EQ(WindowLine(5), "SUB/" + std::string(30, 'F') + ". can't be found.");
  EXPECT_EQ(Console.bells, 1u);
  const std::string list = ReadFileBytes("TORVIK.LST");
  ASSERT_EQ(list.size(), kFlagRecordSize);
  EXPECT_EQ(RecordAt(list, 0).FileToSend.View(), "SUB/" + std::string(30, 'F') + ".");
}

TEST_F(GroupFiles, AddWithEmptyPathAsksNothingMoreAndAppendsNothing) {
  WriteFileBytes("TORVKGRP.3", "ann\r\n");
  // The Enter right after the group number is the empty path; the blank is for the pause. A delete
  // question would take the blank and leave the pause without a key.
  TypeKeys("3\r ");
  AddGroupFlags();
  EXPECT_TRUE(AllKeysUsed());
  EXPECT_EQ(WindowLine(4), "or <ENTER> to Return to Menu:");
  EXPECT_EQ(WindowLine(5), "");
  EXPECT_EQ(WindowLine(6), kPause);
  EXPECT_EQ(Console.bells, 0u);
  EXPECT_EQ(ReadFileBytes("TORVIK.LST"), "");
}

TEST_F(GroupFiles, AddWithMissingFileToSendWarnsAndProceedsOnlyOnY) {
  struct {
    // Only y in either case proceeds. Enter and Esc (27) count as the default, N.
    char proceed;
    size_t records;
  } const cases[] = {{'y', 2}, {'Y', 2}, {'n', 0}, {'\r', 0}, {27, 0}};
  WriteFileBytes("TORVKGRP.4", "ann\r\nbob\r\n");
  for (const auto& c : cases) {
    // Emptied for each case, so that the size below counts this round's records alone.
    WriteFileBytes("TORVIK.LST", "");
    StartInMenuWindow();
    // The delete answer comes after the proceed answer, and only when proceeding.
    TypeKeys(std::string("4nofile.txt\r") + c.proceed + (c.records ? "y " : " "));
    AddGroupFlags();
    EXPECT_TRUE(AllKeysUsed()) << c.proceed;
    EXPECT_EQ(WindowLine(5), "NOFILE.TXT can't be found.");
    EXPECT_EQ(WindowLine(6), "Do you wish to proceed anyway? (y/N)");
    EXPECT_EQ(WindowAttr(1, 5), 0x0C);
    EXPECT_EQ(WindowAttr(1, 6), 0x0C);
    EXPECT_EQ(Console.bells, 1u);
    // The delete question in row 7 pushes the pause down by one row: 9 after proceeding, 8 after
    // declining.
    EXPECT_EQ(WindowAttr(1, c.records ? 9 : 8), 0x0B) << c.proceed;  // the pause, light cyan
    const std::string list = ReadFileBytes("TORVIK.LST");
    ASSERT_EQ(list.size(), c.records * kFlagRecordSize) << c.proceed;
    if (c.records) {
      EXPECT_EQ(WindowLine(7), "Delete File After Sending? [y/N]");
      EXPECT_EQ(RecordAt(list, 1).FileToSend.View(), "NOFILE.TXT");
      EXPECT_EQ(RecordAt(list, 1).DeleteFlag.View(), "YES");
    }
  }
}

// The list is opened before the group file is looked for, so an empty list is left behind even
// though nothing can be added. The only key after the digit is the one for the pause.
TEST_F(GroupFiles, AddWithMissingGroupFileStillCreatesTheFlagList) {
  TypeKeys("4 ");
  AddGroupFlags();
  EXPECT_TRUE(AllKeysUsed());
  EXPECT_EQ(WindowLine(3), "TORVKGRP.4 Not Found!");
  EXPECT_EQ(WindowLine(4), "");
  EXPECT_EQ(WindowLine(5), kPause);
  EXPECT_TRUE(FileExists("TORVIK.LST"));
  EXPECT_EQ(ReadFileBytes("TORVIK.LST"), "");
}

TEST_F(GroupFiles, AddAndListRepeatTheirPromptsOnRefusedKeys) {
  // Enter, Esc, 0, 6 and a letter are refused, each asked again on the next line.
  const std::string refused =
      "\r\x1b"
      "06x";
  // The literal above is in two pieces because a hex escape takes in every hex digit that follows:
  // unsplit, \x1b would swallow the 0 and the 6.
  TypeKeys(refused + "1 ");
  AddGroupFlags();
  // Five refused keys and the accepted 1 make six tries of two rows each, which fill rows 1 to 12
  // and put the answer in row 13.
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(WindowLine(2 * i + 1), "What Group Number Do You Wish to Send a File?") << i;
    EXPECT_EQ(WindowLine(2 * i + 2), "Enter [1..5]") << i;
  }
  EXPECT_EQ(WindowLine(13), "TORVKGRP.1 Not Found!");
  EXPECT_TRUE(AllKeysUsed());

  // A key without a character code is refused twice: its 0, then its scan code.
  StartInMenuWindow();
  TypeKeys(refused);
  PressScanKey(kDownArrow);
  TypeKeys("1 ");
  ListGroupFile();
  EXPECT_EQ(WindowLine(1), "");
  // Five refused keys, two reads for the arrow and the accepted 1 make eight prompts. L leaves row
  // 1 blank, so they stand in rows 2 to 9.
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(WindowLine(i + 2), "Enter the Group File You Wish to List: [1..5]?") << i;
  }
  EXPECT_EQ(WindowLine(10), "TORVKGRP.1 Not Found!");
  EXPECT_EQ(WindowLine(12), kPause);
  EXPECT_TRUE(AllKeysUsed());
}

}  // namespace
