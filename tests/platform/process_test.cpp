/*
 * Runs shell scripts and unstartable programs through RunProgram, both with a sink that collects
 * the output and without one. The tests cover the captured bytes, the exit status, the caller's
 * own standard output afterwards and the started flag.
 */
#include "platform/process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/support/temp_dir.h"

namespace {

void Collect(const char* bytes, size_t size, void* context) {
  // One run may deliver its output in several pieces, so they are appended to the string passed as
  // context.
  static_cast<std::string*>(context)->append(bytes, size);
}

ProcessResult Shell(const char* script, std::string* out) {
  // The argument list takes pointers to writable chars, hence the local arrays, and a null pointer
  // must end it.
  char sh[] = "/bin/sh";
  char c[] = "-c";
  char* argv[] = {sh, c, const_cast<char*>(script), nullptr};
  return out ? RunProgram(sh, argv, environ, Collect, out) : RunProgram(sh, argv, environ);
}

TEST(Process, SinkGetsOutputAndErrorThenTheStatus) {
  std::string out;
  const ProcessResult result = Shell("echo out; echo err >&2; exit 3", &out);
  EXPECT_TRUE(result.started);
  EXPECT_EQ(result.status, 3);
  EXPECT_EQ(out, "out\nerr\n");

  // More than one fill of the reading buffer arrives whole.
  out.clear();
  EXPECT_EQ(Shell("i=0; while [ $i -lt 300 ]; do echo 0123456789; i=$((i+1)); done", &out).status,
            0);
  // 300 lines of ten digits and a newline make 3300 bytes.
  EXPECT_EQ(out.size(), 300u * 11u);
}

TEST(Process, OwnOutputIsPutBackAfterASink) {
  struct stat before {};
  struct stat after {};
  ASSERT_EQ(fstat(STDOUT_FILENO, &before), 0);
  std::string out;
  Shell("echo x", &out);
  ASSERT_EQ(fstat(STDOUT_FILENO, &after), 0);
  // An inode number is unique only within its device, so both must agree to show that descriptor 1
  // is the same file.
  EXPECT_EQ(before.st_ino, after.st_ino);
  EXPECT_EQ(before.st_dev, after.st_dev);
}

TEST(Process, StatusWithoutSinkAndSignals) {
  EXPECT_EQ(Shell("exit 7", nullptr).status, 7);
  std::string out;
  // $$ is the shell's own process id, so the shell ends by signal 15 and the status becomes 128 +
  // 15 = 143.
  const ProcessResult killed = Shell("kill -TERM $$", &out);
  EXPECT_TRUE(killed.started);
  EXPECT_EQ(killed.status, 128 + 15);
}

TEST(Process, ProgramsThatCannotStart) {
  TempDir dir;
  WriteFileBytes("not-executable", "#!/bin/sh\necho no\n");
  // The script itself is valid, so only the missing execute permission stops it; no-format is the
  // reverse, executable but with contents the system cannot run.
  chmod("not-executable", 0644);
  WriteFileBytes("no-format", "\x01\x02garbage");
  chmod("no-format", 0755);
  const std::string missing = dir.path() + "/missing";
  const std::string denied = dir.path() + "/not-executable";
  const std::string garbage = dir.path() + "/no-format";
  for (const std::string& path : {missing, denied, garbage}) {
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    std::string out;
    const ProcessResult result = RunProgram(path.c_str(), argv, environ, Collect, &out);
    EXPECT_FALSE(result.started) << path;
    // Starting without a sink must report the failure as well.
    EXPECT_FALSE(RunProgram(path.c_str(), argv, environ).started) << path;
  }
}

}  // namespace
