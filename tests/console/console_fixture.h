// A console in test mode for each test, with the program's end turned into an exception so
// that Ctrl-Break can be watched in-process.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/program_end.h"
#include "shared/console/console.h"
#include "shared/console/console_io.h"
#include "tests/seams/console_seam.h"
#include "tests/support/program_exit.h"

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallThrowingExitHook();
    ConsoleStartUpForTest();
  }
};

// The characters of one screen row, columns `first` to `last`.
inline std::string RowText(int row, int first = 1, int last = kScreenWidth) {
  std::string text;
  for (int column = first; column <= last; ++column) {
    text += static_cast<char>(Console.cells[row - 1][column - 1].ch);
  }
  return text;
}

inline uint8_t AttrAt(int column, int row) {
  return Console.cells[row - 1][column - 1].attr;
}

// Keys as decoded keys: each character of `text` is one key with that code.
inline std::vector<KeyEvent> Keys(const std::string& text) {
  std::vector<KeyEvent> keys;
  for (char ch : text) keys.push_back(KeyEvent{static_cast<uint8_t>(ch), 0});
  return keys;
}
// A key without a character code.
inline KeyEvent Special(uint8_t scan) {
  return KeyEvent{0, scan};
}

inline void Push(const std::vector<KeyEvent>& keys) {
  for (const KeyEvent& key : keys) PushConsoleKey(key);
}
