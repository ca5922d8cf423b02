// The renderer, checked by replaying its output through a small terminal of our own.
#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "shared/console/cp437.h"
#include "shared/console/screen_frame.h"
#include "shared/console/screen_render.h"
#include "tests/console/replay_terminal.h"

using render_test::Terminal;

namespace {

// The frame each test draws, as the console model would hand it over.
ScreenFrame Screen;

// Collects every chunk the renderer sends.
struct Capture {
  std::string bytes;
  std::vector<size_t> chunks;
};

void Collect(const char* bytes, size_t size, void* context) {
  auto* capture = static_cast<Capture*>(context);
  capture->bytes.append(bytes, size);
  capture->chunks.push_back(size);
}

std::string Render() {
  Capture capture;
  RenderScreen(Screen, &Collect, &capture);
  return capture.bytes;
}

// The palette colour a terminal shows for a DOS colour.
int Palette(int dos) {
  static const int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return (dos & 8) + kAnsi[dos & 7];
}

// Compares the visible area of the terminal with the model; returns the first difference.
std::string Difference(const Terminal& terminal) {
  for (int row = 1; row <= terminal.rows && row <= Screen.height; ++row) {
    for (int column = 1; column <= terminal.columns && column <= Screen.width; ++column) {
      const ::Cell model = Screen.cells[row - 1][column - 1];
      const Terminal::Cell& shown = terminal.cells[row - 1][column - 1];
      char utf8[4];
      std::string ch(utf8, Cp437ToUtf8(model.ch, utf8));
      if (shown.ch != ch || shown.fg != Palette(model.attr & 15) ||
          shown.bg != Palette((model.attr >> 4) & 7) || shown.blink != ((model.attr & 0x80) != 0)) {
        return "cell " + std::to_string(column) + "," + std::to_string(row);
      }
    }
  }
  return "";
}

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Screen.width = kScreenWidth;
    Screen.height = kMinScreenRows;
    for (auto& row : Screen.cells) {
      for (::Cell& cell : row) cell = ::Cell{' ', 0x07};
    }
    Screen.cursorColumn = 1;
    Screen.cursorRow = 1;
    Screen.bells = 0;
    SetRenderSize(80, 25);
    InvalidateScreen();
  }
  void Put(int column, int row, uint8_t ch, uint8_t attr) {
    Screen.cells[row - 1][column - 1] = ::Cell{ch, attr};
  }
};

TEST_F(RenderTest, ReplayedFramesShowTheModelExactly) {
  for (bool linuxConsole : {false, true}) {
    SetUp();
    std::mt19937 random(7);
    Terminal terminal(80, 25);
    terminal.linuxConsole = linuxConsole;
    for (int frame = 0; frame < 40; ++frame) {
      // The first frame a full random screen, then a handful of changed cells each time.
      int changes = frame == 0 ? 80 * 25 : static_cast<int>(random() % 30);
      for (int i = 0; i < changes; ++i) {
        int column = frame == 0 ? i % 80 + 1 : static_cast<int>(random() % 80) + 1;
        int row = frame == 0 ? i / 80 + 1 : static_cast<int>(random() % 25) + 1;
        Put(column, row, static_cast<uint8_t>(random()), static_cast<uint8_t>(random()));
      }
      Screen.cursorColumn = static_cast<int>(random() % 80) + 1;
      Screen.cursorRow = static_cast<int>(random() % 25) + 1;
      terminal.Feed(Render());
      ASSERT_EQ(Difference(terminal), "")
          << "frame " << frame << ", Linux console " << linuxConsole;
      ASSERT_EQ(terminal.unexpected, "");
      EXPECT_EQ(terminal.scrolls, 0);
      EXPECT_EQ(terminal.column, Screen.cursorColumn);
      EXPECT_EQ(terminal.row, Screen.cursorRow);
    }
  }
}

TEST_F(RenderTest, FirstFrameDrawsAllThenOnlyChangesGoOut) {
  std::string first = Render();
  EXPECT_EQ(first.rfind("\x1b[0m\x1b[H\x1b[2J", 0), 0u) << "reset and clear come first";
  EXPECT_GE(first.size(), 2000u);
  EXPECT_EQ(first.find("\x1b[?1049"), std::string::npos) << "never the alternate screen";

  EXPECT_EQ(Render(), "") << "nothing changed, nothing sent";

  Put(40, 12, 'X', 0x07);
  std::string update = Render();
  EXPECT_NE(update.find('X'), std::string::npos);
  EXPECT_LE(update.size(), 20u) << testing::PrintToString(update);

  InvalidateScreen();
  EXPECT_EQ(Render().size(), first.size()) << "invalidated: everything again";
}

TEST_F(RenderTest, ColoursFollowTheDosToAnsiOrder) {
  struct Case {
    uint8_t attr;
    int fg, bg;
    bool blink;
  };
  const Case cases[] = {
      {0x1B, 14, 4, false},  // light cyan on blue: the banner
      {0x0C, 9, 0, false},   // light red on black: warnings
      {0x86, 3, 0, true},    // brown, blinking
      {0x42, 2, 1, false},   // green on red
      {0x75, 5, 7, false},   // magenta on light grey
      {0x6E, 11, 3, false},  // yellow on brown
      {0x38, 8, 6, false},   // dark grey on cyan
      {0x0F, 15, 0, false},  // white
  };
  Terminal terminal(80, 25);
  terminal.Feed(Render());
  for (const Case& c : cases) {
    Put(5, 5, 'c', c.attr);
    terminal.Feed(Render());
    const Terminal::Cell& cell = terminal.cells[4][4];
    EXPECT_EQ(cell.fg, c.fg) << "attr " << int{c.attr};
    EXPECT_EQ(cell.bg, c.bg) << "attr " << int{c.attr};
    EXPECT_EQ(cell.blink, c.blink) << "attr " << int{c.attr};
  }
  EXPECT_EQ(terminal.unexpected, "");
}

// The replay above compares against the model through Palette and Cp437ToUtf8; these cells
// are checked against the glyphs and palette numbers themselves, written out.
TEST_F(RenderTest, KeyCellsShowTheirOwnGlyphsAndColours) {
  struct Case {
    uint8_t ch, attr;
    const char* shown;
    int fg, bg;
    bool blink;
  };
  const Case cases[] = {
      {0xC9, 0x1B, "\xE2\x95\x94", 14, 4, false},  // the banner's box corner, light cyan on blue
      {0xCD, 0x1B, "\xE2\x95\x90", 14, 4, false},  // its double rule
      {0xDB, 0x0C, "\xE2\x96\x88", 9, 0, false},   // a full block, light red
      {0xB1, 0x8E, "\xE2\x96\x92", 11, 0, true},   // a shaded block, yellow, blinking
      {0x0D, 0x07, "\xE2\x99\xAA", 7, 0, false},   // a control code's glyph
      {'A', 0x70, "A", 0, 7, false},               // black on light grey
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    Put(static_cast<int>(i) + 1, 3, cases[i].ch, cases[i].attr);
  }
  Terminal terminal(80, 25);
  terminal.Feed(Render());
  ASSERT_EQ(terminal.unexpected, "");
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Terminal::Cell& cell = terminal.cells[2][i];
    EXPECT_EQ(cell.ch, cases[i].shown) << "byte " << int{cases[i].ch};
    EXPECT_EQ(cell.fg, cases[i].fg) << "byte " << int{cases[i].ch};
    EXPECT_EQ(cell.bg, cases[i].bg) << "byte " << int{cases[i].ch};
    EXPECT_EQ(cell.blink, cases[i].blink) << "byte " << int{cases[i].ch};
  }
}

TEST_F(RenderTest, EachNewBellRingsOnce) {
  Render();
  Screen.bells += 2;
  Put(1, 1, 'a', 0x07);
  Terminal terminal(80, 25);
  terminal.Feed(Render());
  EXPECT_EQ(terminal.bells, 2);
  terminal.Feed(Render());
  EXPECT_EQ(terminal.bells, 2);
  Screen.bells = 0;  // a fresh start of the model rings nothing
  terminal.Feed(Render());
  EXPECT_EQ(terminal.bells, 2);
}

TEST_F(RenderTest, ASmallerTerminalShowsTheTopLeftCorner) {
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column)
      Put(column, row, static_cast<uint8_t>('a' + row % 26), 0x17);
  }
  Screen.cursorColumn = 70;
  Screen.cursorRow = 20;
  SetRenderSize(40, 10);
  Terminal terminal(40, 10);
  terminal.Feed(Render());
  EXPECT_EQ(Difference(terminal), "");
  EXPECT_EQ(terminal.unexpected, "");
  EXPECT_EQ(terminal.scrolls, 0);
  EXPECT_EQ(terminal.column, 40);
  EXPECT_EQ(terminal.row, 10);
}

TEST_F(RenderTest, BelowTheFullSizeTheNeededSizeIsShownUntilAResizeMakesItFit) {
  Put(1, 1, 'Z', 0x07);
  SetRenderRequiresFullSize(true);
  SetRenderSize(60, 20);
  const std::string notice = Render();
  EXPECT_NE(
      notice.find("of at least 80 columns and 25 rows;\r\nthis one has 60 columns and 20 rows."),
      std::string::npos);
  EXPECT_EQ(notice.find('Z'), std::string::npos);
  EXPECT_EQ(Render(), "");  // shown once per size
  Screen.bells = 1;
  EXPECT_EQ(Render(), "\a");  // a bell still rings
  SetRenderSize(80, 25);
  Terminal terminal(80, 25);
  terminal.Feed(Render());
  EXPECT_EQ(Difference(terminal), "");
  SetRenderRequiresFullSize(false);
}

TEST_F(RenderTest, AsciiFormInANonUtf8Locale) {
  Put(1, 1, 0xD6, 0x1B);
  Put(2, 1, 0xC4, 0x1B);
  Put(3, 1, 0xB7, 0x1B);
  SetRenderCharset(ScreenCharset::Ascii);
  const std::string frame = Render();
  SetRenderCharset(ScreenCharset::Utf8);
  EXPECT_NE(frame.find("+-+"), std::string::npos);
  for (const char ch : frame) EXPECT_LT(static_cast<unsigned char>(ch), 128u);
}

TEST_F(RenderTest, OutputGoesOutInChunksOfAtMost4KiB) {
  // Three-byte glyphs with the colours changing every cell: a first frame of many kilobytes.
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      Put(column, row, 0xC9, static_cast<uint8_t>(column * 7 + row));
    }
  }
  Capture capture;
  RenderScreen(Screen, &Collect, &capture);
  ASSERT_GT(capture.bytes.size(), 3 * 4096u);
  for (size_t chunk : capture.chunks) EXPECT_LE(chunk, 4096u);
  Terminal terminal(80, 25);
  terminal.Feed(capture.bytes);
  EXPECT_EQ(Difference(terminal), "");
}

TEST_F(RenderTest, FinalRenderResetsColoursAndPlacesTheCursorOnly) {
  Put(1, 1, 'a', 0x9E);
  Render();
  Screen.cursorColumn = 1;
  Screen.cursorRow = 8;
  Capture capture;
  RenderFinal(Screen, &Collect, &capture);
  EXPECT_EQ(capture.bytes, "\x1b[0m\x1b[8;1H");
}

}  // namespace
