// Callers on descriptors: a Linux board hands the door the caller as its standard output or as
// an inherited socket or pty. TORVIK_COM1=/dev/fd/N reaches descriptor N, and /dev/stdout the
// door's own standard output, while what the interpreter and the archiver print still goes to
// the local screen (here: nowhere), never to the caller.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/door/door_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

const std::string kNotices =
    ".\r\n*** TORVIK Checking for File Flags. . . \r\n*** File Flag Found! \r\n"
    "*** TORVIK Done! \r\n.\r\n";

// Runs flagdoor with `stdoutFd` as its standard output, `stderrFd` as its standard error and
// `inheritedFd` inherited (-1: /dev/null, or not inherited); returns the exit status.
int RunDoorWithCaller(const std::vector<std::string>& env, int stdoutFd, int inheritedFd,
                      int stderrFd = -1) {
  std::vector<std::string> envStore = env;
  std::vector<char*> envp;
  for (auto& entry : envStore) envp.push_back(entry.data());
  envp.push_back(nullptr);
  const std::string path = std::string(TORVIK_BIN_DIR) + "/flagdoor";
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(stdoutFd >= 0 ? stdoutFd : null, STDOUT_FILENO);
    dup2(stderrFd >= 0 ? stderrFd : null, STDERR_FILENO);
    if (inheritedFd >= 0) fcntl(inheritedFd, F_SETFD, 0);
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    execve(path.c_str(), argv, envp.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class CallerOnDescriptor : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFileBytes("VELDRA.CFG", VeldraCfg("JOHNBBS"));
    WriteFileBytes("SFDOORS.DAT", SfDoors("John Doe", "1"));
    WriteFileBytes("A.TXT", "a");
    WriteFlagList({{"JOHN DOE", "A.TXT", "NO"}});
  }
  void ExpectDelivered() {
    EXPECT_EQ(ReadFlags(), std::vector<Flag>{});
    EXPECT_EQ(PacketEntries("JOHNBBS.QWK"), std::vector<std::string>{"A.TXT"});
  }
  TempDir dir;
  Pty unused;
  std::vector<std::string> env = DoorEnvironment(unused.SlavePath());
};

TEST_F(CallerOnDescriptor, InheritedSocketByDescriptorNumber) {
  int ends[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
  SetVariable(env, "TORVIK_COM1", "/dev/fd/" + std::to_string(ends[1]));
  EXPECT_EQ(RunDoorWithCaller(env, -1, ends[1]), 0);
  close(ends[1]);
  EXPECT_EQ(DrainDescriptor(ends[0]), kNotices);
  close(ends[0]);
  ExpectDelivered();
}

TEST_F(CallerOnDescriptor, InheritedPtyByDescriptorNumber) {
  Pty caller;
  const int fd = open(caller.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  SetVariable(env, "TORVIK_COM1", "/dev/fd/" + std::to_string(fd));
  EXPECT_EQ(RunDoorWithCaller(env, -1, fd), 0);
  close(fd);
  EXPECT_EQ(caller.Drain(), kNotices);
  ExpectDelivered();
}

TEST_F(CallerOnDescriptor, SocketAsStandardOutput) {
  int ends[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
  SetVariable(env, "TORVIK_COM1", "/dev/stdout");
  EXPECT_EQ(RunDoorWithCaller(env, ends[1], -1), 0);
  close(ends[1]);
  // Only the notices: zip's own report went to the local screen.
  EXPECT_EQ(DrainDescriptor(ends[0]), kNotices);
  close(ends[0]);
  ExpectDelivered();
}

TEST_F(CallerOnDescriptor, PtyAsStandardOutput) {
  Pty caller;
  const int fd = open(caller.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  SetVariable(env, "TORVIK_COM1", "/dev/stdout");
  EXPECT_EQ(RunDoorWithCaller(env, fd, -1), 0);
  close(fd);
  EXPECT_EQ(caller.Drain(), kNotices);
  ExpectDelivered();
}

// The interpreter's standard error goes to the local screen too, so the door's own standard
// error reaches it as a kept copy, as standard output does.
TEST_F(CallerOnDescriptor, SocketAsStandardError) {
  for (const char* name : {"/dev/stderr", "/dev/fd/2"}) {
    SCOPED_TRACE(name);
    WriteFlagList({{"JOHN DOE", "A.TXT", "NO"}});
    std::remove("JOHNBBS.QWK");
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    SetVariable(env, "TORVIK_COM1", name);
    EXPECT_EQ(RunDoorWithCaller(env, -1, -1, ends[1]), 0);
    close(ends[1]);
    EXPECT_EQ(DrainDescriptor(ends[0]), kNotices);
    close(ends[0]);
    ExpectDelivered();
  }
}

TEST_F(CallerOnDescriptor, DescriptorNotOpenIsAPortNotAvailable) {
  SetVariable(env, "TORVIK_COM1", "/dev/fd/77");
  EXPECT_EQ(RunDoorWithCaller(env, -1, -1), 0);
  ExpectDelivered();
}

}  // namespace
