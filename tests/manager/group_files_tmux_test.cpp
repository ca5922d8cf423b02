// G, L, N and P in the real flagmgr at 80x25: the prompts as typed at, the screen with its
// colours, and the group files and flags on disk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/manager/menu_tmux_support.h"
#include "tests/support/flag_list_file.h"
#include "tests/support/temp_dir.h"

using namespace menu_tmux;

namespace {

// Presses the key that the pause prompt waits for and waits for the menu again.
::testing::AssertionResult BackToMenu(TmuxSession& tmux) {
  tmux.SendText(" ");
  return WaitForMenu(tmux);
}

TEST(GroupFilesTmux, AddFlagsEveryLineOnceTheFileToSendIsFound) {
  TempDir dir;
  WriteFileBytes("TORVKGRP.2", "ALICE\r\n\r\nbob\r\n");
  WriteFileBytes("Report.Txt", "x");
  TmuxSession tmux(ManagerCommand(), In(dir.path()));
  ASSERT_TRUE(tmux.ok()) << tmux.error();
  ASSERT_TRUE(WaitForMenu(tmux));

  // A file to send that is missing: the light-red warning and the bell; n appends nothing.
  tmux.SendText("g");
  ASSERT_TRUE(WaitForWindowLine(tmux, 2, "Enter [1..5]"));
  EXPECT_EQ(WindowLine(tmux, 1), "What Group Number Do You Wish to Send a File?");
  tmux.SendText("2");
  ASSERT_TRUE(WaitForWindowLine(tmux, 4, "or <ENTER> to Return to Menu:"));
  EXPECT_EQ(WindowLine(tmux, 3), "Enter FULL path of File To Send,");
  tmux.SendText("gone.txt");
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(WaitForWindowLine(tmux, 6, "Do you wish to proceed anyway? (y/N)"));
  EXPECT_EQ(WindowLine(tmux, 5), "GONE.TXT can't be found.");
  EXPECT_EQ(WindowColours(tmux, 1, 5).fg, 12);
  EXPECT_EQ(WindowColours(tmux, 1, 6).fg, 12);
  EXPECT_TRUE(BellRung(tmux));
  tmux.SendText("n");
  ASSERT_TRUE(WaitForWindowLine(tmux, 8, kPause));
  EXPECT_EQ(WindowLine(tmux, 7), "");
  EXPECT_EQ(WindowColours(tmux, 1, 8).fg, 11);
  EXPECT_TRUE(FileExists("TORVIK.LST"));
  EXPECT_EQ(ReadFileBytes("TORVIK.LST"), "");
  ASSERT_TRUE(BackToMenu(tmux));

  // Found whatever its case on disk: one question, then one record for each of the three lines.
  tmux.SendText("g2report.txt");
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(WaitForWindowLine(tmux, 5, "Delete File After Sending? [y/N]"));
  tmux.SendText("y");
  ASSERT_TRUE(WaitForWindowLine(tmux, 7, kPause));
  EXPECT_EQ(WindowLine(tmux, 6), "");
  ASSERT_TRUE(BackToMenu(tmux));

  const std::string list = ReadFileBytes("TORVIK.LST");
  ASSERT_EQ(list.size(), 3 * kFlagRecordSize);
  const char* const names[] = {"ALICE", "", "BOB"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(RecordAt(list, i).UserName.View(), names[i]);
    EXPECT_EQ(RecordAt(list, i).FileToSend.View(), "REPORT.TXT");
    EXPECT_EQ(RecordAt(list, i).DeleteFlag.View(), "YES");
  }
  tmux.SendText("q");
  EXPECT_EQ(tmux.WaitForExit(), 0);
}

TEST(GroupFilesTmux, ListShowsLongLinesWholeInYellow) {
  TempDir dir;
  const std::string long45 = "Mary Ann Smith-Jones of North Little Rock, AR";
  ASSERT_EQ(long45.size(), 45u);
  WriteFileBytes("TORVKGRP.4", "alice\r\n" + long45 + "\r\n");
  TmuxSession tmux(ManagerCommand(), In(dir.path()));
  ASSERT_TRUE(tmux.ok()) << tmux.error();
  ASSERT_TRUE(WaitForMenu(tmux));

  tmux.SendText("l");
  ASSERT_TRUE(WaitForWindowLine(tmux, 2, "Enter the Group File You Wish to List: [1..5]?"));
  tmux.SendText("4");
  ASSERT_TRUE(WaitForWindowLine(tmux, 5, kPause));
  const std::string blanks(22, ' ');
  EXPECT_EQ(WindowLine(tmux, 1), "Names in Group 4:");
  EXPECT_EQ(WindowLine(tmux, 2), blanks + "alice");
  EXPECT_EQ(WindowLine(tmux, 3), blanks + long45);
  EXPECT_EQ(WindowColours(tmux, 1, 1).fg, 11);
  EXPECT_EQ(WindowColours(tmux, 23, 2).fg, 14);
  EXPECT_EQ(WindowColours(tmux, 67, 3).fg, 14);
  EXPECT_EQ(WindowColours(tmux, 1, 5).fg, 11);
  ASSERT_TRUE(BackToMenu(tmux));
  tmux.SendText("q");
  EXPECT_EQ(tmux.WaitForExit(), 0);
}

TEST(GroupFilesTmux, CreateWritesTypedNamesWithCrLf) {
  TempDir dir;
  TmuxSession tmux(ManagerCommand(), In(dir.path()));
  ASSERT_TRUE(tmux.ok()) << tmux.error();
  ASSERT_TRUE(WaitForMenu(tmux));

  tmux.SendText("n");
  ASSERT_TRUE(WaitForWindowLine(tmux, 2, "Enter the Group File You Wish to Create: [1..5]?"));
  tmux.SendText("3");
  ASSERT_TRUE(WaitForWindowLine(tmux, 7, "1:"));
  EXPECT_EQ(WindowLine(tmux, 3), "Enter Each Name You Want to Add to TORVKGRP.3");
  EXPECT_EQ(WindowLine(tmux, 4), "Followed by a Carriage Return <CR>. Press <CR> on a");
  EXPECT_EQ(WindowLine(tmux, 5), "Blank Line When Finished. . .");
  tmux.SendText("john Doe");
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(WaitForWindowLine(tmux, 8, "2:"));
  tmux.SendText("Ann Lee");
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(WaitForWindowLine(tmux, 9, "3:"));
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(WaitForWindowLine(tmux, 11, kPause));
  EXPECT_EQ(WindowLine(tmux, 7), "1: john Doe");
  EXPECT_EQ(WindowLine(tmux, 8), "2: Ann Lee");
  EXPECT_EQ(ReadFileBytes("TORVKGRP.3"), "john Doe\r\nAnn Lee\r\n");
  ASSERT_TRUE(BackToMenu(tmux));
  tmux.SendText("q");
  EXPECT_EQ(tmux.WaitForExit(), 0);
}

TEST(GroupFilesTmux, EnterAndEscEndCreateAndPurgeWithOnlyThePause) {
  TempDir dir;
  WriteFileBytes("TORVKGRP.1", "ann\r\n");
  TmuxSession tmux(ManagerCommand(), In(dir.path()));
  ASSERT_TRUE(tmux.ok()) << tmux.error();
  ASSERT_TRUE(WaitForMenu(tmux));

  struct {
    const char* menuKey;
    const char* prompt;
  } const commands[] = {
      {"n", "Enter the Group File You Wish to Create: [1..5]?"},
      {"p", "Enter the Group File You Wish to Purge: [1..5]?"},
  };
  for (const auto& c : commands) {
    for (const char* key : {"Enter", "Escape"}) {
      tmux.SendText(c.menuKey);
      ASSERT_TRUE(WaitForWindowLine(tmux, 2, c.prompt));
      tmux.SendKeys({key});
      ASSERT_TRUE(WaitForWindowLine(tmux, 4, kPause)) << c.menuKey << " " << key;
      EXPECT_EQ(WindowLine(tmux, 1), "");
      EXPECT_EQ(WindowLine(tmux, 3), "");
      ASSERT_TRUE(BackToMenu(tmux));
    }
  }
  EXPECT_EQ(ReadFileBytes("TORVKGRP.1"), "ann\r\n");
  EXPECT_FALSE(FileExists("TORVKGRP.2"));
  tmux.SendText("q");
  EXPECT_EQ(tmux.WaitForExit(), 0);
}

TEST(GroupFilesTmux, AddAndListRefuseOtherKeysOnTheNextLine) {
  TempDir dir;
  TmuxSession tmux(ManagerCommand(), In(dir.path()));
  ASSERT_TRUE(tmux.ok()) << tmux.error();
  ASSERT_TRUE(WaitForMenu(tmux));

  struct {
    const char* menuKey;
    int firstRow, rowsPerTry;  // where the first prompt stands, and how many rows a try takes
    const char* promptLine;    // the row that a try ends on
  } const commands[] = {
      {"g", 1, 2, "Enter [1..5]"},
      {"l", 2, 1, "Enter the Group File You Wish to List: [1..5]?"},
  };
  // Each key is sent once the prompt before it stands, so that Esc is never read as the start
  // of a key sequence together with the key after it.
  const std::vector<std::vector<std::string>> refused = {
      {"Enter"}, {"Escape"}, {"0"}, {"6"}, {"x"}};
  for (const auto& c : commands) {
    tmux.SendText(c.menuKey);
    int lastRow = c.firstRow + c.rowsPerTry - 1;
    ASSERT_TRUE(WaitForWindowLine(tmux, lastRow, c.promptLine)) << c.menuKey;
    for (const auto& key : refused) {
      tmux.SendKeys(key);
      lastRow += c.rowsPerTry;
      ASSERT_TRUE(WaitForWindowLine(tmux, lastRow, c.promptLine)) << c.menuKey << " " << key[0];
    }
    // The window was never cleared: every try still stands.
    for (int row = c.firstRow + c.rowsPerTry - 1; row <= lastRow; row += c.rowsPerTry) {
      EXPECT_EQ(WindowLine(tmux, row), c.promptLine) << c.menuKey << " row " << row;
    }
    tmux.SendText("5");
    ASSERT_TRUE(WaitForWindowLine(tmux, lastRow + 3, kPause)) << c.menuKey;
    EXPECT_EQ(WindowLine(tmux, lastRow + 1), "TORVKGRP.5 Not Found!");
    ASSERT_TRUE(BackToMenu(tmux));
  }
  EXPECT_TRUE(FileExists("TORVIK.LST"));  // G opened the list before asking
  EXPECT_EQ(ReadFileBytes("TORVIK.LST"), "");
  tmux.SendText("q");
  EXPECT_EQ(tmux.WaitForExit(), 0);
}

}  // namespace
