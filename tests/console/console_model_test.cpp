#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <string_view>

#include "console_fixture.h"
#include "shared/console/console.h"
#include "tests/seams/console_seam.h"

namespace {

using ConsoleModel = ConsoleTest;

TEST_F(ConsoleModel, StartUpGivesAWholeScreenWindowInLightGreyOnBlack) {
  ConsoleStartUpForTest(50);
  EXPECT_EQ(Console.height, 50);
  EXPECT_EQ(Console.winBottom, 50);
  EXPECT_EQ(Console.attr, 0x07);
  EXPECT_EQ(AttrAt(80, 50), 0x07);
  EXPECT_EQ(RowText(50), std::string(80, ' '));
  ConsoleStartUpForTest(10);  // a screen is never smaller than 25 rows
  EXPECT_EQ(Console.height, 25);
  EXPECT_EQ(Console.winBottom, 25);
  ConsoleStartUpForTest(300);  // nor larger than its grid
  EXPECT_EQ(Console.height, kMaxScreenRows);
  EXPECT_EQ(Console.winBottom, kMaxScreenRows);
}

TEST_F(ConsoleModel, WriteTextWrapsAtTheWindowEdgeAndScrollsOnlyTheWindow) {
  WriteText("outside");  // row 1, outside the window below
  SetWindow(11, 3, 15, 4);
  SetBackground(1);
  WriteText("abcdefghij");  // fills the 5 x 2 window; the last cell wraps and scrolls
  EXPECT_EQ(RowText(3, 10, 16), " fghij ");
  EXPECT_EQ(RowText(4, 11, 15), "     ");
  EXPECT_EQ(AttrAt(11, 4), 0x17);  // the new bottom row is blanked in the current colours
  EXPECT_EQ(AttrAt(10, 4), 0x07);
  EXPECT_EQ(RowText(1, 1, 7), "outside");
  EXPECT_EQ(WhereColumn(), 1);
  EXPECT_EQ(WhereRow(), 2);
  WriteNumber(-4021);
  EXPECT_EQ(RowText(3, 11, 15), "-4021");  // it filled the bottom row, which scrolled up
  EXPECT_EQ(RowText(4, 11, 15), "     ");
}

TEST_F(ConsoleModel, NumbersAreWrittenAsPlainDecimal) {
  struct Case {
    int number;
    const char* text;
  } cases[] = {{0, "0"}, {7, "7"}, {-1, "-1"}, {1200, "1200"}, {INT_MIN, "-2147483648"}};
  for (const Case& c : cases) {
    ClearWindow();
    WriteNumber(c.number);
    const std::string expected = c.text;
    EXPECT_EQ(RowText(1, 1, static_cast<int>(expected.size()) + 1), expected + " ") << c.number;
  }
}

// A character passed where text or a number is meant, or a number where a character is, does
// not compile: a key code written as digits, or a count as one glyph, cannot slip in.
template <typename T>
concept TakenAsText = requires(T value) {
  WriteText(value);
};
template <typename T>
concept TakenAsChar = requires(T value) {
  WriteChar(value);
};
template <typename T>
concept TakenAsNumber = requires(T value) {
  WriteNumber(value);
};
static_assert(TakenAsText<std::string_view> && TakenAsText<const char*>);
static_assert(!TakenAsText<char> && !TakenAsText<uint8_t> && !TakenAsText<int>);
static_assert(TakenAsChar<char> && TakenAsChar<uint8_t> && !TakenAsChar<int>);
static_assert(TakenAsNumber<int> && TakenAsNumber<int16_t> && TakenAsNumber<uint8_t>);
static_assert(!TakenAsNumber<char>);

TEST_F(ConsoleModel, ControlCodesMoveTheCursorWithoutShowing) {
  SetWindow(5, 5, 20, 10);
  struct Case {
    const char* name;
    int column, row;  // window-relative start
    char code;
    int wantColumn, wantRow;
  } cases[] = {
      {"bell", 4, 3, 7, 4, 3},
      {"backspace", 4, 3, 8, 3, 3},
      {"backspace at edge", 1, 3, 8, 1, 3},
      {"line feed", 4, 3, 10, 4, 4},
      {"carriage return", 4, 3, 13, 1, 3},
  };
  for (const Case& c : cases) {
    ClearWindow();
    MoveCursor(3, 3);
    WriteChar('x');  // the cell left of (4, 3)
    MoveCursor(c.column, c.row);
    const unsigned bells = Console.bells;
    WriteChar(c.code);
    EXPECT_EQ(WhereColumn(), c.wantColumn) << c.name;
    EXPECT_EQ(WhereRow(), c.wantRow) << c.name;
    EXPECT_EQ(RowText(7, 5, 20), "  x             ") << c.name;  // nothing shown or erased
    EXPECT_EQ(Console.bells - bells, c.code == 7 ? 1u : 0u) << c.name;
  }
  MoveCursor(2, 6);  // a line feed on the bottom row scrolls the window
  WriteChar('y');
  WriteChar('\n');
  EXPECT_EQ(WhereRow(), 6);
  EXPECT_EQ(RowText(9, 5, 7), " y ");
  EndLine();
  EXPECT_EQ(WhereColumn(), 1);
  EXPECT_EQ(RowText(8, 5, 7), " y ");
}

TEST_F(ConsoleModel, BellCountsAndChangesNoCell) {
  MoveCursor(10, 10);
  Bell();
  Bell();
  EXPECT_EQ(Console.bells, 2u);
  EXPECT_EQ(WhereColumn(), 10);
  EXPECT_EQ(RowText(10), std::string(80, ' '));
}

TEST_F(ConsoleModel, SetWindowAndMoveCursorRefuseWhatDoesNotFit) {
  SetWindow(1, 7, 80, 23);
  MoveCursor(5, 5);
  struct Rect {
    int left, top, right, bottom;
  } refused[] = {{10, 7, 9, 23}, {0, 7, 80, 23}, {1, 0, 80, 23},
                 {1, 7, 81, 23}, {1, 9, 80, 8},  {1, 7, 80, 26}};
  for (const Rect& r : refused) {
    SetWindow(r.left, r.top, r.right, r.bottom);
    EXPECT_EQ(Console.winLeft, 1);
    EXPECT_EQ(Console.winTop, 7);
    EXPECT_EQ(Console.winRight, 80);
    EXPECT_EQ(Console.winBottom, 23);
    EXPECT_EQ(WhereColumn(), 5);
    EXPECT_EQ(WhereRow(), 5);
  }
  const int outside[][2] = {{0, 1}, {1, 0}, {81, 1}, {1, 18}, {-3, 4}};
  for (const auto& cell : outside) {
    MoveCursor(cell[0], cell[1]);
    EXPECT_EQ(WhereColumn(), 5);
    EXPECT_EQ(WhereRow(), 5);
  }
  MoveCursor(80, 17);  // the window's bottom-right cell
  EXPECT_EQ(Console.cursorColumn, 80);
  EXPECT_EQ(Console.cursorRow, 23);
  SetWindow(1, 1, 1, 1);  // a one-cell window is a window
  EXPECT_EQ(Console.winRight, 1);
}

TEST_F(ConsoleModel, ColoursTakeBlinkingFromTheForegroundNumber) {
  SetBackground(9);  // 9 mod 8 = blue
  EXPECT_EQ(Console.attr, 0x17);
  SetForeground(22);  // brown, blinking
  EXPECT_EQ(Console.attr, 0x96);
  SetForeground(11);  // light cyan, blinking off
  EXPECT_EQ(Console.attr, 0x1B);
  SetForeground(255);
  SetBackground(0);
  EXPECT_EQ(Console.attr, 0x8F);  // the background leaves blinking alone
  ClearWindow();
  EXPECT_EQ(AttrAt(40, 25), 0x8F);
  EXPECT_EQ(WhereColumn(), 1);
  EXPECT_EQ(WhereRow(), 1);
}

TEST_F(ConsoleModel, GetKeyLeavesTheScanCodeOfASpecialKeyPending) {
  PushConsoleKey(Special(0x3B));
  PushConsoleKey(KeyEvent{'a', 0});
  EXPECT_EQ(GetKey(), 0);
  EXPECT_EQ(Console.pendingScan, 0x3B);
  EXPECT_EQ(GetKey(), 0x3B);
  EXPECT_EQ(GetKey(), 'a');
}

TEST_F(ConsoleModel, CtrlBreakEndsWithCaretCAtTheNextWrite) {
  WriteText("ok");
  PushConsoleKeys("ab\x1c");
  try {
    WriteText("lost");
    FAIL() << "the write went on after Ctrl-Break";
  } catch (const ProgramEnded& end) {
    EXPECT_EQ(end.status, 255);
    EXPECT_FALSE(end.runError);
  }
  EXPECT_EQ(RowText(1, 1, 5), "ok^C ");
  EXPECT_EQ(WhereColumn(), 1);
  EXPECT_EQ(WhereRow(), 2);
  KeyEvent key{};
  EXPECT_FALSE(ConsoleIoWaitKey(key));  // the keys that waited are gone
}

TEST_F(ConsoleModel, CtrlBreakEndsAKeyReadAndAKeyThatCanNeverComeActsAsOne) {
  for (const char* keys : {"\x1c", ""}) {
    ConsoleStartUpForTest();
    PushConsoleKeys(keys);
    try {
      GetKey();
      FAIL() << "GetKey returned";
    } catch (const ProgramEnded& end) {
      EXPECT_EQ(end.status, 255);
    }
    EXPECT_EQ(RowText(1, 1, 3), "^C ");
  }
}

TEST_F(ConsoleModel, CtrlCIsAnOrdinaryKey) {
  PushConsoleKeys("\x03");
  EXPECT_EQ(GetKey(), 3);
}

}  // namespace
