#include "shared/screens/banner.h"

#include <gtest/gtest.h>

#include <string>

#include "shared/console/console.h"
#include "tests/console/console_fixture.h"

namespace {

using Banner = ConsoleTest;

std::string Border(char left, char right) {
  return std::string(" ") + left + std::string(59, '\xC4') + right + " ";
}

TEST_F(Banner, DrawsFiveRowsOf63CellsAndLeavesTheCursorOnRow8) {
  SetForeground(14);
  SetBackground(4);
  ClearWindow();  // cells outside the banner keep this clear's colours
  DrawBanner();

  EXPECT_EQ(RowText(1, 9, 71), Border('\xD6', '\xB7'));
  EXPECT_EQ(RowText(2, 9, 71),
            " \xBA         TORVIK v1.0\xE1 Spitfire Pre-VELDRA Utility          \xBA ");
  EXPECT_EQ(RowText(5, 9, 71), Border('\xD3', '\xBD'));
  for (int row : {3, 4}) {
    const std::string notice = RowText(row, 9, 71);
    EXPECT_EQ(notice.substr(0, 2), " \xBA") << row;
    EXPECT_EQ(notice.substr(61), "\xBA ") << row;
    EXPECT_NE(notice.substr(2, 59), std::string(59, ' ')) << row;
    for (char ch : notice.substr(2, 59)) {
      EXPECT_TRUE(ch >= 32 && ch < 127) << row << ": the notice is plain text";
    }
  }

  for (int row = 1; row <= 5; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const bool inBanner = column >= 9 && column <= 71;
      EXPECT_EQ(AttrAt(column, row), inBanner ? 0x1B : 0x4E) << column << "," << row;
      if (!inBanner) {
        EXPECT_EQ(Console.cells[row - 1][column - 1].ch, ' ');
      }
    }
  }
  EXPECT_EQ(RowText(6), std::string(80, ' '));
  EXPECT_EQ(RowText(7), std::string(80, ' '));
  EXPECT_EQ(WhereColumn(), 1);
  EXPECT_EQ(WhereRow(), 8);
  EXPECT_EQ(Console.attr, 0x0B);
}

}  // namespace
