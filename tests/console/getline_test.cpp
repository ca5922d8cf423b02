/*
 * Queues keys, lets GetLine read them up to Enter, then checks the returned string and often the
 * screen cells, cursor or remaining keys. The keys must be queued before the call, because nothing
 * supplies more once GetLine is reading. Push queues ready key events, while PushConsoleKeys takes
 * terminal bytes that must first be decoded.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console_fixture.h"
#include "shared/console/console.h"
#include "tests/seams/console_seam.h"

namespace {

using GetLineTest = ConsoleTest;

// Takes `a` by value, so joining typed text and special keys leaves the caller's lists unchanged.
std::vector<KeyEvent> operator+(std::vector<KeyEvent> a, const std::vector<KeyEvent>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const KeyEvent kUp = Special(0x48);
const KeyEvent kLeft = Special(0x4B);
const KeyEvent kF1 = Special(0x3B);

struct LineCase {
  const char* name;
  std::vector<std::string> earlierLines;  // typed (with Enter) before the line under test
  std::vector<KeyEvent> keys;
  int capacity;
  std::string line;
};

TEST_F(GetLineTest, EditingKeys) {
  // Recall goes by position in the previous text: after "hello", typing J and then Ctrl-D twice
  // adds the characters at positions 1 and 2, giving "Jel".
  const LineCase cases[] = {
      {"plain", {}, Keys("Hello there\r"), 40, "Hello there"},
      {"enter alone", {}, Keys("\r"), 40, ""},
      {"cut to capacity", {}, Keys("ABCDEFGH\r"), 3, "ABC"},
      {"backspace", {}, Keys("abc\bd\r"), 40, "abd"},
      {"ctrl-s", {}, Keys("abc\x13\x13z\r"), 40, "az"},
      {"backspace on empty line", {}, Keys("\b\bab\r"), 40, "ab"},
      {"esc clears, line goes on",
       {},
       Keys("abc\x1b"
            "de\r"),
       40,
       "de"},
      {"ctrl-a", {}, Keys("abc\x01xy\r"), 40, "xy"},
      {"special keys ignored",
       {},
       Keys("a") + std::vector{kLeft, kUp, kF1} + Keys("b\r"),
       40,
       "ab"},
      {"control codes ignored", {}, Keys("a\x1a\x03\x02\t\nb\r"), 40, "ab"},
      {"high codes are characters", {}, Keys("\x81\xE1\xFF\r"), 40, "\x81\xE1\xFF"},
      {"ctrl-f recalls the previous line", {"hello"}, Keys("\x06\r"), 40, "hello"},
      {"ctrl-d recalls one character", {"hello"}, Keys("J\x04\x04\r"), 40, "Jel"},
      {"ctrl-d then ctrl-f", {"hello"}, Keys("J\x04\x06\r"), 40, "Jello"},
      {"recall stops at the previous line end", {"hello", "hi"}, Keys("\x06\r"), 40, "hi"},
      {"recall after enter alone finds nothing", {"hello", ""}, Keys("\x06\x04\r"), 40, ""},
      {"recall of removed characters", {}, Keys("abc\b\b\x04\r"), 40, "ab"},
      {"recall after esc", {}, Keys("abc\x1b\x06!\r"), 40, "abc!"},
      {"nothing to recall at start", {}, Keys("\x06\x04x\r"), 40, "x"},
      {"recall is cut to capacity", {"abcdef"}, Keys("\x06\r"), 4, "abcd"},
  };
  for (const LineCase& c : cases) {
    // A fresh start for each case, or "nothing to recall at start" would find the line of the case
    // before it.
    ConsoleStartUpForTest();
    for (const std::string& earlier : c.earlierLines) {
      Push(Keys(earlier + "\r"));
      // The result is dropped; the call is made for the text it leaves to recall. An empty earlier
      // line is a lone Enter, which leaves nothing.
      GetLine(255);
    }
    Push(c.keys);
    EXPECT_EQ(std::string(GetLine(c.capacity).View()), c.line) << c.name;
    KeyEvent left{};
    EXPECT_FALSE(ConsoleIoWaitKey(left)) << c.name << ": keys left after Enter";
  }
}

// Capacity 3 cuts the returned string but not the echo: eight letters fill columns 5 to 12, and
// lineBuffer keeps all eight plus CR and LF, ten bytes.
TEST_F(GetLineTest, ShowsTheWholeLineAndEndsWithALineEnd) {
  MoveCursor(5, 3);
  SetForeground(14);
  Push(Keys("ABCDEFGH\r"));
  EXPECT_EQ(std::string(GetLine(3).View()), "ABC");
  EXPECT_EQ(RowText(3, 5, 13), "ABCDEFGH ");
  EXPECT_EQ(AttrAt(12, 3), 0x0E);
  EXPECT_EQ(WhereColumn(), 1);
  EXPECT_EQ(WhereRow(), 4);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(Console.lineBuffer), 10),
            std::string("ABCDEFGH\r\n", 10));
}

// The window is ten columns wide, so A and B wrap to its second row. Backspace and Esc empty the
// line but blank just those two cells, and x lands at column 11 of row 3.
TEST_F(GetLineTest, RemovingBlanksTheCellsButNotPastTheWindowEdge) {
  SetWindow(11, 2, 20, 6);
  SetBackground(1);
  Push(
      Keys("0123456789AB\b\b\b\x1b"
           "x\r"));
  EXPECT_EQ(std::string(GetLine(40).View()), "x");
  // Removing stops at the window's left edge: the wrapped-over first row still shows, and the
  // new text starts where the cursor stopped.
  EXPECT_EQ(RowText(2, 11, 20), "0123456789");
  EXPECT_EQ(RowText(3, 11, 20), "x         ");
  // Column 12 held the B; 0x17 shows that blanking uses the current colours, background 1 with
  // foreground 7.
  EXPECT_EQ(AttrAt(12, 3), 0x17);
}

TEST_F(GetLineTest, HoldsAtMost126Characters) {
  // Of 130 x's 126 are kept; the backspace makes room for y, and z is refused. On screen that is
  // 80 cells in row 1 and 46 in row 2.
  Push(Keys(std::string(130, 'x') + "\b" + "yz\r"));
  const CountedString<255> line = GetLine(255);
  EXPECT_EQ(std::string(line.View()), std::string(125, 'x') + "y");
  EXPECT_EQ(RowText(1), std::string(80, 'x'));
  EXPECT_EQ(RowText(2, 1, 47), std::string(45, 'x') + "y ");
  EXPECT_EQ(WhereRow(), 3);

  Push(Keys("\x06!\r"));  // the whole line comes back, and the limit still holds
  EXPECT_EQ(std::string(GetLine(255).View()), std::string(125, 'x') + "y");
}

TEST_F(GetLineTest, DropsAScanCodeLeftPendingBeforeIt) {
  PushConsoleKey(kF1);
  Push(Keys("a\rz"));
  // Returning 0 leaves F1's scan code 0x3B for the next read. If GetLine took it as a character,
  // the line would be ";a".
  EXPECT_EQ(GetKey(), 0);
  EXPECT_EQ(std::string(GetLine(10).View()), "a");
  EXPECT_EQ(GetKey(), 'z');
}

TEST_F(GetLineTest, CtrlBreakWhileTyping) {
  PushConsoleKeys("ab\x1c");
  try {
    GetLine(10);
    FAIL() << "GetLine returned";
  } catch (const ProgramEnded& end) {
    EXPECT_EQ(end.status, 255);
  }
  EXPECT_EQ(RowText(1, 1, 3), "^C ");
}

// If the Esc were held over to the next push, it would join the d as Alt+D, and the line would
// come out as "abce".
TEST_F(GetLineTest, TerminalBytesEndEachPushDecided) {
  PushConsoleKeys("abc\x1b");        // a lone Esc at the end of a push is Esc, not a sequence start
  PushConsoleKeys("d\x1b[A\x1bOP");  // cursor up and F1 have no effect
  PushConsoleKeys("e\r");
  EXPECT_EQ(std::string(GetLine(40).View()), "de");
}

}  // namespace
