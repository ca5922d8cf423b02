/*
 * Turns terminal text captured from tmux, escape sequences included, into a grid of cells that
 * tests can compare. ParseCapturedCells walks the bytes once, lets ApplySgr change a running pen
 * at each colour or attribute sequence, and stamps the pen onto each character it stores.
 * DosColourOfAnsi separately converts a colour number from such a cell to DOS numbering.
 */
#include "tests/support/tmux_cells.h"

#include <cstdlib>

namespace {

// Applies one SGR sequence's parameters to the running cell attributes.
void ApplySgr(const std::string& params, TmuxCell& pen) {
  std::vector<int> values;
  std::string current;
  // The added ';' closes the last number: "1;31" gives 1 and 31. Empty parameters give a single 0,
  // so a bare ESC[m resets the pen.
  for (char c : params + ";") {
    if (c == ';' || c == ':') {
      values.push_back(current.empty() ? 0 : std::atoi(current.c_str()));
      current.clear();
    } else {
      current += c;
    }
  }
  for (size_t i = 0; i < values.size(); ++i) {
    int v = values[i];
    if (v == 0) {
      pen = TmuxCell{};
    } else if (v == 1) {
      pen.bold = true;
    } else if (v == 22) {
      pen.bold = false;
    } else if (v == 5 || v == 6) {
      pen.blink = true;
    } else if (v == 25) {
      pen.blink = false;
    } else if (v == 7) {
      pen.reverse = true;
    } else if (v == 27) {
      pen.reverse = false;
    } else if (v >= 30 && v <= 37) {
      pen.fg = v - 30;
    } else if (v == 39) {
      pen.fg = -1;
    } else if (v >= 40 && v <= 47) {
      pen.bg = v - 40;
    } else if (v == 49) {
      pen.bg = -1;
    } else if (v >= 90 && v <= 97) {
      // Bright colours follow the eight normal ones: 94 gives 12.
      pen.fg = v - 90 + 8;
    } else if (v >= 100 && v <= 107) {
      pen.bg = v - 100 + 8;
    } else if ((v == 38 || v == 48) && i + 1 < values.size()) {
      int& target = v == 38 ? pen.fg : pen.bg;
      if (values[i + 1] == 5 && i + 2 < values.size()) {
        target = values[i + 2];
        // Skips the operands so that they are not read as attributes: in "38;5;208" the 5 would
        // otherwise turn on blink.
        i += 2;
      } else if (values[i + 1] == 2 && i + 4 < values.size()) {
        target = 1000;  // a direct RGB colour: not one of the palette's
        i += 4;
      }
    }
  }
}

size_t Utf8Length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  // A stray continuation or invalid byte counts as one character, so the scan always moves on.
  return 1;
}

}  // namespace

int DosColourOfAnsi(int ansi) {
  // ANSI orders red, green, yellow(brown), blue, magenta, cyan; DOS orders blue, green, cyan,
  // red, magenta, brown. The swap is of bits 0 and 2.
  if (ansi < 0 || ansi > 15) return -1;
  int low = ansi & 7;
  int swapped = ((low & 1) << 2) | (low & 2) | ((low & 4) >> 2);
  // Red 1 becomes 4, yellow 3 becomes 6 and bright blue 12 becomes 9, bit 3 staying as the
  // brightness. Default (-1), higher palette and RGB colours were turned away above as -1.
  return (ansi & 8) | swapped;
}

std::vector<std::vector<TmuxCell>> ParseCapturedCells(const std::string& captured, int columns,
                                                      int rows) {
  // Cells the capture does not reach keep the default attributes, so short lines need no padding.
  std::vector<std::vector<TmuxCell>> grid(static_cast<size_t>(rows),
                                          std::vector<TmuxCell>(static_cast<size_t>(columns)));
  TmuxCell pen;  // tmux carries attributes from one line to the next
  int row = 0;
  int column = 0;
  size_t i = 0;
  while (i < captured.size() && row < rows) {
    unsigned char c = static_cast<unsigned char>(captured[i]);
    if (c == '\n') {
      ++row;
      column = 0;
      ++i;
    } else if (c == 0x1B) {
      if (i + 1 < captured.size() && captured[i + 1] == '[') {
        size_t end = i + 2;
        // A control sequence runs to its first byte from 0x40 to 0x7E. Only those ending in 'm'
        // touch the pen; the others are skipped whole.
        while (end < captured.size() && !(captured[end] >= 0x40 && captured[end] <= 0x7E)) {
          ++end;
        }
        if (end < captured.size() && captured[end] == 'm') {
          ApplySgr(captured.substr(i + 2, end - i - 2), pen);
        }
        // For a sequence cut off by the end of the text this passes the end, and the loop stops.
        i = end + 1;
      } else if (i + 1 < captured.size() && captured[i + 1] == ']') {
        // OSC: up to BEL or ST
        size_t end = i + 2;
        while (end < captured.size() && captured[end] != '\a' &&
               !(captured[end] == 0x1B && end + 1 < captured.size() && captured[end + 1] == '\\')) {
          ++end;
        }
        // BEL is one byte, ST (ESC and a backslash) is two.
        i = end + (end < captured.size() && captured[end] == '\a' ? 1 : 2);
      } else {
        i += 2;
      }
    } else {
      size_t length = Utf8Length(c);
      // Characters beyond the last column are consumed but not stored; they do not wrap into the
      // next row.
      if (column < columns) {
        TmuxCell cell = pen;
        cell.ch = captured.substr(i, length);
        grid[static_cast<size_t>(row)][static_cast<size_t>(column)] = cell;
      }
      ++column;
      i += length;
    }
  }
  return grid;
}
