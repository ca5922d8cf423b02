// Driving a program in a real terminal: a detached tmux session on a private server.
//
// Each session has its own server socket (`tmux -L torvik-<pid>-<counter>`, no config file),
// so tests running in parallel never meet. The program runs under a tiny shell wrapper that
// records its exit status in a file and then keeps the pane open, so that the screen and the
// cursor stay exactly as the program left them (tmux's own dead-pane notice would scroll the
// screen by one row). Coordinates are 1-based, as in the console model.
//
//   TmuxOptions options;  // 80x25; designated initializers would warn of the other fields
//   options.workDir = dir.path();
//   TmuxSession tmux(TorvikProgram("flagmgr"), options);
//   ASSERT_TRUE(tmux.ok()) << tmux.error();
//   ASSERT_TRUE(tmux.WaitForText("Enter Selection [ A C D G L N P V Q ]?"));  // the menu's prompt
//   tmux.SendText("q");
//   EXPECT_EQ(tmux.WaitForExit(), 0);
//
// The manager's tests wait for the menu with WaitForMenu (tests/manager/menu_tmux_support.h),
// which also waits for the cursor to stand after that prompt.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/tmux_cells.h"

// The path of one of the project's programs or test programs in the build's bin folder
// (inline: TORVIK_BIN_DIR is defined for the test programs, not for this library).
#ifdef TORVIK_BIN_DIR
inline std::string TorvikProgram(const std::string& name) {
  return std::string(TORVIK_BIN_DIR) + "/" + name;
}
#endif

struct TmuxOptions {
  int columns = 80;
  int rows = 25;
  std::string workDir;                                   // empty: the current directory
  std::vector<std::pair<std::string, std::string>> env;  // extra environment variables
  std::string term = "xterm-256color";                   // TERM inside the pane
  std::string locale = "C.UTF-8";                        // LC_ALL inside the pane
};

class TmuxSession {
 public:
  // Starts `command` (a shell command line) in a new session.
  explicit TmuxSession(const std::string& command, TmuxOptions options = {});
  ~TmuxSession();  // kills the server and removes the session's files
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  const std::string& socket() const { return socket_; }

  // Types `text` literally (send-keys -l).
  void SendText(const std::string& text);
  // Presses named keys in order: "Enter", "Escape", "Down", "NPage", "F1", "C-\\", "M-q"...
  void SendKeys(const std::vector<std::string>& keys);

  // The screen as text, one string per row (`rows` of them), trailing blanks removed.
  std::vector<std::string> ScreenRows();
  // All rows joined with '\n', for messages and substring searches.
  std::string ScreenText();
  // The screen with colours: [row - 1][column - 1], always rows x columns cells.
  std::vector<std::vector<TmuxCell>> ScreenCells();

  // The cursor, 1-based.
  std::pair<int, int> Cursor();  // {column, row}

  // Polls the screen until `text` appears anywhere on it (rows end in '\n' and count as
  // padded with blanks to the full width); on timeout the failure message carries the screen.
  ::testing::AssertionResult WaitForText(const std::string& text, int timeoutMs = 5000);
  // Polls until `done` is true.
  ::testing::AssertionResult WaitUntil(const std::function<bool()>& done, const std::string& what,
                                       int timeoutMs = 5000);
  // True once the program has ended.
  bool Exited();
  // Waits for the program to end and returns its exit status (128 + n after signal n); -1 and
  // a test failure with the screen on timeout.
  int WaitForExit(int timeoutMs = 5000);

  // Runs one tmux command on this session's server; returns its exit status, output in `out`.
  int Tmux(const std::vector<std::string>& args, std::string* out = nullptr);

 private:
  // The steps of starting: the server's socket, the wrapper around the command, the server
  // with its one session, and a check that the pane has the asked size. Each step that fails
  // sets error_ and returns false.
  void NameServer();
  bool WriteWrapper(const std::string& command);
  bool StartServer();
  void CheckPaneSize();

  std::string socket_;
  std::string socketPath_;
  std::string dir_;  // the session's own files: wrapper script and exit status
  std::string error_;
  TmuxOptions options_;
  bool serverStarted_ = false;
};
