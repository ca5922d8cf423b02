// The console model: every console operation changes the cells, the cursor and the colours
// here; console_io.cpp brings the terminal up to date from them and supplies the keys.
#include "shared/console/console.h"

#include <cstring>

#include "platform/program_end.h"
#include "shared/console/console_io.h"
#include "shared/console/screen_warning.h"

ConsoleState Console;

namespace {

constexpr uint8_t kBell = 7;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kReturn = 13;
constexpr uint8_t kCtrlA = 1;
constexpr uint8_t kCtrlD = 4;
constexpr uint8_t kCtrlF = 6;
constexpr uint8_t kCtrlS = 19;
constexpr uint8_t kEsc = 27;

constexpr int kMaxLineLength = 126;

void ScrollWindowUp() {
  for (int row = Console.winTop; row < Console.winBottom; ++row) {
    std::memcpy(&Console.cells[row - 1][Console.winLeft - 1],
                &Console.cells[row][Console.winLeft - 1],
                sizeof(Cell) * static_cast<size_t>(Console.winRight - Console.winLeft + 1));
  }
  for (int column = Console.winLeft; column <= Console.winRight; ++column) {
    Console.cells[Console.winBottom - 1][column - 1] = Cell{' ', Console.attr};
  }
}

void NextRow() {
  if (Console.cursorRow >= Console.winBottom) {
    Console.cursorRow = Console.winBottom;
    ScrollWindowUp();
  } else {
    ++Console.cursorRow;
  }
}

// One character into the model, without the Ctrl-Break check (the check belongs to the
// operation as a whole, and the "^C" of a break must not check again).
void PutChar(uint8_t ch) {
  switch (ch) {
    case kBell:
      ++Console.bells;
      return;
    case kBackspace:
      if (Console.cursorColumn > Console.winLeft) --Console.cursorColumn;
      return;
    case kLineFeed:
      NextRow();
      return;
    case kReturn:
      Console.cursorColumn = Console.winLeft;
      return;
    default:
      break;
  }
  Console.cells[Console.cursorRow - 1][Console.cursorColumn - 1] = Cell{ch, Console.attr};
  if (++Console.cursorColumn > Console.winRight) {
    Console.cursorColumn = Console.winLeft;
    NextRow();
  }
}

void PutText(std::string_view text) {
  for (char ch : text) PutChar(static_cast<uint8_t>(ch));
}

// Ctrl-Break: the waiting keys go, "^C" and a line end are shown, and the program ends with
// status 255; the end handler draws the screen and restores the terminal.
[[noreturn]] void TakeBreak() {
  ConsoleIoDiscardKeys();
  Console.pendingScan = 0;
  PutText("^C\r\n");
  EndProgram(255);
}

void CheckBreak() {
  if (ConsoleIoBreakPending()) TakeBreak();
}

// One key from the keyboard; a wait that can never end counts as Ctrl-Break, since nobody is
// there to answer.
KeyEvent ReadKeyEvent() {
  CheckBreak();
  KeyEvent key{0, 0};
  if (!ConsoleIoWaitKey(key)) TakeBreak();
  return key;
}

void EndHandler() {
  ConsoleIoEnd();
}

void ResetModel(int rows) {
  rows = ScreenRowsFor(rows);
  Console.width = kScreenWidth;
  Console.height = rows;
  Console.winLeft = 1;
  Console.winTop = 1;
  Console.winRight = kScreenWidth;
  Console.winBottom = rows;
  Console.cursorColumn = 1;
  Console.cursorRow = 1;
  // A terminal cannot tell the colour under its cursor, so start-up takes light grey on black.
  Console.attr = 0x07;
  for (auto& row : Console.cells) {
    for (auto& cell : row) cell = Cell{' ', 0x07};
  }
  Console.pendingScan = 0;
  std::memset(Console.lineBuffer, 0, sizeof Console.lineBuffer);
  Console.bells = 0;
}

// Takes back the last character of the line: the cursor goes back a cell, not past the
// window's left edge, and that cell is blanked. The character itself stays in the line buffer
// so that a recall can bring it back.
void RemoveLastChar(int& length) {
  if (length == 0) return;
  --length;
  if (Console.cursorColumn > Console.winLeft) --Console.cursorColumn;
  Console.cells[Console.cursorRow - 1][Console.cursorColumn - 1] = Cell{' ', Console.attr};
}

// Ctrl-D and Ctrl-F: what still stands in the line buffer beyond the end of the line comes
// back, up to the first control code.
void Recall(int& length, bool all) {
  do {
    if (length >= kMaxLineLength || Console.lineBuffer[length] < 32) return;
    PutChar(Console.lineBuffer[length]);
    ++length;
  } while (all);
}

}  // namespace

void ConsoleStartUp() {
  ConsoleStartModel(ConsoleIoStart(false, kMinScreenRows));
}

void ConsoleStartModel(int rows) {
  ResetModel(rows);
  SetProgramEndHandler(&EndHandler);
}

void ClearWindow() {
  for (int row = Console.winTop; row <= Console.winBottom; ++row) {
    for (int column = Console.winLeft; column <= Console.winRight; ++column) {
      Console.cells[row - 1][column - 1] = Cell{' ', Console.attr};
    }
  }
  Console.cursorColumn = Console.winLeft;
  Console.cursorRow = Console.winTop;
}

void SetWindow(int left, int top, int right, int bottom) {
  if (left < 1 || left > right || right > Console.width) return;
  if (top < 1 || top > bottom || bottom > Console.height) return;
  Console.winLeft = left;
  Console.winTop = top;
  Console.winRight = right;
  Console.winBottom = bottom;
  Console.cursorColumn = left;
  Console.cursorRow = top;
}

void MoveCursor(int column, int row) {
  if (column < 1 || row < 1) return;
  const int screenColumn = Console.winLeft + column - 1;
  const int screenRow = Console.winTop + row - 1;
  if (screenColumn > Console.winRight || screenRow > Console.winBottom) return;
  Console.cursorColumn = screenColumn;
  Console.cursorRow = screenRow;
}

void SetForeground(uint8_t colour) {
  const uint8_t background = Console.attr & 0x70;
  if (colour >= 16) {
    Console.attr = static_cast<uint8_t>(background | (colour % 16) | 0x80);
  } else {
    Console.attr = static_cast<uint8_t>(background | colour);
  }
}

void SetBackground(uint8_t colour) {
  Console.attr = static_cast<uint8_t>((Console.attr & 0x8F) | ((colour % 8) << 4));
}

void WriteText(std::string_view text) {
  CheckBreak();
  PutText(text);
}

void WriteChar(uint8_t ch) {
  CheckBreak();
  PutChar(ch);
}

void WriteChildOutput(std::string_view text) {
  PutText(text);
  NoteChildOutput(text);
}

void WriteNumber(int number) {
  CheckBreak();
  char digits[12];
  int n = 0;
  // Work on the negative side so that the smallest int needs no special case.
  int rest = number < 0 ? number : -number;
  do {
    digits[n++] = static_cast<char>('0' - rest % 10);
    rest /= 10;
  } while (rest != 0);
  if (number < 0) PutChar('-');
  while (n > 0) PutChar(static_cast<uint8_t>(digits[--n]));
}

void EndLine() {
  WriteText(std::string_view("\r\n"));
}

uint8_t GetKey() {
  CheckBreak();
  if (Console.pendingScan != 0) {
    const uint8_t scan = Console.pendingScan;
    Console.pendingScan = 0;
    return scan;
  }
  const KeyEvent key = ReadKeyEvent();
  if (key.code == 0) Console.pendingScan = key.scan;
  return key.code;
}

CountedString<255> GetLine(int capacity) {
  if (capacity < 1) capacity = 1;
  if (capacity > 255) capacity = 255;
  // A key without a character code belongs to no line, not even one pressed before.
  Console.pendingScan = 0;
  int length = 0;
  for (;;) {
    const KeyEvent key = ReadKeyEvent();
    const uint8_t code = key.code;
    if (code >= 32) {
      if (length < kMaxLineLength) {
        Console.lineBuffer[length++] = code;
        PutChar(code);
      }
    } else if (code == kBackspace || code == kCtrlS) {
      RemoveLastChar(length);
    } else if (code == kEsc || code == kCtrlA) {
      while (length > 0) RemoveLastChar(length);
    } else if (code == kCtrlD || code == kCtrlF) {
      Recall(length, code == kCtrlF);
    } else if (code == kReturn) {
      Console.lineBuffer[length] = kReturn;
      Console.lineBuffer[length + 1] = kLineFeed;
      PutText("\r\n");
      break;
    }
    // Every other code, and a key without one, is ignored.
  }
  CountedString<255> line;
  line.Assign(std::string_view(reinterpret_cast<const char*>(Console.lineBuffer),
                               static_cast<size_t>(length < capacity ? length : capacity)));
  return line;
}

void CheckConsoleBreak() {
  CheckBreak();
}

void Bell() {
  WriteChar(kBell);
}

int WhereColumn() {
  return Console.cursorColumn - Console.winLeft + 1;
}

int WhereRow() {
  return Console.cursorRow - Console.winTop + 1;
}
