/*
 * Runs a child on a pseudo-terminal and drives it from the master end. That end is non-blocking,
 * so typing and waiting poll, draining output between tries. Running also reaps the child and
 * keeps its status for WaitForExit.
 */
#include "tests/door/pty_program.h"

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

PtyProgram::PtyProgram(const std::string& path, const std::vector<std::string>& env) {
  std::vector<std::string> envStore = env;
  std::vector<char*> envp;
  // These pointers reach into envStore, which must stay unchanged until execve.
  for (auto& entry : envStore) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string pathStore = path;
  char* argv[] = {pathStore.data(), nullptr};
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ < 0) throw std::runtime_error("forkpty failed");
  if (pid_ == 0) {
    execve(argv[0], argv, envp.data());
    // _exit skips the exit handlers and stdio buffers copied from the parent; a failed execve
    // shows as status 127.
    _exit(127);
  }
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtyProgram::~PtyProgram() {
  if (Running()) {
    kill(pid_, SIGKILL);
    WaitForExit();
  }
  if (master_ >= 0) close(master_);
}

void PtyProgram::Type(const std::string& keys) {
  size_t done = 0;
  while (done < keys.size()) {
    const ssize_t n = write(master_, keys.data() + done, keys.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else {
      // A program blocked on its output may read no keys, so make room first.
      Drain();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
}

void PtyProgram::Drain() {
  char buffer[4096];
  while (read(master_, buffer, sizeof buffer) > 0) {
  }
}

bool PtyProgram::Running() {
  if (status_ >= 0 || pid_ <= 0) return false;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) != pid_) return true;
  // Exit 3 gives 3, SIGKILL (9) gives 137; once this is set, the reaped pid is not waited for
  // again.
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return false;
}

int PtyProgram::WaitForExit(int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (Running()) {
    if (std::chrono::steady_clock::now() > end) return -1;
    Drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return status_;
}
