// V and D in the real flagmgr at 80x25: the pages of the flag view, and the erase of the list.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/manager/menu_tmux_support.h"
#include "tests/support/flag_list_file.h"
#include "tests/support/temp_dir.h"

using namespace menu_tmux;

namespace {

const std::string kName30 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";

// Character 205 written 78 times, as the terminal shows it.
const std::string kRule = [] {
  std::string rule;
  for (int i = 0; i < 78; ++i) rule += "\u2550";
  return rule;
}();

// `count` records; the first has a 30-character name and YES, the others USERn and NO.
std::string Flags(int count) {
  std::string list;
  for (int i = 1; i <= count; ++i) {
    list += RecordBytes(i == 1 ? kName30 : "USER" + std::to_string(i),
                        "FILE" + std::to_string(i) + ".ZIP", i == 1 ? "YES" : "NO");
  }
  return list;
}

std::string RowText(int i) {
  const std::string name = i == 1 ? kName30 : "USER" + std::to_string(i);
  const std::string flag = i == 1 ? "YES" : "NO";
  return std::to_string(i) + ") " + name + std::string(31 - name.size(), ' ') + flag +
         std::string(10 - flag.size(), ' ') + "FILE" + std::to_string(i) + ".ZIP";
}

// Checks rows first..last at window rows from `top`, then the blank line and the pause.
void ExpectRowsThenPause(TmuxSession& tmux, int top, int first, int last) {
  for (int i = first; i <= last; ++i) EXPECT_EQ(WindowLine(tmux, top + i - first), RowText(i));
  EXPECT_EQ(WindowLine(tmux, top + last - first + 1), "");
  EXPECT_EQ(WindowLine(tmux, top + last - first + 2), kPause);
}

TEST(AllFlagsTmux, ViewPagesTenRowsAtATime) {
  TempDir dir;
  TmuxSession tmux(ManagerCommand(), In(dir.path()));
  ASSERT_TRUE(tmux.ok()) << tmux.error();
  ASSERT_TRUE(WaitForMenu(tmux));

  // No list: the count alone, then the pause in light cyan; the list exists afterwards.
  tmux.SendText("v");
  ASSERT_TRUE(WaitForWindowLine(tmux, 3, kPause));
  EXPECT_EQ(WindowLine(tmux, 1), "Entries: 0");
  EXPECT_EQ(WindowLine(tmux, 2), "");
  EXPECT_EQ(WindowColours(tmux, 1, 1).fg, 15);
  EXPECT_EQ(WindowColours(tmux, 1, 3).fg, 11);
  EXPECT_TRUE(FileExists("TORVIK.LST"));
  tmux.SendText(" ");
  ASSERT_TRUE(WaitForMenu(tmux));

  // The list is closed between commands, so each view sees the list written just before it.
  for (int count : {9, 10, 25}) {
    WriteFileBytes("TORVIK.LST", Flags(count));
    tmux.SendText("v");
    ASSERT_TRUE(WaitForWindowLine(tmux, 1, "Entries: " + std::to_string(count)));
    ASSERT_TRUE(WaitForWindowLine(tmux, 14, kPause)) << count;
    EXPECT_EQ(WindowLine(tmux, 2),
              "              NAME            DELETE-FLAG           FILE TO SEND");
    EXPECT_EQ(WindowColours(tmux, 15, 2).fg, 14);
    EXPECT_EQ(WindowLine(tmux, 3), kRule);
    EXPECT_EQ(WindowColours(tmux, 78, 3).fg, 14);
    EXPECT_EQ(WindowColours(tmux, 1, 4).fg, 15);
    ExpectRowsThenPause(tmux, 4, 1, 9);
    if (count == 9) {
      EXPECT_EQ(WindowColours(tmux, 1, 14).fg, 11);  // the final pause
      tmux.SendText(" ");
      ASSERT_TRUE(WaitForMenu(tmux));
      continue;
    }
    EXPECT_EQ(WindowColours(tmux, 1, 14).fg, 15);  // a pause between screens
    for (int first = 10; first <= count; first += 10) {
      const int last = std::min(first + 9, count);
      tmux.SendText(" ");
      ASSERT_TRUE(WaitForWindowLine(tmux, last - first + 3, kPause)) << first;
      ExpectRowsThenPause(tmux, 1, first, last);
    }
    tmux.SendText(" ");
    ASSERT_TRUE(WaitForMenu(tmux));
  }
  tmux.SendText("q");
  EXPECT_EQ(tmux.WaitForExit(), 0);
}

TEST(AllFlagsTmux, DeleteWarnsBlinkingAndErasesOnlyOnYes) {
  TempDir dir;
  const std::string list = Flags(3);
  WriteFileBytes("TORVIK.LST", list);
  WriteFileBytes("TORVIK.BAK", "bak");
  WriteFileBytes("TORVIK.NEW", "new");
  TmuxSession tmux(ManagerCommand(), In(dir.path()));
  ASSERT_TRUE(tmux.ok()) << tmux.error();
  ASSERT_TRUE(WaitForMenu(tmux));

  struct {
    const char* key;  // tmux key name
    const char* message;
    bool listAfter;
  } const runs[] = {
      {"n", "", true},
      {"Escape", "", true},
      {"y", "Flag File Deleted!", false},
      {"Y", "TORVIK.LST Not Found! Nothing to Delete,", false},
  };
  for (const auto& run : runs) {
    tmux.SendText("d");
    ASSERT_TRUE(WaitForWindowLine(tmux, 3, "[y/n]?"));
    EXPECT_EQ(WindowLine(tmux, 1), "Preparing to Delete ALL Files Flagged to ALL users.");
    const DosColours warning = WindowColours(tmux, 1, 1);
    EXPECT_EQ(warning.fg, 6);
    EXPECT_TRUE(warning.blink);
    EXPECT_EQ(WindowLine(tmux, 2), "Press Y to continue, or any other key to quit . . .");
    EXPECT_EQ(WindowColours(tmux, 1, 2).fg, 11);
    EXPECT_FALSE(WindowColours(tmux, 1, 2).blink);
    tmux.SendKeys({run.key});
    const int pauseRow = *run.message ? 6 : 5;
    ASSERT_TRUE(WaitForWindowLine(tmux, pauseRow, kPause)) << run.key;
    EXPECT_EQ(WindowLine(tmux, 4), run.message) << run.key;
    EXPECT_EQ(FileExists("TORVIK.LST"), run.listAfter) << run.key;
    if (run.listAfter) {
      EXPECT_EQ(ReadFileBytes("TORVIK.LST"), list);
    }
    tmux.SendText(" ");
    ASSERT_TRUE(WaitForMenu(tmux));
  }
  tmux.SendText("q");
  EXPECT_EQ(tmux.WaitForExit(), 0);
  EXPECT_EQ(ReadFileBytes("TORVIK.BAK"), "bak");
  EXPECT_FALSE(FileExists("TORVIK.NEW"));  // a leftover of a compaction goes with the list
}

}  // namespace
