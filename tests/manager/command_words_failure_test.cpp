// A file that fails under a command word: one line on standard error naming the file and the
// cause, status 1, and the list as it was. Each run is a child process (a death test), since
// the report ends the program; the faults are injected in the child.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "manager/command_words.h"
#include "tests/manager/menu_test_support.h"
#include "tests/seams/dos_fault_table.h"
#include "tests/support/dos_error_print.h"
#include "tests/support/flag_list_file.h"
#include "tests/support/temp_dir.h"

namespace {

// Runs the words in this process, then exits with their status. What a listing printed
// before its failure is not looked at here.
[[noreturn]] void RunAndExit(std::vector<std::string> args) {
  if (!std::freopen("/dev/null", "w", stdout)) std::abort();
  args.insert(args.begin(), "flagmgr");
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  std::exit(RunCommandWord(static_cast<int>(argv.size()), argv.data()));
}

TEST(CommandWordFailures, AreOneLineAndLeaveTheListAsItWas) {
  TempDir dir;
  WriteFileBytes("report.txt", "the report");
  WriteFileBytes("TORVKGRP.2", "alice\r\nbob\r\ncarl\r\n");
  const std::string list =
      RecordBytes("BOB", "REPORT.TXT", "NO") + RecordBytes("ANN", "REPORT.TXT", "YES");
  struct {
    const char* label;
    DosFault fault;
    std::vector<std::string> args;
    std::string message;
  } const cases[] = {
      {"half a lone record stays nowhere",
       {DosOp::Write, "TORVIK.LST", 0, DosError::ShortWrite},
       {"add", "carl", "report.txt"},
       "TORVIK.LST: disk full"},
      // The group is added through TORVIK.NEW, after the list's two records.
      {"a group stops at its second record and the list stays as it was",
       {DosOp::Write, "TORVIK.NEW", 3, DosError::ShortWrite},
       {"add-group", "2", "report.txt"},
       "TORVIK.LST: disk full"},
      {"the group file fails",
       {DosOp::Read, "TORVKGRP.2", 0, DosError::ReadFault},
       {"add-group", "2", "report.txt"},
       "TORVKGRP.2: read fault"},
      // Read again for the records, after the count: the addition is given up.
      {"the group file fails while its records are added",
       {DosOp::Read, "TORVKGRP.2", 2, DosError::ReadFault},
       {"add-group", "2", "report.txt"},
       "TORVKGRP.2: read fault"},
      {"the list cannot be opened",
       {DosOp::Open, "TORVIK.LST", 0, DosError::TooManyOpenFiles},
       {"add", "carl", "report.txt"},
       "TORVIK.LST: too many open files"},
      {"the list cannot be read",
       {DosOp::Read, "TORVIK.LST", 1, DosError::ReadFault},
       {"list"},
       "TORVIK.LST: read fault"},
      // Only a list that is not there is an empty listing; one that cannot be looked at fails.
      {"the list cannot be looked at",
       {DosOp::Find, "TORVIK.LST", 0, DosError::DriveNotReady},
       {"list"},
       "TORVIK.LST: drive not ready"},
      // An input/output error of the disk, in words.
      {"the disk fails",
       {DosOp::Find, "TORVIK.LST", 0, DosError::HardwareFailure},
       {"list"},
       "TORVIK.LST: hardware failure"},
      // Inside the rewrite the report names the list that is being rewritten.
      {"the rewrite of clear fails",
       {DosOp::Write, "TORVIK.NEW", 0, DosError::WriteFault},
       {"clear", "bob"},
       "TORVIK.LST: write fault"},
      // A lock the file server dropped (lost for good, so the fault stays): confirmed once
      // it is taken (the lock file's second lock operation), and again before each change.
      {"the lock is not confirmed once taken",
       {DosOp::Lock, "TORVIK.LCK", 1, DosError::LockViolation, true},
       {"add", "carl", "report.txt"},
       "TORVIK.LCK: the lock was lost (the file server no longer holds it)"},
      {"the lock is lost before the compaction's changes",
       {DosOp::Lock, "TORVIK.LCK", 2, DosError::LockViolation, true},
       {"clear", "bob"},
       "TORVIK.LST: the lock was lost (the file server no longer holds it)"},
      {"the lock is lost before the append",
       {DosOp::Lock, "TORVIK.LCK", 2, DosError::LockViolation, true},
       {"add", "carl", "report.txt"},
       "TORVIK.LST: the lock was lost (the file server no longer holds it) (the records added so "
       "far stay)"},
      {"a failed close of the found file",
       {DosOp::Close, "REPORT.TXT", 0, DosError::WriteFault},
       {"add", "carl", "report.txt"},
       "REPORT.TXT: write fault"},
  };
  for (const auto& c : cases) {
    WriteFileBytes("TORVIK.LST", list);
    EXPECT_EXIT(
        {
          InjectDosFault(c.fault);
          RunAndExit(c.args);
        },
        ::testing::ExitedWithCode(1), ::testing::Eq("flagmgr: " + c.message + "\n"))
        << c.label;
    EXPECT_EQ(ReadFileBytes("TORVIK.LST"), list) << c.label;
  }
}

}  // namespace
