// The console in a real terminal: programs run in tmux, the screen is read back with colours.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/support/tmux_session.h"

TEST(TmuxHarness, ReadsTextColoursCursorAndStatus) {
  TmuxSession tmux(
      "printf 'ab\\033[31;44mR\\033[0m\\033[96;5mC\\033[0m\\n\\342\\225\\223x\\033[3;7H'; "
      "sleep 0.2; exit 3");
  ASSERT_TRUE(tmux.ok()) << tmux.error();
  ASSERT_TRUE(tmux.WaitForText("x"));
  auto cells = tmux.ScreenCells();
  ASSERT_EQ(cells.size(), 25u);
  ASSERT_EQ(cells[0].size(), 80u);
  EXPECT_EQ(cells[0][0].ch, "a");
  EXPECT_EQ(cells[0][0].fg, -1);
  EXPECT_EQ(cells[0][2].ch, "R");
  EXPECT_EQ(cells[0][2].fg, 1);
  EXPECT_EQ(cells[0][2].bg, 4);
  EXPECT_EQ(DosColourOfAnsi(cells[0][2].bg), 1);
  EXPECT_EQ(cells[0][3].fg, 14);
  EXPECT_TRUE(cells[0][3].blink);
  EXPECT_EQ(DosColourOfAnsi(cells[0][3].fg), 11);
  EXPECT_EQ(cells[1][0].ch, "\u2553");
  EXPECT_EQ(cells[1][1].ch, "x");
  EXPECT_EQ(cells[1][1].fg, -1);
  EXPECT_EQ(tmux.WaitForExit(), 3);
  EXPECT_EQ(tmux.Cursor(), std::make_pair(7, 3));
  EXPECT_EQ(tmux.ScreenRows()[0], "abRC");
}

namespace {

// The probe in tmux, in a fresh working directory, past its line prompt.
class ProbeInTmux : public ::testing::Test {
 protected:
  void Start(const std::string& command) {
    TmuxOptions options;
    options.workDir = dir_.path();
    tmux_ = std::make_unique<TmuxSession>(command, options);
    ASSERT_TRUE(tmux_->ok()) << tmux_->error();
    ASSERT_TRUE(tmux_->WaitForText("Line: "));
  }
  void StartPastLine() {
    Start(TorvikProgram("console_probe"));
    tmux_->SendText("h\xC3\xA9llo");
    tmux_->SendKeys({"Enter"});
    ASSERT_TRUE(tmux_->WaitForText("Key? "));
  }
  // The 1-based row holding `text`, 0 when none.
  int RowOf(const std::string& text) {
    std::vector<std::string> rows = tmux_->ScreenRows();
    for (size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].find(text) != std::string::npos) return static_cast<int>(i) + 1;
    }
    return 0;
  }
  TempDir dir_;
  std::unique_ptr<TmuxSession> tmux_;
};

TEST_F(ProbeInTmux, BannerBoxAndColoursShowAsDrawn) {
  ASSERT_NO_FATAL_FAILURE(StartPastLine());
  std::vector<std::vector<TmuxCell>> cells = tmux_->ScreenCells();
  // Row 1: a blank at column 9, the corners at 10 and 70, lines between, light cyan on blue.
  EXPECT_EQ(cells[0][9].ch, "\u2553");
  EXPECT_EQ(cells[0][10].ch, "\u2500");
  EXPECT_EQ(cells[0][69].ch, "\u2556");
  EXPECT_EQ(cells[4][9].ch, "\u2559");
  EXPECT_EQ(cells[1][9].ch, "\u2551");
  for (int column : {9, 10, 40, 71}) {
    EXPECT_EQ(DosColourOfAnsi(cells[0][column - 1].fg), 11) << column;
    EXPECT_EQ(DosColourOfAnsi(cells[0][column - 1].bg), 1) << column;
  }
  EXPECT_EQ(DosColourOfAnsi(cells[0][7].bg), 0) << "left of the banner: the clear's black";
  EXPECT_EQ(DosColourOfAnsi(cells[0][71].bg), 0) << "right of the banner";
  EXPECT_NE(tmux_->ScreenText().find("v1.0\u00DF"), std::string::npos);
  // "BLINK" in brown, blinking; the line typed with é came back through code page 437.
  int blinkRow = RowOf("BLINK");
  ASSERT_GT(blinkRow, 0);
  const TmuxCell& blink = cells[blinkRow - 1][0];
  EXPECT_EQ(DosColourOfAnsi(blink.fg), 6);
  EXPECT_TRUE(blink.blink);
  EXPECT_FALSE(cells[blinkRow][0].blink) << "the next line is not blinking";
  EXPECT_GT(RowOf("Got [h\u00E9llo]"), 0) << tmux_->ScreenText();
}

TEST_F(ProbeInTmux, CursorAndFunctionKeysArriveAsScanCodes) {
  ASSERT_NO_FATAL_FAILURE(StartPastLine());
  tmux_->SendKeys({"Down"});
  ASSERT_TRUE(tmux_->WaitForText("key 0 scan 80"));
  tmux_->SendKeys({"NPage"});
  ASSERT_TRUE(tmux_->WaitForText("key 0 scan 81"));
  tmux_->SendKeys({"F1"});
  ASSERT_TRUE(tmux_->WaitForText("key 0 scan 59"));
  tmux_->SendKeys({"M-q"});
  ASSERT_TRUE(tmux_->WaitForText("key 0 scan 16"));
  tmux_->SendKeys({"Escape"});  // alone: decided by the quiet time
  ASSERT_TRUE(tmux_->WaitForText("key 27"));
  tmux_->SendKeys({"C-c"});  // Ctrl-C is an ordinary key
  ASSERT_TRUE(tmux_->WaitForText("key 3"));
  tmux_->SendText("q");
  EXPECT_EQ(tmux_->WaitForExit(), 0);
}

TEST_F(ProbeInTmux, ScreenStaysAsDrawnAfterTheEnd) {
  ASSERT_NO_FATAL_FAILURE(StartPastLine());
  tmux_->SendText("x");
  ASSERT_TRUE(tmux_->WaitForText("key 120"));
  ASSERT_TRUE(tmux_->WaitUntil([&] { return tmux_->Cursor().second == RowOf("key 120") + 1; },
                               "the cursor on the next prompt"));
  std::vector<std::string> before = tmux_->ScreenRows();
  std::pair<int, int> cursor = tmux_->Cursor();
  EXPECT_EQ(cursor, std::make_pair(6, RowOf("key 120") + 1));
  tmux_->SendText("q");
  EXPECT_EQ(tmux_->WaitForExit(), 0);
  EXPECT_EQ(tmux_->ScreenRows(), before) << "nothing cleared, nothing scrolled";
  EXPECT_EQ(tmux_->Cursor(), cursor);
  EXPECT_EQ(DosColourOfAnsi(tmux_->ScreenCells()[0][9].bg), 1) << "the banner keeps its colours";
}

TEST_F(ProbeInTmux, AResizeWhileAKeyIsAwaitedRedrawsAtOnce) {
  ASSERT_NO_FATAL_FAILURE(StartPastLine());
  const std::pair<int, int> cursor = tmux_->Cursor();
  tmux_->Tmux({"resize-window", "-t", "torvik", "-x", "60", "-y", "20"});
  // The top-left corner, each row cut at column 60 in place (the terminal itself would wrap the
  // cut-off ends onto rows of their own).
  EXPECT_TRUE(tmux_->WaitUntil(
      [&] {
        std::vector<std::string> rows = tmux_->ScreenRows();
        return rows[1] == "         \u2551         TORVIK v1.0\u00DF Spitfire Pre-VELDRA Utility" &&
               rows[2].find("Flagged") != std::string::npos;
      },
      "the banner redrawn for 60 columns"));
  EXPECT_EQ(tmux_->Cursor(), cursor) << "the cursor back at the prompt";
}

TEST_F(ProbeInTmux, AResizeWhileNoKeyIsAwaitedIsFollowedAtTheEnd) {
  ASSERT_NO_FATAL_FAILURE(StartPastLine());
  tmux_->SendText("E");  // the probe pauses, writes one line at row 24 and ends
  ASSERT_TRUE(tmux_->WaitForText("Pausing"));
  tmux_->Tmux({"resize-window", "-t", "torvik", "-x", "60", "-y", "20"});
  EXPECT_EQ(tmux_->WaitForExit(), 0);
  // The final frame is drawn for the smaller terminal: its top-left corner, nothing scrolled.
  std::vector<std::string> rows = tmux_->ScreenRows();
  EXPECT_EQ(
      rows[0], "         \u2553" +
                   [] {
                     std::string line;
                     for (int i = 0; i < 50; ++i) line += "\u2500";
                     return line;
                   }())
      << tmux_->ScreenText();
  EXPECT_EQ(rows[1].substr(0, 27), "         \u2551         TORVIK");
  EXPECT_EQ(tmux_->Cursor(), std::make_pair(60, 20)) << "the model's (71, 24), clipped";
}

TEST_F(ProbeInTmux, CtrlBackslashOrASignalBreaksWithStatus255AndRestoresTheTerminal) {
  for (const char* way : {"Ctrl-\\", "SIGTERM", "SIGHUP"}) {
    // The probe records its process id; stty reads the modes it left behind on the terminal.
    Start("sh -c 'echo $$ > probe.pid; exec " + TorvikProgram("console_probe") +
          "'; s=$?; stty -a > stty.txt; exit $s");
    tmux_->SendText("abc");
    ASSERT_TRUE(tmux_->WaitForText("Line: abc"));
    if (std::string(way) == "Ctrl-\\") {
      tmux_->SendKeys({"C-\\"});
    } else {
      const pid_t probe = std::atoi(ReadFileBytes(dir_.path() + "/probe.pid").c_str());
      ASSERT_GT(probe, 0);
      kill(probe, std::string(way) == "SIGTERM" ? SIGTERM : SIGHUP);
    }
    EXPECT_EQ(tmux_->WaitForExit(), 255) << way;
    EXPECT_GT(RowOf("Line: abc^C"), 0) << way << ": the caret where the cursor stood";
    std::istringstream words(ReadFileBytes(dir_.path() + "/stty.txt"));
    std::set<std::string> modes{std::istream_iterator<std::string>(words), {}};
    for (const char* mode : {"icanon", "echo", "isig", "icrnl", "ixon", "opost"}) {
      EXPECT_TRUE(modes.count(mode)) << way << ": " << mode << " is back on";
    }
  }
}

}  // namespace
