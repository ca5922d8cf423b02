// The door allocates no memory at run time: a whole delivery by the door's test build with the
// allocation counter linked in reports no allocation once main has started, other than the
// time zone that the door has the C library load during start-up.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/door/door_fixture.h"
#include "tests/support/private_system_log.h"
#include "tests/support/run_tool.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(DoorNoHeap, WholeDeliveryAllocatesNothingAfterMainStarts) {
#if defined(TORVIK_SANITIZE) || !defined(TORVIK_COUNTED_DOOR)
  GTEST_SKIP() << "the sanitizers bring their own allocator";
#else
  TempDir dir;
  Pty pty;
  WriteFileBytes("VELDRA.CFG", VeldraCfg("JOHNBBS"));
  WriteFileBytes("SFDOORS.DAT", SfDoors("John Doe", "1"));
  WriteFileBytes("A.TXT", "a");
  WriteFileBytes("torvik.LOG", "earlier\r\n");
  WriteFlagList({{"MARY", "B.TXT", "NO"},
                 {"JOHN DOE", "", "YES"},
                 {"JOHN DOE", "A.TXT", "NO"},
                 {"JOHN DOE", "A.TXT", "NO"}});
  std::vector<std::string> env = DoorEnvironment(pty.SlavePath());
  const std::string report = dir.path() + "/allocations";
  SetVariable(env, "TORVIK_ALLOC_REPORT", report);
  // The system clock and the system's time zone, as on a node.
  RemoveVariable(env, "TORVIK_CLOCK");
  RemoveVariable(env, "TZ");

  const ProgramRun run = RunBinary(TORVIK_COUNTED_DOOR, {}, env);

  ASSERT_EQ(run.status, 0) << run.output;
  // The run went the whole way: packed, cleared, erased, logged, closing notices sent.
  EXPECT_EQ(PacketEntries("JOHNBBS.QWK"), std::vector<std::string>{"A.TXT"});
  EXPECT_FALSE(FileExists("A.TXT"));
  EXPECT_TRUE(
      std::regex_match(ReadFileBytes("torvik.LOG"),
                       std::regex("earlier\r\n[0-9-]{9} [0-9:]{7}  A.TXT sent to JOHN DOE\r\n")));
  EXPECT_NE(pty.Drain().find("*** TORVIK Done! "), std::string::npos);
  EXPECT_EQ(ReadFileBytes(report), "main\ntzset\n");
#endif
}

// Warnings reach the system log from a fixed buffer: a run whose port is missing and whose
// flagged file is gone (its flags cleared) sends its lines to /dev/log and allocates nothing.
TEST(DoorNoHeap, WarningsSentToTheSystemLogAllocateNothing) {
#if defined(TORVIK_SANITIZE) || !defined(TORVIK_COUNTED_DOOR)
  GTEST_SKIP() << "the sanitizers bring their own allocator";
#else
  if (!PrivateSystemLog::Available()) GTEST_SKIP() << "no mount namespace to be had here";
  TempDir dir;
  WriteFileBytes("VELDRA.CFG", VeldraCfg("JOHNBBS"));
  WriteFileBytes("SFDOORS.DAT", SfDoors("John Doe", "1"));
  WriteFlagList({{"JOHN DOE", "GONE.TXT", "NO"}});
  std::vector<std::string> env = DoorEnvironment("/nowhere/tty");
  const std::string report = dir.path() + "/allocations";
  SetVariable(env, "TORVIK_ALLOC_REPORT", report);
  RemoveVariable(env, "TZ");
  PrivateSystemLog log;

  std::vector<std::string> line = log.Wrap({TORVIK_COUNTED_DOOR});
  const std::string program = line.front();
  line.erase(line.begin());
  const ToolRun run = RunToolInEnvironment(program, line, env);

  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const std::string portMissing =
      "flagdoor: COM1: port not available (/nowhere/tty: not found); the caller's notice was "
      "skipped\n";  // the opening notices and the one of the flag found
  EXPECT_EQ(log.TakeAsLines(),
            portMissing + portMissing +
                "flagdoor: GONE.TXT: not found; the flags of JOHN DOE for it are cleared\n");
  EXPECT_EQ(ReadFileBytes(report), "main\ntzset\n");
#endif
}

// A node folder, a DOOR32.SYS that puts the caller on the door's own standard output (so the
// door adds TORVIK_COM1 to its environment itself), a packet per user, and no COMSPEC: the
// door finds the interpreter beside itself. Then the same caller as another board writes the
// file (LF line ends, comm type 0) with --port stdio and a packet folder the door makes.
TEST(DoorNoHeap, ANodeWithDoor32OnTheStandardStreamsAllocatesNothing) {
#if defined(TORVIK_SANITIZE) || !defined(TORVIK_COUNTED_DOOR)
  GTEST_SKIP() << "the sanitizers bring their own allocator";
#else
  TempDir dir;
  std::filesystem::create_directory("node");
  WriteFileBytes("A.TXT", "a");
  std::vector<std::string> env = DoorEnvironment("");
  RemoveVariable(env, "TORVIK_COM1");
  RemoveVariable(env, "COMSPEC");
  std::filesystem::create_directory("bin");
  std::filesystem::copy_file(TORVIK_COUNTED_DOOR, "bin/flagdoor");
  for (const char* tool : {"doscmd", "pkzip"}) {
    std::filesystem::copy_file(std::string(TORVIK_BIN_DIR) + "/" + tool,
                               std::string("bin/") + tool);
  }
  const std::string report = dir.path() + "/allocations";
  SetVariable(env, "TORVIK_ALLOC_REPORT", report);

  struct Shape {
    std::string drop;
    std::vector<std::string> args;
    std::string packet;
  };
  for (const Shape& shape :
       {Shape{"2\r\n-1\r\n38400\r\nBBS\r\n42\r\nJohn Doe\r\njdoe\r\n20\r\n60\r\n1\r\n1\r\n",
              {"--node", "node", "--packet", "P{user}"},
              "node/P42.QWK"},
        Shape{"0\n5\n38400\nBBS\n42\nJohn Doe\njdoe\n20\n60\n1\n1\n",
              {"--node", "node", "--packet", "QWK/{user}", "--port", "stdio"},
              "node/QWK/42.QWK"}}) {
    SCOPED_TRACE(shape.packet);
    WriteFileBytes("node/door32.sys", shape.drop);
    WriteFlagList({{"JDOE", "A.TXT", "NO"}});
    std::filesystem::remove(report);

    const ProgramRun run = RunBinary(dir.path() + "/bin/flagdoor", shape.args, env);

    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(PacketEntries(shape.packet), std::vector<std::string>{"A.TXT"});
    EXPECT_NE(run.output.find("*** TORVIK Done! "), std::string::npos) << run.output;
    EXPECT_EQ(ReadFileBytes(report), "main\ntzset\n");
  }
#endif
}

}  // namespace
