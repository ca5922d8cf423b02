// The console in a real terminal: programs run in tmux, the screen is read back with colours.
#include <gtest/gtest.h>

#include "tests/support/tmux_session.h"

TEST(TmuxHarness, ReadsTextColoursCursorAndStatus) {
  TmuxSession tmux(
      "printf 'ab\\033[31;44mR\\033[0m\\033[96;5mC\\033[0m\\n\\342\\225\\223x\\033[3;7H'; "
      "sleep 0.2; exit 3");
  ASSERT_TRUE(tmux.ok()) << tmux.error();
  ASSERT_TRUE(tmux.WaitForText("x"));
  auto cells = tmux.ScreenCells();
  ASSERT_EQ(cells.size(), 25u);
  ASSERT_EQ(cells[0].size(), 80u);
  EXPECT_EQ(cells[0][0].ch, "a");
  EXPECT_EQ(cells[0][0].fg, -1);
  EXPECT_EQ(cells[0][2].ch, "R");
  EXPECT_EQ(cells[0][2].fg, 1);
  EXPECT_EQ(cells[0][2].bg, 4);
  EXPECT_EQ(DosColourOfAnsi(cells[0][2].bg), 1);
  EXPECT_EQ(cells[0][3].fg, 14);
  EXPECT_TRUE(cells[0][3].blink);
  EXPECT_EQ(DosColourOfAnsi(cells[0][3].fg), 11);
  EXPECT_EQ(cells[1][0].ch, "\u2553");
  EXPECT_EQ(cells[1][1].ch, "x");
  EXPECT_EQ(cells[1][1].fg, -1);
  EXPECT_EQ(tmux.WaitForExit(), 3);
  EXPECT_EQ(tmux.Cursor(), std::make_pair(7, 3));
  EXPECT_EQ(tmux.ScreenRows()[0], "abRC");
}
