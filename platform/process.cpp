// Starting a child program without the shell and without heap memory.
//
// posix_spawn file actions allocate, so the pipe for a sink is put on standard output and
// error of this process for the moment of the spawn (the child inherits it), and the saved
// descriptors are put back at once. The programs are single-threaded, so nothing else writes
// in that moment.
#include "platform/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

struct SavedOutput {
  int out = -1;
  int err = -1;
};

SavedOutput Redirect(int writeEnd) {
  SavedOutput saved;
  saved.out = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  saved.err = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  (void)dup2(writeEnd, STDOUT_FILENO);
  (void)dup2(writeEnd, STDERR_FILENO);
  return saved;
}

void Restore(const SavedOutput& saved) {
  if (saved.out >= 0) {
    (void)dup2(saved.out, STDOUT_FILENO);
    close(saved.out);
  } else {
    close(STDOUT_FILENO);
  }
  if (saved.err >= 0) {
    (void)dup2(saved.err, STDERR_FILENO);
    close(saved.err);
  } else {
    close(STDERR_FILENO);
  }
}

void Drain(int readEnd, ProcessOutputSink sink, void* context) {
  char buffer[512];
  for (;;) {
    const ssize_t n = read(readEnd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    sink(buffer, static_cast<size_t>(n), context);
  }
}

int WaitFor(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

ProcessResult RunProgram(const char* path, char* const argv[], char* const envp[],
                         ProcessOutputSink sink, void* context) {
  ProcessResult result;
  pid_t pid = 0;
  if (!sink) {
    if (posix_spawn(&pid, path, nullptr, nullptr, argv, envp) != 0) return result;
    result.started = true;
    result.status = WaitFor(pid);
    return result;
  }

  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return result;
  // What this process has buffered must not land in the pipe, nor come after the child.
  std::fflush(stdout);
  std::fflush(stderr);
  const SavedOutput saved = Redirect(ends[1]);
  const int spawned = posix_spawn(&pid, path, nullptr, nullptr, argv, envp);
  Restore(saved);
  close(ends[1]);
  if (spawned != 0) {
    close(ends[0]);
    return result;
  }
  result.started = true;
  Drain(ends[0], sink, context);
  close(ends[0]);
  result.status = WaitFor(pid);
  return result;
}

void ReplaceProcess(const char* path, char* const argv[], char* const envp[]) {
  std::fflush(stdout);
  std::fflush(stderr);
  execve(path, argv, envp);
}
