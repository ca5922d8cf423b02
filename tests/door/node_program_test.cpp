// The real flagdoor on node folders and on the caller's lines a drop file names: several nodes
// of one board at once, a caller on the door's own pty, a board's TCP listener, an inherited
// socket, and the check of each.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/door/door_fixture.h"
#include "tests/door/door_program_fixture.h"
#include "tests/support/temp_dir.h"

using namespace door_program_test;

namespace {

const std::string kFlagdoor = std::string(TORVIK_BIN_DIR) + "/flagdoor";

std::string Door32(const std::string& commType, const std::string& handle,
                   const std::string& alias) {
  std::string text;
  for (const std::string& line :
       {commType, handle, std::string("38400"), std::string("BBS"), std::string("42"),
        std::string("Real Name"), alias, std::string("20"), std::string("60"), std::string("1"),
        std::string("1")}) {
    text += line + "\r\n";
  }
  return text;
}

// The argument and environment lists of execve, built before a fork.
class ExecLists {
 public:
  ExecLists(std::vector<std::string> args, std::vector<std::string> env)
      : args_(std::move(args)), env_(std::move(env)) {
    for (auto& arg : args_) argv_.push_back(arg.data());
    argv_.push_back(nullptr);
    for (auto& entry : env_) envp_.push_back(entry.data());
    envp_.push_back(nullptr);
  }
  [[noreturn]] void Exec() {
    execve(argv_[0], argv_.data(), envp_.data());
    _exit(127);
  }

 private:
  std::vector<std::string> args_, env_;
  std::vector<char*> argv_, envp_;
};

// Starts a program with its standard streams on /dev/null and `passFd` (when not -1) handed
// over as descriptor `asFd`; returns its pid.
pid_t Start(const std::vector<std::string>& args, const std::vector<std::string>& env,
            int passFd = -1, int asFd = -1) {
  ExecLists lists(args, env);
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    if (passFd >= 0) dup2(passFd, asFd);
    lists.Exec();
  }
  return pid;
}

int Wait(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Everything readable from `fd` until its writers have all closed it.
std::string ReadToEnd(int fd) {
  std::string text;
  char buffer[512];
  for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, got);
  return text;
}

std::set<std::string> Entries(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// Six callers on six nodes of one board, all at once: each packet holds its own caller's file,
// the board's log one line each, and a node folder nothing of the board. Line 6 of each
// SFDOORS.DAT is empty, so each node's notices go into a port file "COM" of its own.
TEST(NodeFolders, SixCallersOnSixNodesOfOneBoardAtOnce) {
  TempDir board;
  std::vector<Flag> flags;
  for (int n = 1; n <= 6; ++n) {
    const std::string node = "nodes/" + std::to_string(n);
    std::filesystem::create_directories(node);
    WriteFileBytes(node + "/SFDOORS.DAT", SfDoors("Caller " + std::to_string(n), ""));
    WriteFileBytes(node + "/VELDRA.CFG", VeldraCfg("MYBBS"));
    WriteFileBytes("FILE" + std::to_string(n) + ".TXT", "for caller " + std::to_string(n));
    flags.push_back({"CALLER " + std::to_string(n), "FILE" + std::to_string(n) + ".TXT", "NO"});
  }
  WriteFlagList(flags);
  std::vector<std::string> env = DoorEnvironment("/dev/null");
  std::vector<pid_t> doors;
  for (int n = 1; n <= 6; ++n) {
    const std::string node = "nodes/" + std::to_string(n);
    if (n == 6) {  // the variable, for a BBS that cannot pass options
      std::vector<std::string> byVariable = env;
      SetVariable(byVariable, "TORVIK_NODE", node);
      doors.push_back(Start({kFlagdoor}, byVariable));
    } else {
      doors.push_back(Start({kFlagdoor, "--node", node}, env));
    }
  }
  for (const pid_t door : doors) EXPECT_EQ(Wait(door), 0);

  for (int n = 1; n <= 6; ++n) {
    SCOPED_TRACE(n);
    const std::string node = "nodes/" + std::to_string(n);
    EXPECT_EQ(PacketEntries(node + "/MYBBS.QWK"),
              std::vector<std::string>{"FILE" + std::to_string(n) + ".TXT"});
    // Each notice's ">" empties a port file: the last notice is what stays.
    EXPECT_EQ(ReadFileBytes(node + "/COM"), ".\r\n");
    EXPECT_EQ(Entries(node),
              (std::set<std::string>{"COM", "MYBBS.QWK", "SFDOORS.DAT", "VELDRA.CFG"}));
  }
  std::istringstream log(ReadFileBytes("torvik.LOG"));
  std::set<std::string> logged;
  for (std::string line; std::getline(log, line);) logged.insert(line);
  EXPECT_EQ(logged.size(), 6u);
  EXPECT_EQ(ReadFlags(), std::vector<Flag>{});
  EXPECT_FALSE(FileExists("MYBBS.QWK"));
  EXPECT_FALSE(FileExists("COM"));
}

class DropFileLine : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory("drop");
    WriteFileBytes("A.TXT", "the file");
    WriteFlagList({{"JDOE", "A.TXT", "NO"}});
    // A board that replaces the whole environment: no COMSPEC, no TORVIK_COM1, no PATH to
    // our programs; the door finds its interpreter beside itself.
    env = {"TORVIK_CLOCK=2025-12-21 11:27:45", "PATH=/usr/bin:/bin"};
  }
  TempDir dir;
  std::vector<std::string> env;
};

struct PtyRun {
  int status = -1;
  std::string seen;  // everything the program wrote on its terminal
};

// Runs a program on a raw pty of its own, its controlling terminal, as a telnet node does.
PtyRun RunOnPty(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  ExecLists lists(args, env);
  int master = -1;
  winsize size{25, 80, 0, 0};
  const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) return {};
  if (pid == 0) {
    termios modes{};
    tcgetattr(0, &modes);
    cfmakeraw(&modes);
    tcsetattr(0, TCSANOW, &modes);
    lists.Exec();
  }
  PtyRun run;
  char buffer[512];
  for (ssize_t got; (got = read(master, buffer, sizeof buffer)) > 0;) run.seen.append(buffer, got);
  close(master);
  run.status = Wait(pid);
  return run;
}

// DOOR32.SYS with handle -1: the caller is on the door's own pty, and sees the notices only,
// never the local screen's banner; the check, on such a pty, looks at that same line.
TEST_F(DropFileLine, ACallerOnTheDoorsOwnPtySeesTheNoticesOnly) {
  WriteFileBytes("drop/door32.sys", Door32("2", "-1", "jdoe"));
  env.push_back("TERM=xterm");
  const PtyRun run = RunOnPty({kFlagdoor, "--node", "drop", "--packet", "P{user}"}, env);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.seen, kOpening + kFound + kClosing);
  EXPECT_EQ(PacketEntries("drop/P42.QWK"), std::vector<std::string>{"A.TXT"});

  WriteFlagList({{"JDOE", "A.TXT", "NO"}});
  const PtyRun check =
      RunOnPty({kFlagdoor, "--check", "--node", "drop", "--packet", "P{user}"}, env);
  EXPECT_EQ(check.status, 0) << check.seen;
  EXPECT_NE(check.seen.find("OK    port COM1: /dev/stdout (from the drop file) opens"),
            std::string::npos)
      << check.seen;
}

// DOOR32.SYS line 2 names the socket the BBS hands the door.
TEST_F(DropFileLine, AnInheritedSocketNamedByTheDropFile) {
  WriteFileBytes("drop/door32.sys", Door32("2", "5", "jdoe"));
  WriteFileBytes("drop/VELDRA.CFG", VeldraCfg("JOHNBBS"));
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  const pid_t door = Start({kFlagdoor, "--drop", "drop/door32.sys"}, env, pair[1], 5);
  close(pair[1]);
  const std::string seen = ReadToEnd(pair[0]);
  close(pair[0]);
  EXPECT_EQ(Wait(door), 0);
  EXPECT_EQ(seen, kOpening + kFound + kClosing);
  EXPECT_EQ(PacketEntries("drop/JOHNBBS.QWK"), std::vector<std::string>{"A.TXT"});
}

// A board that listens for its doors: tcp:HOST:PORT, connected once for the whole run.
TEST_F(DropFileLine, ATcpPortIsConnectedOncePerRun) {
  WriteFileBytes("drop/DOOR.SYS", [] {
    std::string sys;
    for (int line = 1; line <= 52; ++line) {
      sys += (line == 1 ? "COM1:" : line == 36 ? "jdoe" : "0") + std::string("\r\n");
    }
    return sys;
  }());
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 4), 0);
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  const std::string port = "tcp:127.0.0.1:" + std::to_string(ntohs(address.sin_port));
  SetVariable(env, "TORVIK_COM1", port);

  const pid_t door = Start({kFlagdoor, "--node", "drop", "--packet", "NODE{node}"}, env);
  const int caller = accept(listener, nullptr, nullptr);
  ASSERT_GE(caller, 0);
  const std::string seen = ReadToEnd(caller);
  EXPECT_EQ(Wait(door), 0);
  pollfd second{listener, POLLIN, 0};
  EXPECT_EQ(poll(&second, 1, 0), 0);  // no second connection
  close(caller);
  close(listener);
  EXPECT_EQ(seen, kOpening + kFound + kClosing);
  EXPECT_EQ(PacketEntries("drop/NODE0.QWK"), std::vector<std::string>{"A.TXT"});

  // The check names the port it would connect to, and does not connect now.
  SetVariable(env, "TORVIK_COM1", "tcp:127.0.0.1:5");
  const ProgramRun check =
      RunBinary(kFlagdoor, {"--check", "--node", "drop", "--packet", "NODE{node}"}, env);
  EXPECT_NE(check.output.find("OK    port COM1: tcp:127.0.0.1:5 (from TORVIK_COM1): the door "
                              "connects to it once per run"),
            std::string::npos)
      << check.output;
  EXPECT_NE(check.output.find("OK    packet \"NODE0.QWK\""), std::string::npos) << check.output;
}

// --check reads what the run would: the drop file, the line it names, the interpreter beside
// the door, and says which it found.
TEST_F(DropFileLine, TheCheckReadsWhatTheRunWould) {
  WriteFileBytes("drop/door32.sys", Door32("2", "5", "jdoe"));
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  std::vector<std::string> args = {kFlagdoor, "--check", "--node", "drop", "--packet", "Q{user}"};
  // Its standard output is read through a pipe: Start drops it, so run by hand.
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  ExecLists lists(args, env);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    dup2(out[1], 2);
    dup2(pair[1], 5);
    lists.Exec();
  }
  close(out[1]);
  close(pair[1]);
  const std::string report = ReadToEnd(out[0]);
  close(out[0]);
  close(pair[0]);
  EXPECT_EQ(Wait(pid), 0) << report;
  for (const std::string& line : {
           std::string("OK    node folder \"drop\""),
           std::string("OK    drop/DOOR32.SYS (DOOR32.SYS): caller \"JDOE\" (line 7, the "
                       "handle), telnet on the inherited socket 5"),
           std::string("OK    packet \"Q42.QWK\""),
           std::string("OK    COMSPEC is not set: the door runs the doscmd beside it, ") +
               TORVIK_BIN_DIR + "/doscmd",
           std::string("OK    pkzip found beside the interpreter"),
           std::string("OK    port COM1: /dev/fd/5 (from the drop file) opens"),
           std::string("OK    flagged file \"A.TXT\" found"),
       }) {
    EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
  }
}

// Installed as the package lays it out, the door runs with no environment at all: the
// interpreter from libexec/torvik beside bin/, the archiver beside the interpreter, zip in the
// usual folders.
TEST_F(DropFileLine, AnInstalledDoorNeedsNoEnvironment) {
  WriteFileBytes("drop/door32.sys", Door32("2", "-1", "jdoe"));
  std::filesystem::create_directories("prefix/bin");
  std::filesystem::create_directories("prefix/libexec/torvik");
  const std::string bin = TORVIK_BIN_DIR;
  std::filesystem::copy_file(bin + "/flagdoor", "prefix/bin/flagdoor");
  std::filesystem::copy_file(bin + "/doscmd", "prefix/libexec/torvik/doscmd");
  std::filesystem::copy_file(bin + "/pkzip", "prefix/libexec/torvik/pkzip");
  const std::string door = dir.path() + "/prefix/bin/flagdoor";
  const std::vector<std::string> args = {"--node", "drop", "--packet", "P{user}"};

  std::vector<std::string> checkArgs = args;
  checkArgs.insert(checkArgs.begin(), "--check");
  const ProgramRun check = RunBinary(door, checkArgs, {});
  EXPECT_EQ(check.status, 0) << check.output;
  EXPECT_NE(check.output.find("the door runs the doscmd beside it, " + dir.path() +
                              "/prefix/libexec/torvik/doscmd"),
            std::string::npos)
      << check.output;

  const ProgramRun run = RunBinary(door, args, {});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, kOpening + kFound + kClosing);  // the caller on standard output
  EXPECT_EQ(PacketEntries("drop/P42.QWK"), std::vector<std::string>{"A.TXT"});
}

// An option of ours misspelt runs nothing and touches nothing; other arguments stay ignored.
TEST_F(DropFileLine, AnUnknownDoubleDashOptionIsRefusedTouchingNothing) {
  WriteFileBytes("drop/door32.sys", Door32("0", "0", "jdoe"));
  WriteFileBytes("drop/VELDRA.CFG", VeldraCfg("JOHNBBS"));
  const auto before = DirectorySnapshot();
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--chek"},
                                             {"--CHECK"},
                                             {"--node", "drop", "--dry-run"},
                                             {"--node"},
                                             {"--caller", "nick", "--node", "drop"}}) {
    SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args.back() : ""));
    const ProgramRun run = RunBinary(kFlagdoor, args, env);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output.rfind("flagdoor: ", 0), 0u) << run.output;
    EXPECT_EQ(DirectorySnapshot(), before);
  }
  // A local session (DOOR32.SYS line 1 is 0) sends no notices, and the door still delivers.
  const ProgramRun run = RunBinary(kFlagdoor, {"3", "/N1", "--node=drop"}, env);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(PacketEntries("drop/JOHNBBS.QWK"), std::vector<std::string>{"A.TXT"});
}

}  // namespace
