// The drop files of two Linux boards as each writes them (LF line ends and all), run through the
// real flagdoor the way each board runs its doors: the caller's notices read where the board
// gives the caller (the door's own pty, an inherited socket, the board's TCP listener), two
// nodes at once, and what the door says when a drop file names no caller or no line it can
// reach.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/door/board_caller.h"
#include "tests/door/door_fixture.h"
#include "tests/door/door_program_fixture.h"
#include "tests/support/temp_dir.h"

using namespace door_program_test;

namespace {

const std::string kNotices = kOpening + kFound + kClosing;

std::string Lines(const std::vector<std::string>& lines, const std::string& end) {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

// DOOR32.SYS: comm type, handle, baud, software, user record, real name, handle, security,
// minutes, emulation, node.
std::string Door32(const std::string& commType, const std::string& handle, const std::string& alias,
                   const std::string& user, const std::string& end) {
  return Lines({commType, handle, "38400", "BBS", user, alias.empty() ? "" : "Real " + alias, alias,
                "20", "60", "1", "1"},
               end);
}

// DOOR.SYS: line 1 the port, 10 the real name, 26 the user record, 36 the alias; 52 lines.
std::string DoorSys(const std::string& port, const std::string& alias, const std::string& end) {
  std::vector<std::string> lines(52, "0");
  lines[0] = port;
  lines[9] = "Real " + alias;
  lines[25] = "42";
  lines[35] = alias;
  return Lines(lines, end);
}

std::set<std::string> Entries(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// A listener on a free port of 127.0.0.1, as a board's socket door opens one per call.
struct Listener {
  Listener() {
    fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, 4) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      throw std::runtime_error("no listener on 127.0.0.1");
    }
    port = "tcp:127.0.0.1:" + std::to_string(ntohs(address.sin_port));
  }
  ~Listener() { close(fd); }
  // The door's connection, or -1 when none came within 20 s (a door that never connects).
  int Accept() const {
    pollfd waiting{fd, POLLIN, 0};
    return poll(&waiting, 1, 20000) == 1 ? accept(fd, nullptr, nullptr) : -1;
  }
  int fd = -1;
  std::string port;
};

// One board folder, where the door runs: JDOE's and MARY's flags. The board replaces the whole
// environment; a serial line that nobody named is a plain file here, so that a notice sent to
// it shows.
class BoardDrop : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFileBytes("A.TXT", "for jdoe");
    WriteFileBytes("B.TXT", "for mary");
    WriteFlagList({{"JDOE", "A.TXT", "NO"}, {"MARY", "B.TXT", "NO"}});
    env = {"TORVIK_CLOCK=2025-12-21 11:27:45", "PATH=/usr/bin:/bin"};
  }
  void Node(const std::string& folder, const std::string& file, const std::string& contents) {
    std::filesystem::create_directories(folder);
    WriteFileBytes(folder + "/" + file, contents);
  }
  void ExpectBothDelivered(const std::string& jdoePacket, const std::string& maryPacket) {
    EXPECT_EQ(PacketEntries(jdoePacket), std::vector<std::string>{"A.TXT"});
    EXPECT_EQ(PacketEntries(maryPacket), std::vector<std::string>{"B.TXT"});
    EXPECT_EQ(ReadFlags(), std::vector<Flag>{});
  }
  std::string SerialStandIn() const { return dir.path() + "/ttyS0"; }
  TempDir dir;
  std::vector<std::string> env;
};

// ENiGMA, `io: stdio`: the caller is the door's own pty, line 2 of door32.sys is -1, and the
// node folder the board makes holds no QWK folder: the door makes it.
TEST_F(BoardDrop, EnigmaStdioTwoNodesAtOnceMakeTheirPacketFolders) {
  Node("drop/1", "door32.sys", Door32("2", "-1", "jdoe", "42", "\r\n"));
  Node("drop/2", "door32.sys", Door32("2", "-1", "mary", "43", "\r\n"));
  env.push_back("TERM=xterm");
  BoardRun runs[2];
  std::thread nodes[2];
  for (int n = 0; n < 2; ++n) {
    nodes[n] = std::thread([&, n] {
      runs[n] =
          RunDoorOnPty({"--node", "drop/" + std::to_string(n + 1), "--packet", "QWK/{user}"}, env);
    });
  }
  for (std::thread& node : nodes) node.join();
  for (const BoardRun& run : runs) {
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.seen, kNotices);  // the notices only: no banner, no archiver's words
  }
  ExpectBothDelivered("drop/1/QWK/42.QWK", "drop/2/QWK/43.QWK");
  EXPECT_FALSE(FileExists("QWK"));  // nothing above the node folders
}

// ENiGMA, `io: socket`: a new listener per call, passed as {srvPort}; --port wins over the
// socket number the drop file names, which is the board's own.
TEST_F(BoardDrop, EnigmaSocketTwoNodesAtOnceThroughPortOption) {
  Node("drop/1", "door32.sys", Door32("2", "1234", "jdoe", "42", "\r\n"));
  Node("drop/2", "door32.sys", Door32("2", "1235", "mary", "43", "\r\n"));
  Listener listeners[2];
  StartedCall calls[2];
  for (int n = 0; n < 2; ++n) {
    calls[n] = StartDoorCall({{"--node", "drop/" + std::to_string(n + 1), "--packet", "QWK/{user}",
                               "--port", listeners[n].port},
                              env});
  }
  for (int n = 0; n < 2; ++n) {
    const int caller = listeners[n].Accept();
    EXPECT_GE(caller, 0);
    if (caller >= 0) {
      EXPECT_EQ(ReadToEnd(caller), kNotices);
      close(caller);
    }
    const BoardRun run = FinishDoorCall(calls[n]);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, "");
  }
  ExpectBothDelivered("drop/1/QWK/42.QWK", "drop/2/QWK/43.QWK");
}

// DOOR.SYS says COM1 for every caller: ENiGMA writes "COM1:" with CR LF, WWIV "COM1" with LF.
// With --port stdio the notices reach the caller on the door's own pty, and nothing goes to the
// serial line; without it, the check says which option is wanted.
TEST_F(BoardDrop, DoorSysOfEitherBoardWithPortStdio) {
  struct Shape {
    const char* board;
    std::string contents;
  };
  for (const Shape& shape : {Shape{"enigma", DoorSys("COM1:", "jdoe", "\r\n")},
                             Shape{"wwiv", DoorSys("COM1", "jdoe", "\n")}}) {
    SCOPED_TRACE(shape.board);
    WriteFlagList({{"JDOE", "A.TXT", "NO"}});
    Node(shape.board, "door.sys", shape.contents);
    std::vector<std::string> callEnv = env;
    callEnv.push_back("TORVIK_COM1=" + SerialStandIn());
    const std::vector<std::string> args = {"--node", shape.board, "--packet", "P{user}"};

    std::vector<std::string> check = args;
    check.push_back("--check");
    const BoardRun checked = RunDoorOnPty(check, env);  // TORVIK_COM1 left to its default
    EXPECT_NE(checked.seen.find("WARN  port COM1: the drop file names a serial line "
                                "(/dev/ttyS0), but the door's standard streams are a terminal: "
                                "when the caller is on them, give --port stdio"),
              std::string::npos)
        << checked.seen;

    std::vector<std::string> withPort = args;
    withPort.insert(withPort.end(), {"--port", "stdio"});
    const BoardRun run = RunDoorOnPty(withPort, callEnv);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.seen, kNotices);
    EXPECT_EQ(PacketEntries(std::string(shape.board) + "/P42.QWK"),
              std::vector<std::string>{"A.TXT"});
    EXPECT_FALSE(FileExists(SerialStandIn()));
  }
}

// WWIV: door32.sys with LF line ends, comm type 0 for every caller and the caller's socket on
// line 2 (%H); the chain runs `cd BOARD && flagdoor --drop %E --port /dev/fd/%H` with the packet
// in the board, since the node's temp folder is emptied at log-off. Two nodes at once.
TEST_F(BoardDrop, WwivDoor32WithLineFeedsTwoNodesAtOnceOnTheirSockets) {
  Node("temp1", "door32.sys", Door32("0", "7", "jdoe", "42", "\n"));
  Node("temp2", "door32.sys", Door32("0", "9", "mary", "43", "\n"));
  std::filesystem::create_directory("QWK");
  int pairs[2][2];
  StartedCall calls[2];
  for (int n = 0; n < 2; ++n) {
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pairs[n]), 0);
    const std::string socketFd = n == 0 ? "7" : "9";
    calls[n] = StartDoorCall({{"--drop", "temp" + std::to_string(n + 1) + "/door32.sys", "--packet",
                               dir.path() + "/QWK/{user}", "--port", "/dev/fd/" + socketFd},
                              env,
                              -1,
                              pairs[n][1],
                              std::stoi(socketFd)});
    close(pairs[n][1]);
  }
  for (int n = 0; n < 2; ++n) {
    EXPECT_EQ(ReadToEnd(pairs[n][0]), kNotices);
    close(pairs[n][0]);
    const BoardRun run = FinishDoorCall(calls[n]);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, "");
  }
  ExpectBothDelivered("QWK/42.QWK", "QWK/43.QWK");

  // Without --port, comm type 0 is a local session: delivered, no notice anywhere.
  WriteFlagList({{"JDOE", "B.TXT", "NO"}});
  env.push_back("TORVIK_COM1=" + SerialStandIn());
  const BoardRun local = FinishDoorCall(
      StartDoorCall({{"--drop", "temp1/door32.sys", "--packet", dir.path() + "/QWK/{user}"}, env}));
  EXPECT_EQ(local.status, 0);
  EXPECT_EQ(local.errors, "");
  EXPECT_EQ(PacketEntries("QWK/42.QWK"), (std::vector<std::string>{"A.TXT", "B.TXT"}));
  EXPECT_FALSE(FileExists(SerialStandIn()));
}

// A telnet handle or comm type the door cannot read names no line: it says so on standard
// error and sends nothing to the serial port the drop file never named; the file is delivered.
TEST_F(BoardDrop, AnUnreadableDoor32LineIsSaidAndGetsNoNotice) {
  struct Case {
    const char *commType, *handle, *cause;
  };
  for (const Case& c : {Case{"2", "99999999999999",
                             "line 2, the telnet handle, \"99999999999999\" is no descriptor"},
                        Case{"2", "-2", "line 2, the telnet handle, \"-2\" is no descriptor"},
                        Case{"9", "5", "line 1, the comm type, \"9\" is not 0, 1 or 2"}}) {
    SCOPED_TRACE(c.cause);
    WriteFlagList({{"JDOE", "A.TXT", "NO"}});
    std::filesystem::remove_all("node");
    Node("node", "door32.sys", Door32(c.commType, c.handle, "jdoe", "42", "\n"));
    std::vector<std::string> callEnv = env;
    callEnv.push_back("TORVIK_COM1=" + SerialStandIn());
    const BoardRun run =
        FinishDoorCall(StartDoorCall({{"--node", "node", "--packet", "P{user}"}, callEnv}));
    EXPECT_EQ(run.status, 0);
    // The file is named as the door looked for it.
    EXPECT_EQ(run.errors, std::string("flagdoor: node/DOOR32.SYS: ") + c.cause +
                              "; no notice is sent (--port names the caller's line)\n");
    EXPECT_FALSE(FileExists(SerialStandIn()));
    EXPECT_EQ(PacketEntries("node/P42.QWK"), std::vector<std::string>{"A.TXT"});
  }
}

// A drop file that names no caller can match no flag: the door says so, in one line, and
// touches nothing. SFDOORS.DAT keeps its DOS line ends, so one written with LF names nobody.
TEST_F(BoardDrop, ADropFileThatNamesNoCallerHaltsAloudTouchingNothing) {
  struct Case {
    const char *file, *contents, *cause, *named;
  };
  const std::string door32 = Door32("2", "-1", "", "42", "\n");
  const std::string sfdoors = "1\nJDOE\n3\n4\n5\n1\n";
  for (const Case& c :
       {Case{"door32.sys", door32.c_str(), "no caller's name (lines 7 and 6 empty)", "DOOR32.SYS"},
        Case{"SFDOORS.DAT", sfdoors.c_str(),
             "no caller's name (line 2 empty; its lines end in LF alone: save it with CR LF "
             "line ends)",
             "SFDOORS.DAT"}}) {
    SCOPED_TRACE(c.file);
    std::filesystem::remove_all("node");
    Node("node", c.file, c.contents);
    std::vector<std::string> callEnv = env;
    callEnv.push_back("TORVIK_COM1=" + SerialStandIn());
    const auto before = DirectorySnapshot();
    const BoardRun run =
        FinishDoorCall(StartDoorCall({{"--node", "node", "--packet", "P{user}"}, callEnv}));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors,
              "flagdoor: node/" + std::string(c.named) + ": " + c.cause + "; nothing done\n");
    EXPECT_EQ(DirectorySnapshot(), before);
  }
}

// A --packet name's missing folders are made inside the node folder only: never the node
// folder itself, nothing above it, no "..", no absolute name.
TEST_F(BoardDrop, PacketFoldersAreMadeOnlyInsideTheNodeFolder) {
  struct Case {
    std::string packet, made;  // made: the packet delivered; empty: the flag stays
  };
  for (const Case& c : {Case{"QWK/{user}", "node/QWK/42.QWK"},
                        Case{"a/b\\c/{user}", "node/a/b/c/42.QWK"}, Case{"../QWK/{user}", ""},
                        Case{"sub/../QWK/{user}", ""}, Case{dir.path() + "/above/{user}", ""}}) {
    SCOPED_TRACE(c.packet);
    WriteFlagList({{"JDOE", "A.TXT", "NO"}});
    std::filesystem::remove_all("node");
    Node("node", "door32.sys", Door32("0", "0", "jdoe", "42", "\n"));
    const BoardRun run =
        FinishDoorCall(StartDoorCall({{"--node", "node", "--packet", c.packet}, env}));
    EXPECT_EQ(run.status, 0);
    if (c.made.empty()) {
      EXPECT_EQ(ReadFlags(), (std::vector<Flag>{{"JDOE", "A.TXT", "NO"}}));
      EXPECT_EQ(Entries("node"), std::set<std::string>{"door32.sys"});
    } else {
      EXPECT_EQ(PacketEntries(c.made), std::vector<std::string>{"A.TXT"}) << run.errors;
    }
    EXPECT_FALSE(FileExists("QWK"));
    EXPECT_FALSE(FileExists("above"));
  }
}

// The check takes --port as the run does, and passes a packet folder the door will make.
TEST_F(BoardDrop, TheCheckTakesThePortOptionAndTheFolderTheDoorMakes) {
  Node("temp1", "door32.sys", Door32("0", "5", "jdoe", "42", "\n"));
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
  const BoardRun run = FinishDoorCall(StartDoorCall(
      {{"--check", "--node", "temp1", "--packet", "QWK/{user}", "--port", "/dev/fd/5"},
       env,
       -1,
       pair[1],
       5,
       true}));
  close(pair[0]);
  close(pair[1]);
  EXPECT_EQ(run.status, 0) << run.errors;
  for (const std::string& line :
       {std::string("OK    temp1/DOOR32.SYS (DOOR32.SYS): caller \"JDOE\" (line 7, the handle), "
                    "a local session (line 1 is 0)"),
        std::string("OK    packet \"temp1/QWK/42.QWK\": 1 folder is missing, which the door "
                    "makes inside temp1 at the first delivery"),
        std::string("OK    port COM1: /dev/fd/5 (from --port) opens")}) {
    EXPECT_NE(run.errors.find(line), std::string::npos) << line << "\n" << run.errors;
  }
  EXPECT_FALSE(FileExists("temp1/QWK"));
}

// A --port the door could not use is refused before anything is touched.
TEST_F(BoardDrop, APortOptionTheDoorCannotUseIsRefused) {
  Node("node", "door32.sys", Door32("2", "-1", "jdoe", "42", "\n"));
  const auto before = DirectorySnapshot();
  for (const char* port : {"tcp:bbs.example:23", "tcp:127.0.0.1:0", "/dev/fd/x"}) {
    SCOPED_TRACE(port);
    const BoardRun run = FinishDoorCall(
        StartDoorCall({{"--node", "node", "--packet", "P{user}", "--port", port}, env}));
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.errors.rfind("flagdoor: --port", 0), 0u) << run.errors;
    EXPECT_EQ(DirectorySnapshot(), before);
  }
}

}  // namespace
