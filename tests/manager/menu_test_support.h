// In-process manager tests: a console without a terminal, keys queued ahead, the program's end
// turned into an exception, and the screen model read back as text and colours.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/program_end.h"
#include "shared/console/console.h"
#include "shared/console/console_io.h"
#include "tests/seams/console_seam.h"
#include "tests/support/program_exit.h"

namespace menu_test {

// The state a command starts in: the menu window (rows 7 to 23), light cyan on black.
inline void StartInMenuWindow() {
  ConsoleStartUpForTest();
  InstallThrowingExitHook();
  SetWindow(1, 7, 80, 23);
  SetForeground(11);
  SetBackground(0);
  ClearWindow();
}

// Each byte is one key with that character code (no terminal decoding on the way).
inline void TypeKeys(std::string_view keys) {
  for (char ch : keys) PushConsoleKey(KeyEvent{static_cast<uint8_t>(ch), 0});
}
// A key without a character code: 0, then its scan code.
inline void PressScanKey(uint8_t scan) {
  PushConsoleKey(KeyEvent{0, scan});
}
constexpr uint8_t kDownArrow = 80;
constexpr uint8_t kPageDown = 81;

// Row `row` of the menu window (1 to 17), all 80 characters.
inline std::string WindowRow(int row) {
  std::string text(kScreenWidth, ' ');
  for (int c = 0; c < kScreenWidth; ++c) text[c] = static_cast<char>(Console.cells[row + 5][c].ch);
  return text;
}
// The same without trailing blanks.
inline std::string WindowLine(int row) {
  std::string text = WindowRow(row);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}
// The attribute of a cell, column and row relative to the menu window.
inline uint8_t WindowAttr(int column, int row) {
  return Console.cells[row + 5][column - 1].attr;
}

// The first window row (1 to 17) whose text starts with `prefix`, or 0.
inline int FindWindowLine(std::string_view prefix) {
  for (int row = 1; row <= 17; ++row) {
    if (WindowRow(row).starts_with(prefix)) return row;
  }
  return 0;
}

}  // namespace menu_test
