// The real flagmgr in a real terminal: started in a test's own directory at 80x25, driven by
// keys, read back with colours. Window row r of the menu window is screen row r + 6.
#pragma once

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/support/tmux_session.h"

namespace menu_tmux {

constexpr int kWindowTop = 7;
const std::string kMenuPrompt = "   Enter Selection [ A C D G L N P V Q ]?";
const std::string kPause = "Press Any Key to Continue. . .";

// The manager, with its terminal modes written to stty.txt once it has ended, so a test can
// see that the terminal was left usable.
inline std::string ManagerCommand() {
  return TorvikProgram("flagmgr") + "; s=$?; stty -a > stty.txt 2>&1; exit $s";
}

inline TmuxOptions In(const std::string& dir) {
  TmuxOptions options;
  options.workDir = dir;
  return options;
}

// The text of screen row `row` (1-based), trailing blanks removed.
inline std::string Row(TmuxSession& tmux, int row) {
  return tmux.ScreenRows()[row - 1];
}
// Window row `row` of the menu window.
inline std::string WindowLine(TmuxSession& tmux, int row) {
  return Row(tmux, row + kWindowTop - 1);
}

// The DOS colours shown in a cell of the menu window.
struct DosColours {
  int fg, bg;
  bool blink;
};
inline DosColours WindowColours(TmuxSession& tmux, int column, int row) {
  const TmuxCell cell = tmux.ScreenCells()[row + kWindowTop - 2][column - 1];
  return {DosColourOfAnsi(cell.fg), DosColourOfAnsi(cell.bg), cell.blink};
}

// Waits until the menu stands drawn, its prompt on window row 10 with the cursor after it.
inline ::testing::AssertionResult WaitForMenu(TmuxSession& tmux) {
  return tmux.WaitUntil(
      [&] {
        return WindowLine(tmux, 10) == kMenuPrompt &&
               tmux.Cursor() == std::make_pair(43, kWindowTop + 9);
      },
      "the main menu");
}

// Waits until window row `row` reads `text` exactly.
inline ::testing::AssertionResult WaitForWindowLine(TmuxSession& tmux, int row,
                                                    const std::string& text) {
  return tmux.WaitUntil([&] { return WindowLine(tmux, row) == text; },
                        "window row " + std::to_string(row) + " \"" + text + "\"");
}

// True once a bell has reached the terminal: tmux flags the window of a detached session.
inline bool BellRung(TmuxSession& tmux) {
  std::string out;
  tmux.Tmux({"display-message", "-p", "#{window_bell_flag}"}, &out);
  return out.starts_with("1");
}

// True when the terminal modes saved after the run show a line-editing, echoing terminal.
inline bool TerminalLeftUsable(const std::string& dir) {
  const std::string modes = ReadFileBytes(dir + "/stty.txt");
  return std::regex_search(modes, std::regex("(^|[ \n])icanon")) &&
         std::regex_search(modes, std::regex("(^|[ \n])echo([ \n]|$)"));
}

}  // namespace menu_tmux
