#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/run_tool.h"
#include "tests/support/temp_dir.h"
#include "tools/doscmd/command_line.h"

namespace {

ToolRun Doscmd(const std::vector<std::string>& args, std::vector<std::string> env = {}) {
  env.push_back("PATH=" + ToolSearchPath());
  return RunTool(ToolPath("doscmd"), args, env);
}

struct EchoCase {
  std::vector<std::string> args;
  std::string written;  // what lands in OUT
};

// What echo writes, byte for byte: the text after one separator up to the redirection sign,
// the blank in front of the sign included, then CR LF.
TEST(DoscmdEcho, WritesTheTextAsItStandsToTheRedirectedFile) {
  const std::vector<EchoCase> cases = {
      {{"/c echo *** TORVIK Done! > OUT"}, "*** TORVIK Done! \r\n"},
      {{"/c echo .> OUT"}, ".\r\n"},  // one blank separates, so the text is "."
      {{"/c echo.> OUT"}, "\r\n"},    // "echo." is the empty line
      {{"/c echo:>OUT"}, "\r\n"},
      {{"/c @echo *** File Flag Found! >OUT"}, "*** File Flag Found! \r\n"},
      {{"/C ECHO Mixed  Case>OUT"}, "Mixed  Case\r\n"},
      {{"/c", "echo", "split", "tail", ">", "OUT"}, "split tail \r\n"},
      {{"/c >OUT echo first"}, "first\r\n"},
      {{"/c echo around >OUT the sign"}, "around  the sign\r\n"},
      {{"/c echo > OUT"}, "ECHO is on\r\n"},
      {{"/c echo off > OUT"}, ""},
      {{"/c echo loader end > OUT\r"}, "loader end \r\n"},
      {{"/c echo ; | & $(x) `y` * %PATH% > OUT"}, "; | & $(x) `y` * %PATH% \r\n"},
  };
  for (const EchoCase& c : cases) {
    TempDir dir;
    ToolRun run = Doscmd(c.args);
    EXPECT_EQ(run.status, 0) << c.args[0] << run.err;
    EXPECT_EQ(ReadFileBytes("OUT"), c.written) << c.args[0];
    EXPECT_EQ(run.out, "") << c.args[0];
  }
}

TEST(DoscmdEcho, WithoutRedirectionGoesToStandardOutput) {
  TempDir dir;
  EXPECT_EQ(Doscmd({"/c echo hello"}).out, "hello\r\n");
}

TEST(DoscmdRedirection, CreateTruncatesAppendAddsAndNamesAreCaseBlind) {
  TempDir dir;
  WriteFileBytes("log.txt", "old\r\n");
  EXPECT_EQ(Doscmd({"/c echo new>>LOG.TXT"}).status, 0);
  EXPECT_EQ(ReadFileBytes("log.txt"), "old\r\nnew\r\n");
  EXPECT_EQ(Doscmd({"/c echo again >> Log.Txt"}).status, 0);
  EXPECT_EQ(ReadFileBytes("log.txt"), "old\r\nnew\r\nagain \r\n");
  EXPECT_EQ(Doscmd({"/c echo fresh>LOG.TXT"}).status, 0);
  EXPECT_EQ(ReadFileBytes("log.txt"), "fresh\r\n");
  EXPECT_FALSE(FileExists("LOG.TXT"));
  EXPECT_EQ(Doscmd({"/c echo made>>NEW.TXT"}).status, 0);
  EXPECT_EQ(ReadFileBytes("NEW.TXT"), "made\r\n");
}

TEST(DoscmdRedirection, InputFeedsTheProgramAndBothSidesCanBeRedirected) {
  TempDir dir;
  WriteFileBytes("in.txt", "line one\nline two\n");
  ToolRun run = Doscmd({"/c cat <IN.TXT > copy.txt"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFileBytes("copy.txt"), "line one\nline two\n");
}

struct FailureCase {
  std::string command;
  std::string message;
};

TEST(DoscmdRedirection, TargetsThatCannotBeOpenedStopTheCommand) {
  const std::vector<FailureCase> cases = {
      {"/c cat < MISSING.TXT > OUT", "File not found\n"},
      {"/c echo x > NODIR\\OUT", "File creation error\n"},
      {"/c echo x >> NODIR\\OUT", "File creation error\n"},
      {"/c echo x > LOCKED.TXT", "File creation error\n"},
      {"/c echo x >> LOCKED.TXT", "File creation error\n"},
      {"/c echo x >", "Syntax error\n"},
  };
  for (const FailureCase& c : cases) {
    TempDir dir;
    WriteFileBytes("LOCKED.TXT", "keep");
    MakeReadOnly("LOCKED.TXT");
    ToolRun run = Doscmd({c.command});
    EXPECT_NE(run.status, 0) << c.command;
    EXPECT_EQ(run.err, c.message) << c.command;
    EXPECT_EQ(run.out, "") << c.command;
    EXPECT_EQ(ReadFileBytes("LOCKED.TXT"), "keep") << c.command;
    EXPECT_FALSE(FileExists("OUT")) << c.command;
  }
}

// The caller's port: a pty whose slave stands for COM1, read byte for byte on the master.
TEST(DoscmdEcho, ReachesTheComPortDevice) {
  TempDir dir;
  int master = -1, slave = -1;
  char slaveName[256];
  termios raw{};
  cfmakeraw(&raw);
  ASSERT_EQ(openpty(&master, &slave, slaveName, &raw, nullptr), 0);
  std::vector<std::string> env = {std::string("TORVIK_COM1=") + slaveName};
  EXPECT_EQ(Doscmd({"/c echo .> COM1"}, env).status, 0);
  EXPECT_EQ(Doscmd({"/c echo *** TORVIK Checking for File Flags. . . > com1"}, env).status, 0);
  EXPECT_EQ(Doscmd({"/c @echo *** File Flag Found! >COM1"}, env).status, 0);
  EXPECT_EQ(Doscmd({"/c echo.>>COM1"}, env).status, 0);
  const std::string expected =
      ".\r\n*** TORVIK Checking for File Flags. . . \r\n*** File Flag Found! \r\n\r\n";
  std::string got;
  char buffer[256];
  pollfd ready{master, POLLIN, 0};
  while (got.size() < expected.size() && poll(&ready, 1, 2000) > 0) {
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<size_t>(n));
  }
  EXPECT_EQ(got, expected);
  EXPECT_FALSE(FileExists("COM1"));
  close(slave);
  close(master);
}

TEST(DoscmdProgram, ExitStatusIsPassedThrough) {
  TempDir dir;
  WriteFileBytes("exit7", "#!/bin/sh\nexit 7\n");
  chmod("exit7", 0755);
  EXPECT_EQ(Doscmd({"/c true"}).status, 0);
  EXPECT_EQ(Doscmd({"/c false"}).status, 1);
  // Case-blind on PATH, and by its path through the DOS file layer.
  EXPECT_EQ(Doscmd({"/c EXIT7"}, {"PATH=" + dir.path()}).status, 7);
  EXPECT_EQ(Doscmd({"/c .\\EXIT7"}).status, 7);
}

// Nothing is left to do after a program, so it takes the interpreter's place: its parent is
// whoever started doscmd, and its redirection is in place.
TEST(DoscmdProgram, TheProgramTakesTheInterpretersPlace) {
  TempDir dir;
  WriteFileBytes("parent", "#!/bin/sh\necho $PPID\n");
  chmod("parent", 0755);
  ToolRun run = Doscmd({"/c .\\PARENT > OUT.TXT"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFileBytes("OUT.TXT"), std::to_string(getpid()) + "\n");
}

TEST(DoscmdProgram, AMissingProgramIsABadCommand) {
  TempDir dir;
  WriteFileBytes("exit7", "#!/bin/sh\nexit 7\n");
  chmod("exit7", 0755);
  WriteFileBytes("in.txt", "not a program");
  // Executable, but no program: it must not be handed to a shell as a script.
  WriteFileBytes("script", "touch PWNED\n");
  chmod("script", 0755);
  for (std::string command : {"/c nosuchprogram arg", "/c exit7", "/c true;false",
                              "/c .\\NOSUCH.EXE", "/c in.txt", "/c .\\script"}) {
    ToolRun run = Doscmd({command});
    EXPECT_EQ(run.status, 1) << command;
    EXPECT_EQ(run.err, "Bad command or file name\n") << command;
  }
  EXPECT_FALSE(FileExists("PWNED"));
}

// Shell characters in a command line are plain characters of the arguments: nothing else runs
// and nothing is expanded.
TEST(DoscmdProgram, ShellCharactersRunNothingElse) {
  TempDir dir;
  const std::vector<std::string> commands = {
      "/c echo a; touch PWNED", "/c echo a | touch PWNED", "/c echo $(touch PWNED) `touch PWNED`",
      "/c true && touch PWNED", "/c true;touch PWNED",     "/c true|touch PWNED",
  };
  for (const std::string& command : commands) {
    Doscmd({command});
    EXPECT_FALSE(FileExists("PWNED")) << command;
  }
  WriteFileBytes("star.txt", "");
  ToolRun run = Doscmd({"/c printf [%s] a;b c|d $(e) `f` * $HOME"});
  EXPECT_EQ(run.out, "[a;b][c|d][$(e)][`f`][*][$HOME]");
}

// Quotes keep blanks inside one argument and are not passed on; two quotes inside give one.
TEST(DoscmdParsing, QuotesGroupAWordAndAreTakenOut) {
  const std::vector<std::string> expected = {
      "pkzip", "BOB PACK.QWK", "MY  REPORT.TXT", "xy zw", "", "q\"r", "-o"};
  EXPECT_EQ(
      SplitArguments("pkzip \"BOB PACK.QWK\" \"MY  REPORT.TXT\" x\"y z\"w \"\" \"q\"\"r\" -o"),
      expected);
  EXPECT_EQ(SplitArguments("pkzip JOHNBBS.QWK .\\-O -o"),
            (std::vector<std::string>{"pkzip", "JOHNBBS.QWK", ".\\-O", "-o"}));
  // An unclosed stretch runs to the end of the line.
  EXPECT_EQ(SplitArguments("prog \"a b"), (std::vector<std::string>{"prog", "a b"}));
}

TEST(Doscmd, RefusesALineWithoutTheSwitch) {
  TempDir dir;
  ToolRun run = Doscmd({"echo hi"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("Usage"), std::string::npos);
  EXPECT_EQ(Doscmd({"/c"}).status, 0);  // an empty command does nothing
}

TEST(DoscmdParsing, RedirectionsAreTakenOutAndTheRestKept) {
  CommandLine line;
  std::string error;
  ASSERT_TRUE(SplitRedirections("prog a >  out.txt b<in>>log c", line, error));
  EXPECT_EQ(line.text, "prog a  b c");
  ASSERT_EQ(line.redirections.size(), 3u);
  EXPECT_EQ(line.redirections[0].kind, RedirectKind::Output);
  EXPECT_EQ(line.redirections[0].target, "out.txt");
  EXPECT_EQ(line.redirections[1].kind, RedirectKind::Input);
  EXPECT_EQ(line.redirections[1].target, "in");
  EXPECT_EQ(line.redirections[2].kind, RedirectKind::Append);
  EXPECT_EQ(line.redirections[2].target, "log");
}

}  // namespace
