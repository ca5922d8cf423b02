// The real flagdoor on a node whose local screen nobody sees (TORVIK_CONSOLE=none, as the
// fixture runs it): every warning and failure of the screen also reaches standard error as
// one line naming the program, the file and the cause, and nothing else does.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "tests/door/door_fixture.h"
#include "tests/door/door_program_fixture.h"
#include "tests/support/flag_list_file.h"
#include "tests/support/private_system_log.h"
#include "tests/support/run_tool.h"
#include "tests/support/temp_dir.h"

using namespace door_program_test;

namespace {

struct WarningCase {
  const char* what;
  std::function<void(std::vector<std::string>& env)> arrange;
  std::string errors;  // a regular expression for the whole of standard error
  // What the system log receives, "flagdoor: FILE: CAUSE" a line: the lines of standard
  // error when null.
  const char* logged = nullptr;
};

// Shown by its name in test listings, not as raw bytes.
void PrintTo(const WarningCase& c, std::ostream* out) {
  *out << c.what;
}

class DoorWarnings : public DoorProgramTest, public ::testing::WithParamInterface<WarningCase> {};

TEST_P(DoorWarnings, ReachStandardErrorAsOneLineEach) {
  const WarningCase& c = GetParam();
  WriteFileBytes("A.TXT", "a");
  WriteFlagList({{"JOHN DOE", "A.TXT", "NO"}});
  c.arrange(env);

  const ProgramRun run = Run();

  EXPECT_TRUE(std::regex_match(run.errors, std::regex(c.errors))) << run.errors;
}

// The same lines reach the system log, through the real /dev/log: a warning as user.warning,
// the run-time error report as user.err; standard error is as it is without a log.
TEST_P(DoorWarnings, ReachTheSystemLogToo) {
  if (!PrivateSystemLog::Available()) GTEST_SKIP() << "no mount namespace to be had here";
  const WarningCase& c = GetParam();
  WriteFileBytes("A.TXT", "a");
  WriteFlagList({{"JOHN DOE", "A.TXT", "NO"}});
  c.arrange(env);
  PrivateSystemLog log;

  std::vector<std::string> line = log.Wrap({WithSeams("flagdoor")});
  const std::string program = line.front();
  line.erase(line.begin());
  const ToolRun run = RunToolInEnvironment(program, line, env);

  EXPECT_TRUE(std::regex_match(run.err, std::regex(c.errors))) << run.err;
  const std::vector<SystemLogEntry> entries = log.Take();
  std::string logged;
  for (const SystemLogEntry& entry : entries) {
    logged += entry.ident + ": " + entry.message + "\n";
    const bool runError = entry.message.find("Runtime error") != std::string::npos;
    EXPECT_EQ(entry.priority, runError ? 8 + 3 : 8 + 4) << entry.message;
  }
  EXPECT_EQ(logged, c.logged != nullptr ? c.logged : run.err);
}

// A door that finds the list locked by another program says so on standard error once, and
// delivers once the lock is free.
TEST_F(DoorProgramTest, AWaitForTheListReachesStandardErrorOnce) {
  WriteFileBytes("A.TXT", "a");
  WriteFlagList({{"JOHN DOE", "A.TXT", "NO"}});
  const int lockFile = open("TORVIK.LCK", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  struct flock listLock {};  // byte 0, the list lock, and no caller's or packet's byte
  listLock.l_type = F_WRLCK;
  listLock.l_whence = SEEK_SET;
  listLock.l_len = 1;
  ASSERT_EQ(fcntl(lockFile, F_OFD_SETLK, &listLock), 0);

  const pid_t door =
      StartBinary("/bin/sh", {"-c", "exec \"$0\" 2>ERRORS", TORVIK_BIN_DIR "/flagdoor"}, env);
  const std::string waiting = "flagdoor: TORVIK.LST: in use; waiting for it\n";
  EXPECT_TRUE(WaitUntil([&] { return ReadFileBytes("ERRORS") == waiting; }))
      << ReadFileBytes("ERRORS");
  close(lockFile);

  EXPECT_EQ(WaitForProgram(door), 0);
  EXPECT_EQ(ReadFileBytes("ERRORS"), waiting);
  EXPECT_EQ(PacketEntries(kPacket), std::vector<std::string>{"A.TXT"});
  EXPECT_TRUE(ReadFlags().empty());
}

// A delivery made (packet flushed, flags cleared) whose log line then finds the disk full ends
// with the run-time error report, as any failure of the log; standard error says first that
// the file was delivered, so that the status is not read as a door that did nothing.
TEST_F(DoorProgramTest, ALogLineThatFailsAfterTheDeliverySaysTheFileWasDelivered) {
  WriteFileBytes("A.TXT", "a");
  WriteFlagList({{"JOHN DOE", "A.TXT", "NO"}});
  WriteFileBytes("torvik.LOG", std::string(512, 'x'));  // the file size limit below, reached

  const ToolRun run = RunToolInEnvironment(
      "/bin/sh", {"-c", "ulimit -f 1; exec \"$0\"", WithSeams("flagdoor")}, env);

  EXPECT_EQ(run.status, 101);
  EXPECT_TRUE(std::regex_search(run.out, std::regex("Runtime error 101 at [0-9A-F:]{9}\\.")))
      << run.out;
  EXPECT_TRUE(std::regex_match(
      run.err, std::regex("flagdoor: A\\.TXT: delivered to JOHN DOE \\(the packet holds it\\); "
                          "the failure below came after\n"
                          "flagdoor: torvik\\.LOG: disk full \\(Runtime error 101 at "
                          "[0-9A-F:]{9}\\.\\)\n")))
      << run.err;
  EXPECT_EQ(PacketEntries(kPacket), std::vector<std::string>{"A.TXT"});
  EXPECT_TRUE(ReadFlags().empty());
}

const std::string kNoZip = TORVIK_BIN_DIR;  // finds pkzip, but no zip

INSTANTIATE_TEST_SUITE_P(
    Door, DoorWarnings,
    ::testing::Values(
        WarningCase{"delivered", [](auto&) {}, ""},
        WarningCase{"no_list", [](auto&) { std::remove("TORVIK.LST"); }, ""},
        WarningCase{"veldra_missing", [](auto&) { std::remove("VELDRA.CFG"); },
                    "flagdoor: VELDRA\\.CFG: not found; nothing done\n"},
        WarningCase{"sfdoors_missing", [](auto&) { std::remove("SFDOORS.DAT"); },
                    "flagdoor: SFDOORS\\.DAT: not found; nothing done\n"},
        // /dev/zero never ends: read for lines, it would be read for ever.
        WarningCase{"veldra_a_character_device",
                    [](auto&) {
                      std::remove("VELDRA.CFG");
                      ASSERT_EQ(symlink("/dev/zero", "VELDRA.CFG"), 0);
                    },
                    "flagdoor: VELDRA\\.CFG: not a regular file \\(a character device\\); "
                    "nothing done\n"},
        WarningCase{"sfdoors_a_character_device",
                    [](auto&) {
                      std::remove("SFDOORS.DAT");
                      ASSERT_EQ(symlink("/dev/zero", "SFDOORS.DAT"), 0);
                    },
                    "flagdoor: SFDOORS\\.DAT: not a regular file \\(a character device\\); "
                    "nothing done\n"},
        WarningCase{"flagged_file_missing_and_to_be_erased",
                    [](auto&) {
                      std::remove("A.TXT");
                      WriteFlagList({{"JOHN DOE", "A.TXT", "YES"}});
                    },
                    "flagdoor: A\\.TXT: not found; the flags of JOHN DOE for it are cleared\n"
                    "flagdoor: A\\.TXT: not erased after sending: it was never sent\n"},
        WarningCase{"no_interpreter",
                    [](auto& env) { SetVariable(env, "COMSPEC", "/nowhere/doscmd"); },
                    "flagdoor: A\\.TXT: not sent, the flag is kept: the interpreter \\(COMSPEC\\) "
                    "could not be started\n"},
        // An interpreter that fails and says nothing: the status alone.
        WarningCase{"interpreter_fails",
                    [](auto& env) { SetVariable(env, "COMSPEC", "/bin/false"); },
                    "flagdoor: A\\.TXT: not sent, the flag is kept: the archiver ended with "
                    "status 1\n"},
        WarningCase{"no_zip", [](auto& env) { SetVariable(env, "PATH", kNoZip); },
                    "flagdoor: A\\.TXT: not sent, the flag is kept: the archiver ended with "
                    "status 1 \\(pkzip: zip not found on PATH\\)\n"},
        WarningCase{"name_the_archiver_must_not_get",
                    [](auto&) {
                      WriteFileBytes("A|B.TXT", "a");
                      WriteFlagList({{"JOHN DOE", "A|B.TXT", "NO"}});
                    },
                    "flagdoor: A\\|B\\.TXT: not sent, the flag is kept: the file or packet name "
                    "holds <, >, \\| or a control character\n"},
        // Each of the three moments a notice is sent.
        WarningCase{"port_missing",
                    [](auto& env) { SetVariable(env, "TORVIK_COM1", "/nowhere/tty"); },
                    "(flagdoor: COM1: port not available \\(/nowhere/tty: not found\\); "
                    "the caller's notice was skipped\n){3}"},
        WarningCase{"log_read_only",
                    [](auto&) {
                      WriteFileBytes("torvik.LOG", "");
                      MakeReadOnly("torvik.LOG");
                    },
                    "flagdoor: A\\.TXT: delivered to JOHN DOE \\(the packet holds it\\); the "
                    "failure below came after\n"
                    "flagdoor: torvik\\.LOG: read-only \\(Runtime error 005 at "
                    "[0-9A-F]{4}:[0-9A-F]{4}\\.\\)\n"},
        // Standard error is the caller's line: the lines would land among the notices.
        WarningCase{"standard_error_is_the_port",
                    [](auto& env) {
                      SetVariable(env, "TORVIK_COM1", "/dev/stderr");
                      std::remove("A.TXT");
                    },
                    std::regex_replace(kOpening + kFound, std::regex("[.*]"), "\\$&"),
                    "flagdoor: A.TXT: not found; the flags of JOHN DOE for it are cleared\n"},
        WarningCase{"list_linked",
                    [](auto&) {
                      std::rename("TORVIK.LST", "REAL.LST");
                      ASSERT_EQ(symlink("REAL.LST", "TORVIK.LST"), 0);
                    },
                    "flagdoor: TORVIK\\.LST: a symbolic link; nothing done \\(a compaction would "
                    "replace it by a plain file\\)\n"}),
    [](const auto& testInfo) { return std::string(testInfo.param.what); });

}  // namespace
