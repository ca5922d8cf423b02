// One whole door run in a real terminal: the local screen as the sysop sees it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/door/door_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tmux_session.h"

namespace {

// The node's files for John Doe, whose flag names A.TXT.
void WriteNode(const std::string& flagBytes) {
  WriteFileBytes("VELDRA.CFG", VeldraCfg("JOHNBBS"));
  WriteFileBytes("SFDOORS.DAT", SfDoors("John Doe", "1"));
  WriteFileBytes("A.TXT", "a");
  WriteFileBytes("TORVIK.LST", flagBytes);
}

// "env" with the door's environment (the console left on) and then `tail`. tmux gives a new
// session the PATH of its client whatever -e says, so PATH is set on the command line.
std::string DoorCommand(const std::string& com1, const std::string& tail) {
  std::string command = "env";
  for (const std::string& entry : DoorEnvironment(com1)) {
    if (entry.rfind("TORVIK_CONSOLE=", 0) != 0) command += " '" + entry + "'";
  }
  return command + " " + tail;
}

TEST(DoorTmux, LocalScreenOfOneDelivery) {
  TempDir dir;
  Pty pty;
  WriteNode(FlagBytes({{"MARY", "B.TXT", "NO"}, {"JOHN DOE", "A.TXT", "NO"}}));
  TmuxOptions options;
  options.workDir = dir.path();
  const std::string command = "exec " + DoorCommand(pty.SlavePath(), TorvikProgram("flagdoor"));

  TmuxSession tmux(command, options);
  ASSERT_TRUE(tmux.ok()) << tmux.error();
  ASSERT_EQ(tmux.WaitForExit(), 0);

  const std::vector<std::string> rows = tmux.ScreenRows();
  EXPECT_EQ(
      rows[0], "         ╓" + [] {
        std::string line;
        for (int i = 0; i < 59; ++i) line += "─";
        return line;
      }() + "╖");
  EXPECT_NE(rows[1].find("║         TORVIK v1.0ß Spitfire Pre-VELDRA Utility          ║"),
            std::string::npos)
      << rows[1];
  EXPECT_EQ(rows[7], "Entries: 2");
  EXPECT_EQ(rows[8], "Name: JOHN DOE    File Being Processed: A.TXT");
  EXPECT_EQ(rows[9], "A.TXT Successfully Sent to JOHN DOE");
  EXPECT_EQ(rows[10], "");

  // What the door wrote below the banner, in light cyan on black.
  const auto cells = tmux.ScreenCells();
  for (int row = 8; row <= 10; ++row) {
    for (size_t column = 1; column <= rows[row - 1].size(); ++column) {
      const TmuxCell& cell = cells[row - 1][column - 1];
      EXPECT_EQ(DosColourOfAnsi(cell.fg), 11) << row << "," << column;
      EXPECT_EQ(DosColourOfAnsi(cell.bg), 0) << row << "," << column;
      EXPECT_FALSE(cell.blink);
    }
  }
  // The banner stands on blue.
  EXPECT_EQ(DosColourOfAnsi(cells[1][10].bg), 1);
  EXPECT_EQ(pty.Drain(),
            ".\r\n*** TORVIK Checking for File Flags. . . \r\n"
            "*** File Flag Found! \r\n*** TORVIK Done! \r\n.\r\n");
}

// A telnet or ssh node: the caller's port is the terminal of the local screen itself. The
// screen stays away, so the caller sees the notices alone, one to a line.
TEST(DoorTmux, PortOnTheConsolesOwnTerminalGetsOnlyTheNotices) {
  TempDir dir;
  WriteNode(FlagBytes({{"JOHN DOE", "A.TXT", "NO"}}));
  TmuxOptions options;
  options.workDir = dir.path();
  // The later TORVIK_COM1 wins: the pane's own terminal.
  const std::string command =
      "clear; exec " + DoorCommand("unused", "TORVIK_COM1=$(tty) " + TorvikProgram("flagdoor"));

  TmuxSession tmux(command, options);
  ASSERT_TRUE(tmux.ok()) << tmux.error();
  ASSERT_EQ(tmux.WaitForExit(), 0);

  const std::vector<std::string> rows = tmux.ScreenRows();
  const std::vector<std::string> expected = {".", "*** TORVIK Checking for File Flags. . .",
                                             "*** File Flag Found!", "*** TORVIK Done!", "."};
  EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + 5), expected)
      << tmux.ScreenText();
  EXPECT_EQ(tmux.ScreenText().find("TORVIK v1.0"), std::string::npos);
  EXPECT_EQ(PacketEntries("JOHNBBS.QWK"), std::vector<std::string>{"A.TXT"});
}

}  // namespace
