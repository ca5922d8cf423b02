/*
 * Starts flagdoor as a child process and collects its exit status and output. StartDoorCall spawns
 * the child with its descriptors arranged and returns without waiting, so calls can overlap;
 * FinishDoorCall, due once per started call, drains the error pipe and reaps the child.
 * RunDoorOnPty does both in one blocking call on a new pseudo-terminal.
 */
#include "tests/door/board_caller.h"

#include <fcntl.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <stdexcept>

namespace {

// The argument and environment lists of execve, built before a fork.
class ExecLists {
 public:
  // The pointers lead into args_ and env_, so both vectors must be complete before the first is
  // taken: a later insert could move the strings.
  ExecLists(const std::vector<std::string>& args, std::vector<std::string> env)
      : args_{FlagdoorPath()}, env_(std::move(env)) {
    args_.insert(args_.end(), args.begin(), args.end());
    for (auto& arg : args_) argv.push_back(arg.data());
    argv.push_back(nullptr);
    for (auto& entry : env_) envp.push_back(entry.data());
    envp.push_back(nullptr);
  }
  std::vector<char*> argv, envp;

 private:
  std::vector<std::string> args_, env_;
};

int Wait(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed by SIGTERM (15) gives 143, as in a shell.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

const std::string& FlagdoorPath() {
  static const std::string path = std::string(TORVIK_BIN_DIR) + "/flagdoor";
  return path;
}

std::string ReadToEnd(int fd) {
  std::string text;
  char buffer[512];
  for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, got);
  return text;
}

StartedCall StartDoorCall(const BoardCall& call) {
  ExecLists lists(call.args, call.env);
  int errors[2];
  if (pipe2(errors, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (call.stdio >= 0) {
    posix_spawn_file_actions_adddup2(&actions, call.stdio, 0);
    posix_spawn_file_actions_adddup2(&actions, call.stdio, 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  }
  // File actions run in the order added, so this replaces the descriptor 1 set above.
  if (call.outputWithErrors) posix_spawn_file_actions_adddup2(&actions, errors[1], 1);
  posix_spawn_file_actions_adddup2(&actions, errors[1], 2);
  if (call.passFd >= 0) posix_spawn_file_actions_adddup2(&actions, call.passFd, call.asFd);
  StartedCall started;
  const int spawned = posix_spawn(&started.pid, lists.argv[0], &actions, nullptr, lists.argv.data(),
                                  lists.envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // While the parent holds a write end, ReadToEnd would never see the pipe end.
  close(errors[1]);
  if (spawned != 0) throw std::runtime_error("flagdoor did not start");
  started.errors = errors[0];
  return started;
}

BoardRun FinishDoorCall(const StartedCall& started) {
  BoardRun run;
  // Read before waiting: a child that fills the pipe blocks until someone reads, and would never
  // exit.
  run.errors = ReadToEnd(started.errors);
  close(started.errors);
  run.status = Wait(started.pid);
  return run;
}

BoardRun RunDoorOnPty(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  ExecLists lists(args, env);
  int master = -1;
  winsize size{25, 80, 0, 0};
  const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) throw std::runtime_error("no pty");
  if (pid == 0) {
    termios modes{};
    tcgetattr(0, &modes);
    // Raw mode stops the terminal from echoing input and from turning LF into CR LF in what is
    // read back.
    cfmakeraw(&modes);
    tcsetattr(0, TCSANOW, &modes);
    execve(lists.argv[0], lists.argv.data(), lists.envp.data());
    _exit(127);
  }
  BoardRun run;
  run.seen = ReadToEnd(master);  // ends with EIO once the door and its children are gone
  close(master);
  run.status = Wait(pid);
  return run;
}
