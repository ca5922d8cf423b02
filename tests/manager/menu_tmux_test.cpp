// The real flagmgr at 80x25: the menu as drawn, the keys that leave it, special keys, the end
// without a terminal, and a run-time error inside a command.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/process.h"
#include "tests/manager/menu_rows.h"
#include "tests/manager/menu_tmux_support.h"
#include "tests/support/temp_dir.h"

using namespace menu_tmux;

extern char** environ;

namespace {

TEST(MenuTmux, DrawsTheMenuAndQuitsAtOnceOnQ) {
  TempDir dir;
  TmuxSession tmux(ManagerCommand(), In(dir.path()));
  ASSERT_TRUE(tmux.ok()) << tmux.error();
  ASSERT_TRUE(WaitForMenu(tmux));

  for (int row = 1; row <= 10; ++row) EXPECT_EQ(WindowLine(tmux, row), kMenuRows[row - 1]) << row;
  EXPECT_EQ(Row(tmux, 6), "");
  for (int column = 30; column <= 46; ++column) {
    const DosColours title = WindowColours(tmux, column, 1);
    EXPECT_EQ(title.fg, 9) << column;
    EXPECT_EQ(title.bg, 7) << column;
  }
  EXPECT_EQ(WindowColours(tmux, 29, 1).bg, 0);
  EXPECT_EQ(WindowColours(tmux, 47, 1).bg, 0);
  EXPECT_EQ(WindowColours(tmux, 4, 3).fg, 11);
  EXPECT_EQ(WindowColours(tmux, 4, 10).fg, 11);
  const std::string banner = Row(tmux, 2);

  tmux.SendText("Q");
  EXPECT_EQ(tmux.WaitForExit(), 0);
  for (int row = 7; row <= 23; ++row) EXPECT_EQ(Row(tmux, row), "") << row;
  EXPECT_EQ(Row(tmux, 2), banner);
  EXPECT_NE(banner.find("TORVIK"), std::string::npos);
  EXPECT_TRUE(TerminalLeftUsable(dir.path())) << ReadFileBytes(dir.path() + "/stty.txt");
}

// A larger terminal changes nothing: the banner and the menu window stand where they do at 80x25.
TEST(MenuTmux, LargerTerminalKeepsTheLayout) {
  TempDir dir;
  TmuxOptions options = In(dir.path());
  options.columns = 120;
  options.rows = 40;
  TmuxSession tmux(ManagerCommand(), options);
  ASSERT_TRUE(tmux.ok()) << tmux.error();
  ASSERT_TRUE(WaitForMenu(tmux));
  EXPECT_EQ(WindowLine(tmux, 1), "                              - TORVIK Menu -");
  tmux.SendText("v");
  ASSERT_TRUE(WaitForWindowLine(tmux, 3, kPause));
  tmux.SendText(" ");
  ASSERT_TRUE(WaitForMenu(tmux));
  tmux.SendText("q");
  EXPECT_EQ(tmux.WaitForExit(), 0);
  for (int row = 6; row <= 40; ++row) EXPECT_EQ(Row(tmux, row), "") << row;
  EXPECT_NE(Row(tmux, 2).find("TORVIK"), std::string::npos);
}

TEST(MenuTmux, DownArrowStartsPurgeAtTheMenuAndAtAPauseAndPageDownQuits) {
  TempDir dir;
  WriteFileBytes("TORVKGRP.1", "ALICE\r\n");
  TmuxSession tmux(ManagerCommand(), In(dir.path()));
  ASSERT_TRUE(tmux.ok()) << tmux.error();
  ASSERT_TRUE(WaitForMenu(tmux));
  tmux.SendKeys({"Down"});
  ASSERT_TRUE(tmux.WaitForText("Enter the Group File You Wish to Purge: [1..5]? "));
  tmux.SendKeys({"Escape"});
  ASSERT_TRUE(tmux.WaitForText(kPause));
  tmux.SendText(" ");
  ASSERT_TRUE(WaitForMenu(tmux));
  EXPECT_TRUE(FileExists("TORVKGRP.1"));  // Esc touched no file
  // At a pause the arrow's 0 satisfies the prompt; its scan code is the menu's next key.
  tmux.SendText("v");
  ASSERT_TRUE(tmux.WaitForText(kPause));
  tmux.SendKeys({"Down"});
  ASSERT_TRUE(tmux.WaitForText("Enter the Group File You Wish to Purge: [1..5]? "));
  tmux.SendText("1");
  ASSERT_TRUE(tmux.WaitForText("TORVKGRP.1 Purged. . ."));
  tmux.SendText(" ");
  ASSERT_TRUE(WaitForMenu(tmux));
  EXPECT_FALSE(FileExists("TORVKGRP.1"));
  tmux.SendKeys({"NPage"});
  EXPECT_EQ(tmux.WaitForExit(), 0);
}

TEST(MenuTmux, KeysThatSelectNothingRedrawTheMenuInEitherCase) {
  TempDir dir;
  TmuxSession tmux(ManagerCommand(), In(dir.path()));
  ASSERT_TRUE(tmux.ok()) << tmux.error();
  ASSERT_TRUE(WaitForMenu(tmux));
  tmux.SendText("7x ");
  tmux.SendKeys({"Enter"});
  // A lower-case command key still works after them: v shows the count.
  tmux.SendText("v");
  ASSERT_TRUE(WaitForWindowLine(tmux, 1, "Entries: 0"));
  tmux.SendText("z");
  ASSERT_TRUE(WaitForMenu(tmux));
  tmux.SendText("q");
  EXPECT_EQ(tmux.WaitForExit(), 0);
}

TEST(MenuTmux, WithoutATerminalSaysSoAndEnds1) {
  std::vector<char*> env;
  for (char** e = environ; *e; ++e) {
    if (std::strncmp(*e, "TORVIK_CONSOLE=", 15) != 0) env.push_back(*e);
  }
  char none[] = "TORVIK_CONSOLE=none";
  env.push_back(none);
  env.push_back(nullptr);
  const std::string program = TorvikProgram("flagmgr");
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  std::string output;
  const ProcessResult result = RunProgram(
      program.c_str(), argv, env.data(),
      [](const char* bytes, size_t size, void* context) {
        static_cast<std::string*>(context)->append(bytes, size);
      },
      &output);
  ASSERT_TRUE(result.started);
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(output.find("flagmgr: needs a terminal"), std::string::npos) << output;
}

// A read-only flag list makes the first open fail: the program ends inside the command with
// the report line and the error number as its status, and gives the terminal back.
TEST(MenuTmux, RunErrorInsideACommandEndsTheProgram) {
  for (const char* key : {"a", "v"}) {
    TempDir dir;
    WriteFileBytes("TORVIK.LST", std::string(71, 'R'));
    MakeReadOnly("TORVIK.LST");
    TmuxSession tmux(ManagerCommand(), In(dir.path()));
    ASSERT_TRUE(tmux.ok()) << tmux.error();
    ASSERT_TRUE(WaitForMenu(tmux));
    tmux.SendText(key);
    EXPECT_EQ(tmux.WaitForExit(), 5) << key;
    const std::string screen = tmux.ScreenText();
    EXPECT_TRUE(
        std::regex_search(screen, std::regex("Runtime error 005 at [0-9A-F]{4}:[0-9A-F]{4}\\.")))
        << key << "\n"
        << screen;
    EXPECT_EQ(ReadFileBytes("TORVIK.LST"), std::string(71, 'R'));
    EXPECT_TRUE(TerminalLeftUsable(dir.path())) << ReadFileBytes(dir.path() + "/stty.txt");
  }
}

TEST(MenuTmux, TooSmallATerminalSaysWhatItNeedsAndDrawsOnceResized) {
  TempDir dir;
  TmuxOptions options = In(dir.path());
  options.columns = 60;
  options.rows = 20;
  TmuxSession tmux(ManagerCommand(), options);
  ASSERT_TRUE(tmux.ok()) << tmux.error();
  ASSERT_TRUE(tmux.WaitForText("this one has 60 columns and 20 rows."));
  tmux.Tmux({"resize-window", "-t", "torvik", "-x", "80", "-y", "25"});
  ASSERT_TRUE(WaitForMenu(tmux));
  EXPECT_EQ(WindowLine(tmux, 1), kMenuRows[0]);
  tmux.SendText("q");
  EXPECT_EQ(tmux.WaitForExit(), 0);
}

// The first process found whose parent is `parent`, "" when none.
std::string ChildOf(const std::string& parent) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string stat = ReadFileBytes(entry.path().string() + "/stat");
    const size_t name = stat.rfind(')');  // the name in parentheses may hold blanks
    if (name == std::string::npos) continue;
    std::istringstream fields(stat.substr(name + 1));
    std::string state, ppid;
    if (fields >> state >> ppid && ppid == parent) return entry.path().filename().string();
  }
  return "";
}

// The /proc folder of the program at the end of the pane's chain of processes (the wrapper
// shell, its subshell, the program), "" when the pane has none.
std::string ProgramInPane(TmuxSession& tmux) {
  std::string pid;
  tmux.Tmux({"display-message", "-p", "-t", "torvik", "#{pane_pid}"}, &pid);
  while (!pid.empty() && pid.back() == '\n') pid.pop_back();
  for (std::string child; !pid.empty(); pid = child) {
    child = ChildOf(pid);
    if (child.empty()) return "/proc/" + pid;
  }
  return "";
}

// The bytes a process has read so far, its terminal's keys among them (-1 when unknown).
long BytesRead(const std::string& process) {
  std::istringstream io(ReadFileBytes(process + "/io"));
  std::string field;
  long bytes = -1;
  while (io >> field && field != "rchar:") {
  }
  io >> bytes;
  return bytes;
}

TmuxOptions OneRowShort(const TempDir& dir) {
  TmuxOptions options = In(dir.path());
  options.rows = 24;
  return options;
}

// The manager in a terminal one row short of the menu, on a list of one record.
struct TooSmallManager {
  TempDir dir;
  const std::string list = std::string(71, 'R');
  TmuxSession tmux{(WriteFileBytes("TORVIK.LST", list), ManagerCommand()), OneRowShort(dir)};
};

// While only the size notice shows, keys are dropped, not held: D and y typed then erase
// nothing, neither at once nor when the menu appears. Ctrl-Break still ends the program.
TEST(MenuTmux, KeysTypedWhileTooSmallAreDroppedButCtrlBreakEnds) {
  TooSmallManager small;
  TmuxSession& tmux = small.tmux;
  const std::string& list = small.list;
  ASSERT_TRUE(tmux.ok()) << tmux.error();
  ASSERT_TRUE(tmux.WaitForText("this one has 80 columns and 24 rows."));
  const std::string manager = ProgramInPane(tmux);
  ASSERT_FALSE(manager.empty());
  const long before = BytesRead(manager);
  tmux.SendText("dy");
  ASSERT_TRUE(tmux.WaitUntil([&] { return BytesRead(manager) >= before + 2; }, "dy to be read"));
  EXPECT_EQ(ReadFileBytes("TORVIK.LST"), list);
  tmux.Tmux({"resize-window", "-t", "torvik", "-x", "80", "-y", "25"});
  ASSERT_TRUE(WaitForMenu(tmux));
  EXPECT_EQ(ReadFileBytes("TORVIK.LST"), list);
  tmux.Tmux({"resize-window", "-t", "torvik", "-x", "80", "-y", "24"});
  ASSERT_TRUE(tmux.WaitForText("this one has 80 columns and 24 rows."));
  tmux.SendKeys({"C-\\"});
  EXPECT_EQ(tmux.WaitForExit(), 255);
  EXPECT_EQ(ReadFileBytes("TORVIK.LST"), list);
}

// The size notice says how to leave, and q, Esc and Ctrl-C do leave there, as Q does from the
// menu: status 0, the list untouched.
TEST(MenuTmux, TheSizeNoticeIsLeftByQEscOrCtrlC) {
  for (const char* key : {"q", "Escape", "C-c"}) {
    TooSmallManager small;
    ASSERT_TRUE(small.tmux.ok()) << small.tmux.error();
    ASSERT_TRUE(small.tmux.WaitForText("or press q, Esc or Ctrl-C to leave.")) << key;
    small.tmux.SendKeys({key});
    EXPECT_EQ(small.tmux.WaitForExit(), 0) << key;
    EXPECT_EQ(ReadFileBytes("TORVIK.LST"), small.list) << key;
  }
}

TEST(MenuTmux, NonUtf8LocaleDrawsTheBannerInAscii) {
  TempDir dir;
  TmuxOptions options = In(dir.path());
  options.locale = "C";
  TmuxSession tmux(ManagerCommand(), options);
  ASSERT_TRUE(tmux.ok()) << tmux.error();
  ASSERT_TRUE(WaitForMenu(tmux));
  EXPECT_EQ(Row(tmux, 1), "         +" + std::string(59, '-') + "+");
  EXPECT_NE(Row(tmux, 2).find("|         TORVIK v1.0b Spitfire Pre-VELDRA Utility          |"),
            std::string::npos)
      << Row(tmux, 2);
  tmux.SendText("q");
  EXPECT_EQ(tmux.WaitForExit(), 0);
}

}  // namespace
