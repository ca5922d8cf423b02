// The renderer: the frame it is handed against what it last drew, in SGR and CUP sequences.
#include "shared/console/screen_render.h"

#include "shared/console/screen_charset.h"

namespace {

// What the terminal was last brought to show, and what is known of its state.
struct Drawn {
  Cell cells[kMaxScreenRows][kScreenWidth];
  bool valid = false;  // false: the next render starts afresh
  unsigned bells = 0;  // the frame's bells as last rung
  int columns = kScreenWidth;
  int rows = kMinScreenRows;
  int attr = -1;  // the terminal's current colours as a DOS attribute; -1 unknown
  int cursorColumn = 0, cursorRow = 0;  // 1-based; 0 unknown
  ScreenCharset charset = ScreenCharset::Utf8;
  bool requireFullSize = false;
};

Drawn OnScreen;

// Output gathered in a fixed buffer and handed to the sink a chunk at a time.
class Output {
 public:
  Output(RenderSink sink, void* context) : sink_(sink), context_(context) {}
  ~Output() { Flush(); }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  void Bytes(const char* bytes, size_t size) {
    for (size_t i = 0; i < size; ++i) {
      if (used_ == sizeof buffer_) Flush();
      buffer_[used_++] = bytes[i];
    }
  }
  void Text(const char* text) {
    while (*text) Bytes(text++, 1);
  }
  void Number(int value) {
    char digits[12];
    int n = 0;
    do {
      digits[n++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value > 0 && n < 11);
    while (n > 0) Bytes(&digits[--n], 1);
  }
  void Flush() {
    if (used_ > 0 && sink_) sink_(buffer_, used_, context_);
    used_ = 0;
  }

 private:
  static inline char buffer_[4096];
  RenderSink sink_;
  void* context_;
  size_t used_ = 0;
};

// ANSI numbers its colours red, green, brown (yellow), blue...; DOS blue, green, cyan, red...
constexpr int kAnsiOfDos[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int AnsiForeground(int attr) {
  int fg = attr & 0x0F;
  // Bright colours as SGR 90-97: bold would also thicken the font in some terminals.
  return (fg < 8 ? 30 : 90) + kAnsiOfDos[fg & 7];
}
int AnsiBackground(int attr) {
  return 40 + kAnsiOfDos[(attr >> 4) & 7];
}

// Sets the terminal's colours to `attr`, sending only the settings that differ.
void SetColours(Output& out, int attr) {
  if (OnScreen.attr == attr) return;
  int old = OnScreen.attr;
  bool all = old < 0;
  out.Text("\x1b[");
  bool first = true;
  auto setting = [&](int code) {
    if (!first) out.Text(";");
    out.Number(code);
    first = false;
  };
  if (all || ((old ^ attr) & 0x80)) setting(attr & 0x80 ? 5 : 25);
  if (all || ((old ^ attr) & 0x0F)) {
    // The Linux console shows SGR 90-97 by turning on bold, which outlasts the colour.
    if (!all && (old & 0x08) && !(attr & 0x08)) setting(22);
    setting(AnsiForeground(attr));
  }
  if (all || ((old ^ attr) & 0x70)) setting(AnsiBackground(attr));
  out.Text("m");
  OnScreen.attr = attr;
}

void MoveTo(Output& out, int column, int row) {
  if (OnScreen.cursorColumn == column && OnScreen.cursorRow == row) return;
  out.Text("\x1b[");
  out.Number(row);
  out.Text(";");
  out.Number(column);
  out.Text("H");
  OnScreen.cursorColumn = column;
  OnScreen.cursorRow = row;
}

void DrawCell(Output& out, int column, int row, Cell cell) {
  MoveTo(out, column, row);
  SetColours(out, cell.attr);
  char glyph[4];
  out.Bytes(glyph, ScreenGlyph(cell.ch, OnScreen.charset, glyph));
  OnScreen.cells[row - 1][column - 1] = cell;
  // At the last column the terminal holds the cursor there until the next character would
  // wrap; a position is always set before anything else is written, so nothing scrolls.
  OnScreen.cursorColumn = column < OnScreen.columns ? column + 1 : 0;
}

bool SameCell(Cell a, Cell b) {
  return a.ch == b.ch && a.attr == b.attr;
}

int Clip(int value, int limit) {
  return value < 1 ? 1 : value > limit ? limit : value;
}

void RingNewBells(Output& out, unsigned bells) {
  if (bells < OnScreen.bells) OnScreen.bells = bells;  // the model was started anew
  for (; OnScreen.bells < bells; ++OnScreen.bells) out.Text("\a");
}

// The area of the frame the terminal shows: its top-left columns x rows.
struct ShownArea {
  int columns, rows;
  explicit ShownArea(const ScreenFrame& frame)
      : columns(frame.width < OnScreen.columns ? frame.width : OnScreen.columns),
        rows(frame.height < OnScreen.rows ? frame.height : OnScreen.rows) {}
};

// The frame's cursor, kept to the area the terminal shows.
void MoveToCursor(Output& out, const ScreenFrame& frame) {
  const ShownArea shown(frame);
  MoveTo(out, Clip(frame.cursorColumn, shown.columns), Clip(frame.cursorRow, shown.rows));
}

bool TooSmall() {
  return OnScreen.requireFullSize &&
         (OnScreen.columns < kScreenWidth || OnScreen.rows < kMinScreenRows);
}

// In place of the screen, once per size: what the terminal has and what it needs.
void DrawSizeNotice(Output& out) {
  if (OnScreen.valid) return;
  // Short lines, each on a row of its own, so that even a narrow terminal reads them whole.
  out.Text("\x1b[0m\x1b[H\x1b[2JThis screen needs a terminal\r\n");
  out.Text("of at least 80 columns and 25 rows;\r\nthis one has ");
  out.Number(OnScreen.columns);
  out.Text(" columns and ");
  out.Number(OnScreen.rows);
  out.Text(" rows.\r\nMake it larger to carry on,\r\nor press q, Esc or Ctrl-C to leave.");
  OnScreen.attr = -1;
  OnScreen.cursorColumn = OnScreen.cursorRow = 0;
  OnScreen.valid = true;
}

}  // namespace

void RenderScreen(const ScreenFrame& frame, RenderSink sink, void* context) {
  Output out(sink, context);
  if (TooSmall()) {
    DrawSizeNotice(out);
    RingNewBells(out, frame.bells);
    return;
  }
  const ShownArea shown(frame);
  bool fresh = !OnScreen.valid;
  if (fresh) {
    // Colours reset, the (main) screen cleared, every cell OnScreen.
    out.Text("\x1b[0m\x1b[H\x1b[2J");
    OnScreen.attr = -1;
    OnScreen.cursorColumn = 1;
    OnScreen.cursorRow = 1;
    OnScreen.valid = true;
  }
  for (int row = 1; row <= shown.rows; ++row) {
    for (int column = 1; column <= shown.columns; ++column) {
      const Cell cell = frame.cells[row - 1][column - 1];
      if (fresh || !SameCell(cell, OnScreen.cells[row - 1][column - 1])) {
        DrawCell(out, column, row, cell);
      }
    }
  }
  RingNewBells(out, frame.bells);
  MoveToCursor(out, frame);
}

void InvalidateScreen() {
  OnScreen.valid = false;
}

void SetRenderSize(int columns, int rows) {
  if (columns < 1) columns = 1;
  if (rows < 1) rows = 1;
  if (columns != OnScreen.columns || rows != OnScreen.rows) OnScreen.valid = false;
  OnScreen.columns = columns;
  OnScreen.rows = rows;
}

void SetRenderCharset(ScreenCharset charset) {
  if (charset != OnScreen.charset) OnScreen.valid = false;
  OnScreen.charset = charset;
}

void SetRenderRequiresFullSize(bool required) {
  if (required != OnScreen.requireFullSize) OnScreen.valid = false;
  OnScreen.requireFullSize = required;
}

bool RenderShowsSizeNotice() {
  return TooSmall();
}

void RenderFinal(const ScreenFrame& frame, RenderSink sink, void* context) {
  Output out(sink, context);
  out.Text("\x1b[0m");
  OnScreen.attr = -1;
  OnScreen.cursorColumn = 0;  // sent again below, whatever was known
  MoveToCursor(out, frame);
}
