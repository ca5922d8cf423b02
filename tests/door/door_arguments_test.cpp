// --help and --version of all four programs, on a node set up for a real delivery: each
// answers on standard output, ends with status 0, and leaves every file and the caller's port
// as they were. Any other argument is ignored, as a BBS passes its own.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/door/door_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

class InfoArguments : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFileBytes("VELDRA.CFG", VeldraCfg("JOHNBBS"));
    WriteFileBytes("SFDOORS.DAT", SfDoors("John Doe", "1"));
    WriteFileBytes("REPORT.TXT", "the report");
    WriteFlagList({{"JOHN DOE", "REPORT.TXT", "YES"}});
  }
  TempDir dir;
  Pty pty;
  std::vector<std::string> env = DoorEnvironment(pty.SlavePath());
};

TEST_F(InfoArguments, AnswerWithoutTouchingAnyFile) {
  const std::map<std::string, std::string> before = DirectorySnapshot();
  struct Case {
    std::string program, argument, expected;
  };
  const std::vector<Case> cases = {
      {"flagdoor", "--help", "Usage: flagdoor"},
      {"flagdoor", "-h", "TORVIK_COM1"},
      {"flagdoor", "--help", "TORVIK_WRITE_TIMEOUT"},
      {"flagdoor", "--version", "flagdoor (TORVIK) "},
      {"flagmgr", "--help", "Usage: flagmgr"},
      {"flagmgr", "-h", "Usage: flagmgr"},
      {"flagmgr", "--version", "flagmgr (TORVIK) "},
      {"doscmd", "--help", "Usage: doscmd /c"},
      {"doscmd", "--version", "doscmd (TORVIK) "},
      {"pkzip", "--help", "Usage: pkzip ZIPFILE"},
      {"pkzip", "--version", "pkzip (TORVIK) "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program + " " + c.argument);
    const ProgramRun run =
        RunBinary(std::string(TORVIK_BIN_DIR) + "/" + c.program, {c.argument}, env);
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.output.find(c.expected), std::string::npos) << run.output;
    if (c.argument != "--version") {
      EXPECT_NE(run.output.find("README.md"), std::string::npos);
    }
    EXPECT_EQ(DirectorySnapshot(), before);
    EXPECT_EQ(pty.Drain(), "");
  }
}

// A help text that cannot be written is a failure, not an answer.
TEST_F(InfoArguments, AnAnswerThatCannotBeWrittenFails) {
  for (const char* program : {"flagdoor", "flagmgr", "doscmd", "pkzip"}) {
    const std::string command =
        std::string(TORVIK_BIN_DIR) + "/" + program + " --help >/dev/full 2>/dev/null";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << program;
    EXPECT_EQ(WEXITSTATUS(status), 1) << program;
  }
}

TEST_F(InfoArguments, TheDoorIgnoresAnyOtherArgument) {
  const ProgramRun run =
      RunBinary(std::string(TORVIK_BIN_DIR) + "/flagdoor", {"3", "/N1", "-help"}, env);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(ReadFlags(), std::vector<Flag>{});
  EXPECT_EQ(PacketEntries("JOHNBBS.QWK"), std::vector<std::string>{"REPORT.TXT"});
}

}  // namespace
