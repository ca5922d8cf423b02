// flagdoor --check on what the door would trip on without a word: settings it does not take,
// an interpreter that is not ours, a packet this user cannot write, a caller's name no flag can
// match, and which of missing, read-only or held a flagged file is.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/door/door_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

// Runs the door with --check as a separate process on a small board in a temporary directory, then
// looks at its exit status and the lines it prints. The fixture lays out a board that passes, with
// one caller, one flag and one file. The table test spoils one thing at a time and expects status
// 1, while the other two tests cover the unspoiled board and a packet folder that another user
// cannot write.
const std::string kFlagdoor = std::string(TORVIK_BIN_DIR) + "/flagdoor";

class NodeCheckSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFileBytes("VELDRA.CFG", VeldraCfg("JOHNBBS"));
    WriteFileBytes("SFDOORS.DAT", SfDoors("John Doe", "1"));
    WriteFileBytes("A.TXT", "a");
    WriteFlagList({{"JOHN DOE", "A.TXT", "NO"}});
  }
  TempDir dir;
  Pty pty;
  // Members are initialised in the order they are declared, so env must stay below pty, whose path
  // it takes.
  std::vector<std::string> env = DoorEnvironment(pty.SlavePath());
};

TEST_F(NodeCheckSettings, EachIsNamedAndFailsTheCheck) {
  struct Case {
    const char* what;
    // Changes the case's copy of the environment, the board's files in the working directory, or
    // both.
    std::function<void(std::vector<std::string>&)> breakIt;
    // Searched for as a substring of the output, so a case may give only the part of the message
    // it pins.
    std::string line;
  };
  const std::vector<Case> cases = {
      {"a shell as COMSPEC", [](auto& e) { SetVariable(e, "COMSPEC", "/bin/sh"); },
       "WARN  COMSPEC=/bin/sh is not doscmd"},
      {"a timeout that is no number", [](auto& e) { SetVariable(e, "TORVIK_WRITE_TIMEOUT", "5s"); },
       "WARN  TORVIK_WRITE_TIMEOUT=5s is not a number of seconds"},
      {"a console word not taken", [](auto& e) { SetVariable(e, "TORVIK_CONSOLE", "NONE"); },
       "WARN  TORVIK_CONSOLE=NONE: only none is taken"},
      {"an unknown charset", [](auto& e) { SetVariable(e, "TORVIK_CHARSET", "latin1"); },
       "WARN  TORVIK_CHARSET=latin1 is none of utf8, ascii or cp437"},
      {"a caller longer than 30",
       [](auto&) { WriteFileBytes("SFDOORS.DAT", SfDoors(std::string(31, 'x'), "1")); },
       "WARN  caller \"" + std::string(31, 'X') + "\" is longer than 30 characters"},
      {"a caller ending in a blank",
       [](auto&) { WriteFileBytes("SFDOORS.DAT", SfDoors("John Doe ", "1")); },
       "WARN  caller \"JOHN DOE \" ends in a blank"},
      {"a caller line of a megabyte",
       [](auto&) { WriteFileBytes("SFDOORS.DAT", SfDoors(std::string(1 << 20, 'y'), "1")); },
       "is longer than 30 characters: no flag can match it"},
      {"a read-only packet",
       [](auto&) {
         WriteFileBytes("JOHNBBS.QWK", "");
         MakeReadOnly("JOHNBBS.QWK");
       },
       "FAIL  packet \"JOHNBBS.QWK\": JOHNBBS.QWK cannot be written by this user"},
      {"a node folder too deep for the archiver's command",
       [](auto& e) {
         // With 80 characters of folder, a slash and JOHNBBS.QWK, the packet path has 92. The tail
         // "/c pkzip PACKET FILE -o" then comes to 126 with a file name of 21.
         const std::string node(80, 'n');
         std::filesystem::create_directory(node);
         std::filesystem::copy_file("VELDRA.CFG", node + "/VELDRA.CFG");
         std::filesystem::copy_file("SFDOORS.DAT", node + "/SFDOORS.DAT");
         SetVariable(e, "TORVIK_NODE", node);
       },
       "JOHNBBS.QWK\": a flagged file name of more than 21 characters does not fit"},
      {"a read-only flagged file", [](auto&) { MakeReadOnly("A.TXT"); },
       "FAIL  flagged file \"A.TXT\" is read-only (chmod u+w)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // SetUp writes by relative names, so running it again after scratch is made gives each case a
    // fresh board, untouched by the files the case before it spoiled.
    TempDir scratch;
    SetUp();
    std::vector<std::string> broken = env;
    c.breakIt(broken);
    // Taken after breakIt, so that only changes made by the check itself would show: --check must
    // leave the directory as it was.
    const auto before = DirectorySnapshot();
    const ProgramRun run = RunBinary(kFlagdoor, {"--check"}, broken);
    // A WARN line fails the check just as a FAIL line does.
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find(c.line), std::string::npos) << run.output;
    EXPECT_EQ(DirectorySnapshot(), before);
  }
}

TEST_F(NodeCheckSettings, OneFlagIsOneFlag) {
  const ProgramRun run = RunBinary(kFlagdoor, {"--check"}, env);
  EXPECT_EQ(run.status, 0) << run.output;
  // The line end belongs to the match, so "1 flags" would not pass.
  EXPECT_NE(run.output.find("readable and writable: 1 flag\n"), std::string::npos) << run.output;
}

// Root writes anywhere: the folder's permission shows only for another user.
TEST_F(NodeCheckSettings, APacketFolderTheDoorsUserCannotWriteFails) {
  if (geteuid() != 0 || !FileExists("/usr/bin/setpriv")) GTEST_SKIP() << "needs root and setpriv";
  // Made by root and left out of the chmod calls below, so its mode is what keeps nobody from
  // creating the packet.
  std::filesystem::create_directory("QWK");
  WriteFileBytes("VELDRA.CFG", VeldraCfg("QWK/JOHNBBS"));
  chmod(dir.path().c_str(), 0777);  // the board's files stay open to the door's user
  for (const char* file : {"TORVIK.LST", "A.TXT", "VELDRA.CFG", "SFDOORS.DAT"}) chmod(file, 0666);
  chmod(pty.SlavePath().c_str(), 0666);
  const ProgramRun run = RunBinary(
      "/usr/bin/setpriv",
      {"--reuid", "nobody", "--regid", "nogroup", "--clear-groups", kFlagdoor, "--check"}, env);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("FAIL  packet \"QWK/JOHNBBS.QWK\": QWK/JOHNBBS.QWK cannot be written "
                            "by this user"),
            std::string::npos)
      << run.output;
  // Shows that the list is still open to nobody, so the failure is not a board shut off as a
  // whole.
  EXPECT_NE(run.output.find("OK    TORVIK.LST readable and writable"), std::string::npos)
      << run.output;
}

}  // namespace
