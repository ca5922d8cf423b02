// A terminal for replaying what the renderer sends (tests/console/render_test.cpp).
#pragma once

#include <cctype>
#include <string>
#include <vector>

namespace render_test {

// Just enough of a terminal to replay the renderer: CUP, SGR, ED 2, BEL, UTF-8 text, and
// deferred wrapping at the right edge as xterm, tmux and the Linux console do it. Anything
// else the renderer might send is recorded as unexpected. As the Linux console, it shows
// SGR 90-97 by turning on bold, which brightens SGR 30-37 too until SGR 22 or 0.
struct Terminal {
  struct Cell {
    std::string ch = " ";
    int fg = -1, bg = -1;  // palette numbers, -1 default
    bool blink = false;
  };
  int columns, rows;
  bool linuxConsole = false;
  bool bold = false;
  std::vector<std::vector<Cell>> cells;
  int column = 1, row = 1;
  bool wrapPending = false;
  Cell pen;
  int bells = 0;
  int scrolls = 0;
  std::string unexpected;

  Terminal(int c, int r) : columns(c), rows(r), cells(r, std::vector<Cell>(c)) {}

  void Sgr(const std::vector<int>& params) {
    for (int p : params) {
      if (p == 22)
        bold = false;
      else if (p == 0)
        pen = Cell{}, bold = false;
      else if (p == 5)
        pen.blink = true;
      else if (p == 25)
        pen.blink = false;
      else if (p >= 30 && p <= 37)
        pen.fg = p - 30;
      else if (p >= 90 && p <= 97 && linuxConsole)
        pen.fg = p - 90, bold = true;
      else if (p >= 90 && p <= 97)
        pen.fg = p - 90 + 8;
      else if (p >= 40 && p <= 47)
        pen.bg = p - 40;
      else
        unexpected += "SGR " + std::to_string(p) + "; ";
    }
  }

  void Put(const std::string& ch) {
    if (wrapPending) {
      column = 1;
      wrapPending = false;
      if (++row > rows) {
        ++scrolls;
        row = rows;
      }
    }
    Cell cell = pen;
    cell.ch = ch;
    if (bold && cell.fg >= 0 && cell.fg < 8) cell.fg += 8;
    cells[row - 1][column - 1] = cell;
    if (column == columns)
      wrapPending = true;
    else
      ++column;
  }

  void Feed(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size();) {
      unsigned char c = static_cast<unsigned char>(bytes[i]);
      if (c == 0x1B && i + 1 < bytes.size() && bytes[i + 1] == '[') {
        size_t end = i + 2;
        std::vector<int> params(1, 0);
        while (end < bytes.size() && (std::isdigit(bytes[end]) || bytes[end] == ';')) {
          if (bytes[end] == ';')
            params.push_back(0);
          else
            params.back() = params.back() * 10 + (bytes[end] - '0');
          ++end;
        }
        char final = end < bytes.size() ? bytes[end] : '?';
        if (final == 'm') {
          Sgr(params);
        } else if (final == 'H') {
          row = params[0] == 0 ? 1 : params[0];
          column = params.size() < 2 || params[1] == 0 ? 1 : params[1];
          wrapPending = false;
          if (row > rows || column > columns) unexpected += "CUP outside; ";
        } else if (final == 'J' && params[0] == 2) {
          for (auto& line : cells) line.assign(columns, Cell{" ", pen.fg, pen.bg, false});
        } else {
          unexpected += std::string("CSI ") + final + "; ";
        }
        i = end + 1;
      } else if (c == '\a') {
        ++bells;
        ++i;
      } else if (c < 0x20 || c == 0x7F) {
        unexpected += "control " + std::to_string(c) + "; ";
        ++i;
      } else {
        size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        Put(bytes.substr(i, length));
        i += length;
      }
    }
  }
};

}  // namespace render_test
