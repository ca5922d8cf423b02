// The bottom layer of the console: what a screen is made of. A frame is the grid of cells
// (code page 437 character + DOS colour attribute, 80 columns, 25 to 100 rows), the cursor and
// the bells rung so far: everything a terminal has to show. The console model (console.h)
// writes one; the renderer (screen_render.h) is handed one and draws it.
#pragma once

#include <cstdint>

constexpr int kScreenWidth = 80;
constexpr int kMinScreenRows = 25;
constexpr int kMaxScreenRows = 100;

// The screen's row count for a terminal of `rows` rows: a smaller terminal still gets a full
// screen (the renderer shows its top-left corner), a larger one no more than the grid holds.
constexpr int ScreenRowsFor(int rows) {
  return rows < kMinScreenRows ? kMinScreenRows : rows > kMaxScreenRows ? kMaxScreenRows : rows;
}

struct Cell {
  uint8_t ch;    // code page 437
  uint8_t attr;  // bits 0-3 foreground, 4-6 background, 7 blinking
};

struct ScreenFrame {
  int width = kScreenWidth;
  int height = kMinScreenRows;
  Cell cells[kMaxScreenRows][kScreenWidth];  // [row - 1][column - 1]
  // The cursor, in 1-based screen coordinates.
  int cursorColumn = 1, cursorRow = 1;
  // Bells written since start-up; the renderer sends one BEL for each new one.
  unsigned bells = 0;
};
