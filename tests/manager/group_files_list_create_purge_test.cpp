// L, N and P in process: the group file listed, the file N writes and P erases, and the
// failures of G, L and N beyond a missing file.
#include <gtest/gtest.h>

#include <string>

#include "manager/menu_commands.h"
#include "tests/manager/group_files_fixture.h"
#include "tests/manager/menu_test_support.h"
#include "tests/seams/dos_fault_table.h"
#include "tests/support/dos_error_print.h"
#include "tests/support/flag_list_file.h"

using namespace group_files_test;
using namespace menu_test;

namespace {

TEST_F(GroupFiles, ListShowsLinesAsStoredInYellowAfter22Blanks) {
  const std::string long45 = "Abcdefghijklmnopqrstuvwxyz" + std::string(19, 'q');
  // 254 w, then X and Y, then 44 z: 300 characters. The X is the 255th and the last one shown, so
  // a cut that is off by one would lose the X or show the Y.
  const std::string long300 = std::string(254, 'w') + "XY" + std::string(44, 'z');
  WriteFileBytes("TORVKGRP.3", "Alice\r\n\r\n" + long45 + "\r\n" + long300 + "\r\nbob");
  TypeKeys("3 ");
  ListGroupFile();
  const std::string blanks(22, ' ');
  EXPECT_EQ(WindowLine(1), "Names in Group 3:");
  // The untrimmed row is used here to check the blank after the colon, which WindowLine would
  // drop.
  EXPECT_EQ(WindowRow(1).substr(0, 18), "Names in Group 3: ");
  EXPECT_EQ(WindowLine(2), blanks + "Alice");
  EXPECT_EQ(WindowLine(3), "");
  EXPECT_EQ(WindowLine(4), blanks + long45);
  // 255 characters shown (the rest of the line skipped): 22 + 255 cells over four rows.
  const std::string shown = blanks + long300.substr(0, 255);
  // 22 + 255 = 277 cells: three full rows of 80 and 37 cells in row 8. The next name therefore
  // starts in row 9.
  EXPECT_EQ(WindowRow(5) + WindowRow(6) + WindowRow(7) + WindowLine(8), shown);
  EXPECT_EQ(WindowLine(9), blanks + "bob");
  EXPECT_EQ(WindowLine(11), kPause);
  EXPECT_EQ(WindowAttr(1, 1), 0x0B);
  // Column 23 is the first one after the 22 blanks.
  EXPECT_EQ(WindowAttr(23, 2), 0x0E);
  EXPECT_EQ(WindowAttr(1, 9), 0x0E);
  EXPECT_EQ(WindowAttr(1, 11), 0x0B);
}

TEST_F(GroupFiles, CreateWritesNamesAsTypedWithCrLf) {
  // 10 + 31 = 41 characters, one more than a stored name can have.
  const std::string typed41 = "Abcdefghij" + std::string(31, 'k');
  // The second Enter in a row is the empty entry that ends the input; it is not written to the
  // file.
  TypeKeys("2john Doe\r" + typed41 + "\r\r ");
  CreateGroupFile();
  EXPECT_TRUE(AllKeysUsed());
  EXPECT_EQ(ReadFileBytes("TORVKGRP.2"), "john Doe\r\n" + typed41.substr(0, 40) + "\r\n");
  EXPECT_EQ(WindowLine(1), "");
  EXPECT_EQ(WindowLine(2), "Enter the Group File You Wish to Create: [1..5]?");
  EXPECT_EQ(WindowLine(3), "Enter Each Name You Want to Add to TORVKGRP.2");
  EXPECT_EQ(WindowLine(4), "Followed by a Carriage Return <CR>. Press <CR> on a");
  EXPECT_EQ(WindowLine(5), "Blank Line When Finished. . .");
  EXPECT_EQ(WindowLine(6), "");
  EXPECT_EQ(WindowLine(7), "1: john Doe");
  EXPECT_EQ(WindowLine(8), "2: " + typed41);  // shown in full while typed
  EXPECT_EQ(WindowLine(9), "3:");
  EXPECT_EQ(WindowLine(11), kPause);
}

// The file is created before the first name is asked for, so ending at once leaves it empty. An
// empty file still counts as existing, and the second call refuses it.
TEST_F(GroupFiles, CreateWithEmptyFirstEntryLeavesAnEmptyFileThatItThenRefuses) {
  TypeKeys("5\r ");
  CreateGroupFile();
  ASSERT_TRUE(FileExists("TORVKGRP.5"));
  EXPECT_EQ(ReadFileBytes("TORVKGRP.5"), "");
  EXPECT_EQ(WindowLine(7), "1:");

  StartInMenuWindow();
  TypeKeys("5 ");
  CreateGroupFile();
  EXPECT_TRUE(AllKeysUsed());
  EXPECT_EQ(WindowLine(3), "TORVKGRP.5 Already Exists!");
  EXPECT_EQ(WindowLine(4), "If you wish to replace this file, Please Execute");
  EXPECT_EQ(WindowLine(5), "<P>urge Group File List Before Attempting to Create.");
  EXPECT_EQ(WindowLine(7), kPause);
  for (int row = 3; row <= 5; ++row) EXPECT_EQ(WindowAttr(1, row), 0x0C) << row;
  EXPECT_EQ(WindowAttr(1, 7), 0x0B);
  EXPECT_EQ(ReadFileBytes("TORVKGRP.5"), "");
}

TEST_F(GroupFiles, CreateLeavesAnExistingFileUnchanged) {
  // The last line has no line end, so a rewrite that completed it would show in the comparison.
  WriteFileBytes("TORVKGRP.1", "ann\r\nbob");
  TypeKeys("1 ");
  CreateGroupFile();
  EXPECT_EQ(WindowLine(3), "TORVKGRP.1 Already Exists!");
  EXPECT_EQ(ReadFileBytes("TORVKGRP.1"), "ann\r\nbob");
}

TEST_F(GroupFiles, CreateAndPurgeEndOnEnterOrEscWithOnlyThePause) {
  WriteFileBytes("TORVKGRP.1", "ann\r\n");
  struct {
    const char* label;
    void (*command)();
    const char* prompt;
  } const commands[] = {
      {"N", CreateGroupFile, "Enter the Group File You Wish to Create: [1..5]?"},
      {"P", PurgeGroupFile, "Enter the Group File You Wish to Purge: [1..5]?"},
  };
  for (const auto& c : commands) {
    for (const char* key : {"\r", "\x1b"}) {
      StartInMenuWindow();
      // Refused keys first: 0, 6 and a letter ask again.
      TypeKeys(std::string("06x") + key + " ");
      c.command();
      EXPECT_TRUE(AllKeysUsed()) << c.label;
      EXPECT_EQ(WindowLine(1), "") << c.label;
      for (int row = 2; row <= 5; ++row) EXPECT_EQ(WindowLine(row), c.prompt) << c.label;
      EXPECT_EQ(WindowLine(6), "") << c.label;
      EXPECT_EQ(WindowLine(7), kPause) << c.label;
      EXPECT_EQ(ReadFileBytes("TORVKGRP.1"), "ann\r\n") << c.label;
    }
  }
  // Ending the prompt must not create a file under any of the other digits.
  for (char d = '2'; d <= '5'; ++d) EXPECT_FALSE(FileExists(std::string("TORVKGRP.") + d));
}

TEST_F(GroupFiles, PurgeErasesTheFileNamedByTheDigit) {
  // All five exist at the start, so erasing the wrong one is noticed.
  for (char d = '1'; d <= '5'; ++d) WriteFileBytes(std::string("TORVKGRP.") + d, "x\r\n");
  for (char d = '1'; d <= '5'; ++d) {
    const std::string name = std::string("TORVKGRP.") + d;
    StartInMenuWindow();
    TypeKeys(std::string(1, d) + " ");
    PurgeGroupFile();
    EXPECT_EQ(WindowLine(3), name + " Purged. . .");
    EXPECT_EQ(WindowLine(5), kPause);
    EXPECT_FALSE(FileExists(name));
    // Only the higher digits are checked, as the lower ones were purged in earlier rounds.
    for (char other = static_cast<char>(d + 1); other <= '5'; ++other) {
      EXPECT_TRUE(FileExists(std::string("TORVKGRP.") + other)) << name;
    }
  }
  StartInMenuWindow();
  // Group 3 was erased by the loop, so this purge finds nothing to do and says so.
  TypeKeys("3 ");
  PurgeGroupFile();
  EXPECT_EQ(WindowLine(3), "TORVKGRP.3 Was Not Found. . .");
  EXPECT_EQ(WindowLine(5), kPause);
}

// Each case types just enough keys to reach the failing operation. The command must then end the
// program with the run-time error status for that fault instead of returning to the menu.
TEST_F(GroupFiles, FailuresBeyondAMissingFileEndWithARunTimeError) {
  struct {
    const char* label;
    DosFault fault;
    void (*command)();
    std::string keys;
    int status;
  } const cases[] = {
      {"N cannot create",
       {DosOp::Create, "TORVKGRP.2", 0, DosError::AccessDenied},
       CreateGroupFile,
       "2",
       5},
      {"N cannot write a line",
       {DosOp::Write, "TORVKGRP.2", 0, DosError::ShortWrite},
       CreateGroupFile,
       "2ann\r\r",
       101},
      {"G cannot read a line",
       {DosOp::Read, "TORVKGRP.1", 0, DosError::ReadFault},
       AddGroupFlags,
       "1report.txt\ry",
       161},
      {"L cannot read a line",
       {DosOp::Read, "TORVKGRP.1", 0, DosError::ReadFault},
       ListGroupFile,
       "1",
       161},
  };
  WriteFileBytes("REPORT.TXT", "x");
  for (const auto& c : cases) {
    WriteFileBytes("TORVKGRP.1", "ann\r\n");
    // Faults of the previous case are removed first, so that only the one injected next can end
    // the command.
    ClearDosFaults();
    InjectDosFault(c.fault);
    StartInMenuWindow();
    TypeKeys(c.keys);
    try {
      c.command();
      // Reached only when the command returned normally, which means the fault was passed over.
      ADD_FAILURE() << c.label << ": returned";
    } catch (const ProgramEnded& end) {
      // Running out of keys also throws ProgramEnded, but with status 255 and no run error, so
      // this check tells the two endings apart.
      EXPECT_TRUE(end.runError) << c.label;
      EXPECT_EQ(end.status, c.status) << c.label;
    }
  }
}

}  // namespace
