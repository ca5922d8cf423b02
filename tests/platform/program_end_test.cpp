#include "platform/program_end.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/dos_error.h"
#include "platform/process.h"
#include "tests/seams/test_hooks.h"
#include "tests/support/code_location.h"
#include "tests/support/dos_error_print.h"
#include "tests/support/program_exit.h"

namespace {

TEST(ProgramEnd, ReportLineFormat) {
  struct Case {
    DosError code;
    uint32_t location;
    const char* line;
  };
  const Case cases[] = {
      {DosError::FileNotFound, 0x00001234u, "Runtime error 002 at 0000:1234."},
      {DosError::ShortWrite, 0x0012ABCDu, "Runtime error 101 at 0012:ABCD."},
      {DosError::DriveNotReady, 0xFFFF000Fu, "Runtime error 152 at FFFF:000F."},
      {DosError::Ok, 0, "Runtime error 000 at 0000:0000."},
  };
  for (const Case& c : cases) {
    char line[40];
    FormatRunErrorLine(line, c.code, c.location);
    EXPECT_STREQ(line, c.line);
  }
}

int HandlerCalls = 0;
void CountingHandler() {
  ++HandlerCalls;
}

TEST(ProgramEnd, HookSeesRunErrorsAndOrderlyEnds) {
  InstallThrowingExitHook();
  SetProgramEndHandler(CountingHandler);
  HandlerCalls = 0;
  try {
    CheckIo(DosError::Ok);  // no error: returns
    CheckIo(DosError::ShortWrite);
    FAIL() << "CheckIo returned";
  } catch (const ProgramEnded& end) {
    EXPECT_EQ(end.status, DosErrorNumber(DosError::ShortWrite));
    EXPECT_TRUE(end.runError);
    EXPECT_NE(end.location, 0u);
  }
  EXPECT_EQ(HandlerCalls, 1);
  SetProgramEndHandler(CountingHandler);
  try {
    EndProgram(0);
  } catch (const ProgramEnded& end) {
    EXPECT_EQ(end.status, 0);
    EXPECT_FALSE(end.runError);
  }
  EXPECT_EQ(HandlerCalls, 2);
  SetProgramEndHandler(nullptr);
  SetProgramExitHook(nullptr);
}

void Collect(const char* bytes, size_t size, void* context) {
  static_cast<std::string*>(context)->append(bytes, size);
}

TEST(ProgramEnd, ReportNamesTheSourceLine) {
  if (access("/usr/bin/addr2line", X_OK) != 0) GTEST_SKIP() << "no addr2line";
  // A program of its own (tests/run_error_probe) raises the error, linked as the programs are.
  const std::string probe = TORVIK_BIN_DIR "/run_error_probe";
  struct Case {
    const char* mode;
    DosError code;
    const char* needle;
  };
  const Case cases[] = {{"run", DosError::DriveNotReady, "RunError(DosError::DriveNotReady)"},
                        {"check", DosError::AccessDenied, "CheckIo(DosError::AccessDenied)"},
                        {"handed", DosError::FileNotFound, "WithCallSite(DosError::FileNotFound)"}};
  for (const Case& c : cases) {
    char* envp[] = {nullptr};
    char* argv[] = {const_cast<char*>(probe.c_str()), const_cast<char*>(c.mode), nullptr};
    std::string out;
    const ProcessResult result = RunProgram(probe.c_str(), argv, envp, Collect, &out);
    ASSERT_TRUE(result.started);
    EXPECT_EQ(result.status, DosErrorNumber(c.code));

    // The handler's output and the program's buffered output come first, then the report
    // as the last line.
    const size_t at = out.rfind("Runtime error ");
    ASSERT_NE(at, std::string::npos) << out;
    const std::string report = out.substr(at);
    ASSERT_EQ(report.size(), std::strlen("Runtime error 152 at 0000:0000.\n")) << report;
    char head[32];
    std::snprintf(head, sizeof head, "Runtime error %03d at ", DosErrorNumber(c.code));
    EXPECT_EQ(report.substr(0, 21), head);
    EXPECT_EQ(report.substr(report.size() - 2), ".\n");
    EXPECT_NE(out.find("before the end\nhandler ran\n"), std::string::npos) << out;
    EXPECT_LT(out.find("handler ran"), at);

    const std::string where = Addr2Line(probe, report.substr(21, 9));
    const int line = SourceLineOf(TORVIK_SOURCE_DIR "/tests/run_error_probe/main.cpp", c.needle);
    ASSERT_NE(line, 0) << c.needle;
    EXPECT_EQ(where, "main.cpp:" + std::to_string(line)) << report;
  }
}

void IgnoreSignal(int) {}

// Waits, up to 10 s, until the process sleeps in a system call (state S in /proc/PID/stat).
bool WaitUntilAsleep(pid_t pid) {
  const std::string stat = "/proc/" + std::to_string(pid) + "/stat";
  for (int tries = 0; tries < 10000; ++tries) {
    std::ifstream file(stat);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const size_t end = text.rfind(')');  // the name in parentheses may hold blanks
    if (end != std::string::npos && end + 2 < text.size() && text[end + 2] == 'S') return true;
    usleep(1000);
  }
  return false;
}

// The break signals are installed without SA_RESTART, so a signal can interrupt the write of
// the report to a full pipe: the report must still come out whole once the pipe drains.
TEST(ProgramEnd, AnInterruptedReportIsWrittenWhole) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const int flags = fcntl(ends[1], F_GETFL);
  fcntl(ends[1], F_SETFL, flags | O_NONBLOCK);
  const std::string filler(4096, 'f');
  size_t filled = 0;
  for (ssize_t n; (n = write(ends[1], filler.data(), filler.size())) > 0;)
    filled += static_cast<size_t>(n);
  fcntl(ends[1], F_SETFL, flags);
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    struct sigaction action {};
    action.sa_handler = IgnoreSignal;  // no SA_RESTART, as the terminal installs its own
    sigemptyset(&action.sa_mask);
    sigaction(SIGUSR1, &action, nullptr);
    dup2(ends[1], STDOUT_FILENO);
    RunError(DosError::AccessDenied);
  }
  close(ends[1]);
  // Each signal goes once the child sleeps: nothing but the write of the report to the full
  // pipe can put it to sleep, so the first one at least interrupts that write.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(WaitUntilAsleep(child)) << "the child never waited for room in the pipe";
    kill(child, SIGUSR1);
  }
  std::string out;
  char buffer[4096];
  for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;)
    out.append(buffer, static_cast<size_t>(n));
  close(ends[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == DosErrorNumber(DosError::AccessDenied))
      << status;
  ASSERT_GE(out.size(), filled);
  const std::string report = out.substr(filled);
  EXPECT_EQ(report.rfind("Runtime error 005 at ", 0), 0u) << report;
  EXPECT_EQ(report.size(), std::strlen("Runtime error 005 at 0000:0000.\n")) << report;
}

}  // namespace
