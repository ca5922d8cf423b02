/*
 * Runs a program to its end and returns its exit status and output. RunTool merges the caller's
 * variables with the test's own environment and passes the result to RunToolInEnvironment, which
 * spawns, waits and collects. Output goes to memfds instead of pipes, so the program cannot block
 * on a full pipe while the test only waits for it.
 */
#include "tests/support/run_tool.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

extern char** environ;

namespace {

std::string ReadAll(int fd) {
  std::string bytes;
  // The program wrote through the same open file, so the position stands at the end of its output.
  lseek(fd, 0, SEEK_SET);
  char buffer[4096];
  ssize_t got;
  while ((got = read(fd, buffer, sizeof buffer)) > 0)
    bytes.append(buffer, static_cast<size_t>(got));
  return bytes;
}

bool SameName(const std::string& a, const std::string& b) {
  // Compares whole names: "PATH=/bin" matches "PATH=/usr/bin" but not "PATHS=x".
  return a.substr(0, a.find('=')) == b.substr(0, b.find('='));
}

}  // namespace

ToolRun RunTool(const std::string& path, const std::vector<std::string>& args,
                const std::vector<std::string>& env) {
  std::vector<std::string> environment(env);
  for (char** entry = environ; *entry; ++entry) {
    std::string own = *entry;
    bool replaced = false;
    for (const std::string& given : env) replaced = replaced || SameName(own, given);
    // Leaving out the replaced variable avoids two entries of one name, of which getenv would find
    // just the first.
    if (!replaced) environment.push_back(own);
  }
  return RunToolInEnvironment(path, args, environment);
}

ToolRun RunToolInEnvironment(const std::string& path, const std::vector<std::string>& args,
                             const std::vector<std::string>& env) {
  std::vector<std::string> environment(env);
  std::vector<std::string> words{path};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv, envp;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  ToolRun run;
  int out = memfd_create("tool-out", 0), err = memfd_create("tool-err", 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Reading standard input yields end of file at once, so a program cannot wait on the test's
  // terminal.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err, STDERR_FILENO);
  pid_t pid;
  if (posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    // A program ended by SIGSEGV (11) gives 139. If the spawn fails, the status stays -1 and both
    // texts are empty.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  run.out = ReadAll(out);
  run.err = ReadAll(err);
  close(out);
  close(err);
  return run;
}
