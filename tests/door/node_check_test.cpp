// flagdoor --check on a node: one line per check, the exit status 0 only when all pass, and
// nothing sent, written or changed, whatever the set-up; also what the door would trip on
// without a word (settings it does not take, an interpreter that is not ours, a packet this
// user cannot write, a caller's name no flag can match).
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

// Runs the built flagdoor with --check against a small board made in a temporary folder, then
// judges it by exit status, report text and a before-and-after snapshot of the folder. SetUp lays
// down a board on which the checks pass, and each test bends the files or the environment before
// the run. The table test builds that board again in a fresh folder for each case, applies one
// mistake and looks for the line that reports it. A pty stands in for the caller's port, so
// reading it afterwards shows whether the check sent anything.
class NodeCheck : public ::testing::Test {
 protected:
  // The table test also calls this by hand for each case, so it must write the whole board by
  // relative names and lean on nothing left by an earlier run.
  void SetUp() override {
    WriteFileBytes("VELDRA.CFG", VeldraCfg("JOHNBBS"));
    WriteFileBytes("SFDOORS.DAT", SfDoors("John Doe", "1"));
    WriteFileBytes("A.TXT", "a");
    // GONE.TXT is never created. Its flag belongs to MARY while the drop file names John Doe, so a
    // check that looked at other callers' flags would fail on it.
    WriteFlagList({{"MARY", "GONE.TXT", "NO"}, {"JOHN DOE", "A.TXT", "YES"}});
  }
  // Passes env as it stands at the call, so a test must change its variables first.
  ProgramRun Check() {
    return RunBinary(std::string(TORVIK_BIN_DIR) + "/flagdoor", {"--check"}, env);
  }
  TempDir dir;
  Pty pty;
  // Members are initialised in the order they are declared: pty must stay above env, which takes
  // the slave's path from it.
  std::vector<std::string> env = DoorEnvironment(pty.SlavePath());
};

TEST_F(NodeCheck, AGoodNodePassesEveryCheckAndNothingChanges) {
  // Taken after SetUp has written the board, so a difference later can come only from the run.
  const auto before = DirectorySnapshot();
  const ProgramRun run = Check();
  EXPECT_EQ(run.status, 0) << run.output;
  // The flag count is of the whole list, both MARY's and John Doe's, while the file lookup names
  // just the caller's A.TXT. The drop file's "John Doe" is reported in capitals, the form the flag
  // list uses.
  for (const std::string& line : std::vector<std::string>{
           "OK    VELDRA.CFG: packet \"JOHNBBS.QWK\"", "OK    SFDOORS.DAT: caller \"JOHN DOE\"",
           "OK    COMSPEC=", "OK    pkzip found", "OK    zip found on PATH",
           "OK    port COM1: " + pty.SlavePath() + " (from TORVIK_COM1) opens",
           "OK    TORVIK.LST readable and writable: 2 flags", "OK    flagged file \"A.TXT\" found",
           "All checks passed."}) {
    EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
  }
  EXPECT_EQ(run.output.find("GONE.TXT"), std::string::npos);  // another user's flag
  EXPECT_EQ(DirectorySnapshot(), before);
  // The port was opened for the check, yet not a byte may have reached the caller's side.
  EXPECT_EQ(pty.Drain(), "");
}

TEST_F(NodeCheck, APortOnTheDoorsStandardOutputIsLookedAtThere) {
  // /dev/stdout is resolved inside the door's own process, so the port here is whatever standard
  // output the door was started with, not the fixture's pty.
  SetVariable(env, "TORVIK_COM1", "/dev/stdout");
  const ProgramRun run = Check();
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("OK    port COM1: /dev/stdout (from TORVIK_COM1) opens"),
            std::string::npos)
      << run.output;
}

// Each set-up mistake: the line that names it and what to set; the status is 1.
TEST_F(NodeCheck, EachMistakeIsNamedWithWhatToSet) {
  struct Case {
    const char* what;
    // Gets the case's own copy of the environment and runs inside the case's folder, so a mistake
    // may be made in variables, in files or in both.
    std::function<void(std::vector<std::string>&)> breakIt;
    // Searched for anywhere in the output, so a case may give just the middle of a line, as the
    // one with the deep node folder does.
    std::string line;
  };
  // Length cases sit past their limits: 37 characters against 36 for the packet, 31 against 30 for
  // the caller, and "/" plus 300, so 301, against 255 for COMSPEC.
  const std::vector<Case> cases = {
      {"empty COMSPEC", [](auto& e) { SetVariable(e, "COMSPEC", ""); },
       "FAIL  COMSPEC is empty: set COMSPEC to the Linux path of doscmd"},
      {"DOS COMSPEC", [](auto& e) { SetVariable(e, "COMSPEC", "C:\\COMMAND.COM"); },
       "FAIL  COMSPEC=C:\\COMMAND.COM is a DOS path"},
      {"COMSPEC too long", [](auto& e) { SetVariable(e, "COMSPEC", "/" + std::string(300, 'c')); },
       "FAIL  COMSPEC is longer than 255 characters"},
      {"packet too long",
       [](auto&) { WriteFileBytes("VELDRA.CFG", VeldraCfg(std::string(37, 'P'))); },
       "FAIL  VELDRA.CFG: line 5 \"" + std::string(37, 'P') + "\" is longer than 36 characters"},
      {"no pkzip",
       [](auto& e) {
         // The interpreter looks beside itself first: a lone copy has no pkzip there.
         std::filesystem::create_directory("lone");
         std::filesystem::copy_file(std::string(TORVIK_BIN_DIR) + "/doscmd", "lone/doscmd");
         SetVariable(e, "COMSPEC", std::filesystem::absolute("lone/doscmd").string());
         // Drops the folder of our own programs from PATH. The case holds as long as the system
         // folders have no pkzip.
         SetVariable(e, "PATH", "/usr/bin:/bin");
       },
       "FAIL  pkzip not found on PATH"},
      {"missing port device", [](auto& e) { SetVariable(e, "TORVIK_COM1", "/no/such/tty"); },
       "FAIL  port COM1: /no/such/tty (from TORVIK_COM1) does not open"},
      {"port descriptor not open", [](auto& e) { SetVariable(e, "TORVIK_COM1", "/dev/fd/77"); },
       "FAIL  port COM1: /dev/fd/77 (from TORVIK_COM1) does not open"},
      {"unmapped drive", [](auto&) { WriteFileBytes("VELDRA.CFG", VeldraCfg("C:\\QWK\\JOHNBBS")); },
       "FAIL  packet \"C:\\QWK\\JOHNBBS.QWK\": drive C: is not mapped; set TORVIK_DRIVE_C"},
      {"missing packet folder", [](auto&) { WriteFileBytes("VELDRA.CFG", VeldraCfg("QWK/J")); },
       "FAIL  packet \"QWK/J.QWK\": its folder does not exist"},
      {"LF line ends", [](auto&) { WriteFileBytes("SFDOORS.DAT", "1\nJohn Doe\n3\n4\n5\n1\n"); },
       "WARN  SFDOORS.DAT has line ends of LF alone: the door reads the whole file as its line "
       "1, so the caller is \"\" and the port COM"},
      {"missing flagged file", [](auto&) { std::filesystem::remove("A.TXT"); },
       "FAIL  flagged file \"A.TXT\" is missing"},
      {"read-only flag list", [](auto&) { MakeReadOnly("TORVIK.LST"); },
       "FAIL  TORVIK.LST cannot be opened for reading and writing"},
      // A packet named only ".QWK" would be a hidden file nobody sends.
      {"empty line 5", [](auto&) { WriteFileBytes("VELDRA.CFG", VeldraCfg("")); },
       "FAIL  VELDRA.CFG: line 5 \"\" names no packet"},
      {"VELDRA.CFG with LF line ends",
       [](auto&) { WriteFileBytes("VELDRA.CFG", "1\n2\n3\n4\nJOHNBBS\n"); },
       "names no packet (nothing before \".QWK\"): no file is sent; the file has line ends of LF "
       "alone"},
      {"no COMSPEC and no doscmd beside the door",
       [](auto& e) {
         // Removed, not emptied: an empty COMSPEC is a different mistake with its own line, the
         // first case of the table.
         RemoveVariable(e, "COMSPEC");
         std::filesystem::create_directory("alone");
         // The usual door has doscmd as its neighbour in the build folder, so a copy in a folder
         // by itself is needed. The loop below runs this copy when it finds it.
         std::filesystem::copy_file(std::string(TORVIK_BIN_DIR) + "/flagdoor", "alone/flagdoor");
       },
       "FAIL  COMSPEC is not set and no doscmd is installed beside flagdoor"},
      {"no SFDOORS.DAT", [](auto&) { std::filesystem::remove("SFDOORS.DAT"); },
       "FAIL  SFDOORS.DAT not found"},
      // /dev/zero never ends: read for lines, it would be read for ever.
      {"a character device as SFDOORS.DAT",
       [](auto&) {
         // create_symlink throws when the name is already taken, so SetUp's file has to go first.
         std::filesystem::remove("SFDOORS.DAT");
         std::filesystem::create_symlink("/dev/zero", "SFDOORS.DAT");
       },
       "FAIL  SFDOORS.DAT not found or not readable"},
      {"a character device as VELDRA.CFG",
       [](auto&) {
         std::filesystem::remove("VELDRA.CFG");
         std::filesystem::create_symlink("/dev/zero", "VELDRA.CFG");
       },
       "FAIL  VELDRA.CFG not found or not readable"},
      {"directory as port", [](auto& e) { SetVariable(e, "TORVIK_COM1", "/tmp"); },
       "FAIL  port COM1: /tmp (from TORVIK_COM1) is a directory, not a device"},
      {"flagged file on an unmapped drive",
       [](auto&) {
         // Replaces the whole list from SetUp, leaving this flag as the one to check.
         WriteFlagList({{"JOHN DOE", "D:\\FILES\\NEWS.ZIP", "NO"}});
       },
       "FAIL  flagged file \"D:\\FILES\\NEWS.ZIP\": drive D: is not mapped; set TORVIK_DRIVE_D"},
      {"read-only log",
       [](auto&) {
         // The log must exist before its permissions can be taken away; SetUp makes none.
         WriteFileBytes("torvik.LOG", "earlier\r\n");
         MakeReadOnly("torvik.LOG");
       },
       "FAIL  torvik.LOG cannot be opened for appending"},
      // What the door would trip on without a word.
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
         // The name is VELDRA.CFG's JOHNBBS plus ".QWK". A packet that does not exist yet passes,
         // as on the good node, so it is created here first.
         WriteFileBytes("JOHNBBS.QWK", "");
         MakeReadOnly("JOHNBBS.QWK");
       },
       "FAIL  packet \"JOHNBBS.QWK\": JOHNBBS.QWK cannot be written by this user"},
      {"a node folder too deep for the archiver's command",
       [](auto& e) {
         // The folder's 80 characters, a "/" and the 11 of JOHNBBS.QWK make a packet path of 92,
         // which leaves little room for a file name.
         const std::string node(80, 'n');
         std::filesystem::create_directory(node);
         // The node's two files are looked for in the node folder, so they must be there too; the
         // flag list and A.TXT stay in the board's folder.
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
    // A new folder for each case keeps one mistake from showing up in the next. It must exist
    // before SetUp, whose relative names land in it.
    TempDir scratch;
    SetUp();
    std::vector<std::string> broken = env;
    c.breakIt(broken);
    // Taken after the mistake is made, so the mistake itself does not count as a change by the
    // door.
    const auto before = DirectorySnapshot();
    const std::string door = FileExists("alone/flagdoor")
                                 ? scratch.path() + "/alone/flagdoor"
                                 : std::string(TORVIK_BIN_DIR) + "/flagdoor";
    const ProgramRun run = RunBinary(door, {"--check"}, broken);
    // Cases that expect a WARN line are held to 1 as well: a warning is enough to keep the status
    // from being 0.
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find(c.line), std::string::npos) << run.output;
    EXPECT_EQ(DirectorySnapshot(), before);
  }
  // The pty outlives the loop, so one look at the end covers the runs of all cases that left the
  // port on it.
  EXPECT_EQ(pty.Drain(), "");
}

TEST_F(NodeCheck, OneFlagIsOneFlag) {
  WriteFlagList({{"JOHN DOE", "A.TXT", "NO"}});
  const ProgramRun run = Check();
  EXPECT_EQ(run.status, 0) << run.output;
  // The line end is part of the search: without it "1 flags" would match too.
  EXPECT_NE(run.output.find("readable and writable: 1 flag\n"), std::string::npos) << run.output;
}

// Root writes anywhere: the folder's permission shows only for another user.
TEST_F(NodeCheck, APacketFolderTheDoorsUserCannotWriteFails) {
  // Only root can switch to another user, and setpriv is the tool that does it here.
  if (geteuid() != 0 || !FileExists("/usr/bin/setpriv")) GTEST_SKIP() << "needs root and setpriv";
  // Made by root and left out of the chmod calls below, so under a usual umask such as 022 it is
  // 0755 and other users cannot write in it.
  std::filesystem::create_directory("QWK");
  WriteFileBytes("VELDRA.CFG", VeldraCfg("QWK/JOHNBBS"));
  chmod(dir.path().c_str(), 0777);  // the board's files stay open to the door's user
  for (const char* file : {"TORVIK.LST", "A.TXT", "VELDRA.CFG", "SFDOORS.DAT"}) chmod(file, 0666);
  // The port is opened by the other user too; without this the check could fail for the port as
  // well.
  chmod(pty.SlavePath().c_str(), 0666);
  // Clearing the supplementary groups matters: a group kept from root could still give access to
  // the folder.
  const ProgramRun run = RunBinary("/usr/bin/setpriv",
                                   {"--reuid", "nobody", "--regid", "nogroup", "--clear-groups",
                                    std::string(TORVIK_BIN_DIR) + "/flagdoor", "--check"},
                                   env);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("FAIL  packet \"QWK/JOHNBBS.QWK\": QWK/JOHNBBS.QWK cannot be written "
                            "by this user"),
            std::string::npos)
      << run.output;
  // Shows that this user does reach the board's own files, so the failure above comes from the
  // packet's folder and not from a board closed to the user altogether.
  EXPECT_NE(run.output.find("OK    TORVIK.LST readable and writable"), std::string::npos)
      << run.output;
}

}  // namespace
