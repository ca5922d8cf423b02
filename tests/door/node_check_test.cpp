// flagdoor --check on a node: one line per check, the exit status 0 only when all pass, and
// nothing sent, written or changed, whatever the set-up.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/door/door_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

class NodeCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFileBytes("VELDRA.CFG", VeldraCfg("JOHNBBS"));
    WriteFileBytes("SFDOORS.DAT", SfDoors("John Doe", "1"));
    WriteFileBytes("A.TXT", "a");
    WriteFlagList({{"MARY", "GONE.TXT", "NO"}, {"JOHN DOE", "A.TXT", "YES"}});
  }
  ProgramRun Check() {
    return RunBinary(std::string(TORVIK_BIN_DIR) + "/flagdoor", {"--check"}, env);
  }
  TempDir dir;
  Pty pty;
  std::vector<std::string> env = DoorEnvironment(pty.SlavePath());
};

TEST_F(NodeCheck, AGoodNodePassesEveryCheckAndNothingChanges) {
  const auto before = DirectorySnapshot();
  const ProgramRun run = Check();
  EXPECT_EQ(run.status, 0) << run.output;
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
  EXPECT_EQ(pty.Drain(), "");
}

TEST_F(NodeCheck, APortOnTheDoorsStandardOutputIsLookedAtThere) {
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
    std::function<void(std::vector<std::string>&)> breakIt;
    std::string line;
  };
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
         RemoveVariable(e, "COMSPEC");
         std::filesystem::create_directory("alone");
         std::filesystem::copy_file(std::string(TORVIK_BIN_DIR) + "/flagdoor", "alone/flagdoor");
       },
       "FAIL  COMSPEC is not set and no doscmd is installed beside flagdoor"},
      {"no SFDOORS.DAT", [](auto&) { std::filesystem::remove("SFDOORS.DAT"); },
       "FAIL  SFDOORS.DAT not found"},
      {"directory as port", [](auto& e) { SetVariable(e, "TORVIK_COM1", "/tmp"); },
       "FAIL  port COM1: /tmp (from TORVIK_COM1) is a directory, not a device"},
      {"flagged file on an unmapped drive",
       [](auto&) {
         WriteFlagList({{"JOHN DOE", "D:\\FILES\\NEWS.ZIP", "NO"}});
       },
       "FAIL  flagged file \"D:\\FILES\\NEWS.ZIP\": drive D: is not mapped; set TORVIK_DRIVE_D"},
      {"read-only log",
       [](auto&) {
         WriteFileBytes("torvik.LOG", "earlier\r\n");
         MakeReadOnly("torvik.LOG");
       },
       "FAIL  torvik.LOG cannot be opened for appending"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir scratch;
    SetUp();
    std::vector<std::string> broken = env;
    c.breakIt(broken);
    const auto before = DirectorySnapshot();
    const std::string door = FileExists("alone/flagdoor")
                                 ? scratch.path() + "/alone/flagdoor"
                                 : std::string(TORVIK_BIN_DIR) + "/flagdoor";
    const ProgramRun run = RunBinary(door, {"--check"}, broken);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find(c.line), std::string::npos) << run.output;
    EXPECT_EQ(DirectorySnapshot(), before);
  }
  EXPECT_EQ(pty.Drain(), "");
}

}  // namespace
