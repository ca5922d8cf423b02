// The screen of a tmux pane with its colours, as `capture-pane -p -e` prints it, parsed into
// cells (used by TmuxSession::ScreenCells, tests/support/tmux_session.h).
#pragma once

#include <string>
#include <vector>

// One cell of the tmux screen. Colours are terminal palette numbers: -1 the terminal's
// default, 0-7 the ANSI colours (SGR 30-37 / 40-47), 8-15 their bright forms (SGR 90-97 /
// 100-107), 16-255 from SGR 38;5;n.
struct TmuxCell {
  std::string ch = " ";  // UTF-8 of the character shown
  int fg = -1;
  int bg = -1;
  bool blink = false;
  bool bold = false;
  bool reverse = false;
};

// The DOS colour (0-15) shown by an ANSI palette colour 0-15, or -1 for the terminal default.
int DosColourOfAnsi(int ansi);

// Parses what `capture-pane -p -e` prints into rows x columns cells.
std::vector<std::vector<TmuxCell>> ParseCapturedCells(const std::string& captured, int columns,
                                                      int rows);
