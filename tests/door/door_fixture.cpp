/*
 * Builds the drop files, a pseudo-terminal and an environment for a door run, starts the programs,
 * and gathers what they leave behind. A run goes one of three ways: a child waited for with its
 * output captured, a background child whose pid the test must hand to WaitForProgram, or RunDoor
 * called inside the test process. Child runs take their environment as a list of NAME=value
 * strings, while ScopedVariable changes the environment of the test process itself. Paths such as
 * the packet's and the snapshot's root are relative, so the working directory decides which files
 * are seen.
 */
#include "tests/door/door_fixture.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "door/door_run.h"
#include "door/door_state.h"
#include "platform/process.h"
#include "platform/program_end.h"
#include "shared/console/console.h"
#include "shared/flaglist/flag_list_lock.h"
#include "tests/seams/console_seam.h"
#include "tests/seams/flag_list_lock_seam.h"
#include "tests/support/run_tool.h"
#include "tests/support/temp_dir.h"

std::string VeldraCfg(const std::string& packetBase) {
  return "line 1\r\nline 2\r\nline 3\r\nline 4\r\n" + packetBase + "\r\nline 6\r\n";
}

std::string SfDoors(const std::string& caller, const std::string& port) {
  return "1\r\n" + caller + "\r\nline 3\r\nline 4\r\nline 5\r\n" + port + "\r\nline 7\r\n";
}

Pty::Pty() {
  // O_NOCTTY keeps the pty from becoming the test process's controlling terminal.
  master_ = posix_openpt(O_RDWR | O_NOCTTY);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
    throw std::runtime_error("no pty");
  }
  // ptsname returns a buffer that a later call may overwrite, so the name is copied at once. The
  // slave can be opened only after grantpt and unlockpt.
  slavePath_ = ptsname(master_);
  slave_ = open(slavePath_.c_str(), O_RDWR | O_NOCTTY);
  if (slave_ < 0) throw std::runtime_error("pty slave does not open");
  // Raw: the bytes the door's children write arrive as they are, with no CR added to LF.
  termios modes{};
  tcgetattr(slave_, &modes);
  cfmakeraw(&modes);
  tcsetattr(slave_, TCSANOW, &modes);
  // With nothing to read, a read of the master now fails at once instead of blocking.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

Pty::~Pty() {
  if (slave_ >= 0) close(slave_);
  if (master_ >= 0) close(master_);
}

// Terminal settings belong to the line, not to one descriptor, so this also shows a change made by
// another process that opened the slave.
bool Pty::LocalLine() const {
  termios modes{};
  if (tcgetattr(slave_, &modes) != 0) throw std::runtime_error("pty settings do not read");
  return (modes.c_cflag & CLOCAL) != 0;
}

void Pty::SetLocalLine(bool local) {
  termios modes{};
  tcgetattr(slave_, &modes);
  if (local) {
    modes.c_cflag |= CLOCAL;
  } else {
    // The cast comes before the complement so that the mask is computed in the unsigned flag type.
    modes.c_cflag &= ~static_cast<tcflag_t>(CLOCAL);
  }
  tcsetattr(slave_, TCSANOW, &modes);
}

void Pty::FillUntilFull() {
  // Without O_NONBLOCK the write that finds the line full would wait forever, as nothing reads the
  // master meanwhile. The saved flags are put back at the end.
  const int flags = fcntl(slave_, F_GETFL);
  fcntl(slave_, F_SETFL, flags | O_NONBLOCK);
  // The pty moves bytes to the master's side a little later, and then takes more; it is full
  // once a pause has freed not even one byte.
  const char block[512] = {};
  // Large blocks fill quickly, then single bytes use up room smaller than a block. A pass that
  // wrote anything is followed by another after the pause.
  for (bool took = true; took;) {
    took = false;
    while (write(slave_, block, sizeof block) > 0) took = true;
    while (write(slave_, block, 1) > 0) took = true;
    usleep(20000);
  }
  fcntl(slave_, F_SETFL, flags);
}

std::string Pty::Drain() {
  return DrainDescriptor(master_);
}

std::string DrainDescriptor(int fd) {
  std::string all;
  char buffer[4096];
  for (;;) {
    pollfd ready{fd, POLLIN, 0};
    // The 50 ms start afresh after each read, so a steady writer keeps the loop going. A timeout
    // and a poll error both end it with what was gathered.
    if (poll(&ready, 1, 50) <= 0) break;
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) break;
    all.append(buffer, static_cast<size_t>(got));
  }
  return all;
}

std::map<std::string, std::string> DirectorySnapshot() {
  // The map sorts by path, so two snapshots compare equal whatever order the directory lists its
  // entries in.
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(".")) {
    // A link is kept as where it points: one to a device (/dev/zero) would never end.
    files[entry.path().string()] =
        entry.is_symlink() ? "-> " + std::filesystem::read_symlink(entry.path()).string()
                           : ReadFileBytes(entry.path().string());
  }
  return files;
}

std::vector<std::string> DoorEnvironment(const std::string& com1) {
  const std::string bin = TORVIK_BIN_DIR;
  const char* path = std::getenv("PATH");
  // This is the child's whole environment: of the test process's own variables only PATH, behind
  // the bin folder, and HOME are carried over.
  std::vector<std::string> env = {
      "COMSPEC=" + bin + "/doscmd", "PATH=" + bin + ":" + (path ? path : "/usr/bin:/bin"),
      "TORVIK_CONSOLE=none",        "TORVIK_CLOCK=2025-12-21 11:27:45",
      "TORVIK_COM1=" + com1,
  };
  if (const char* home = std::getenv("HOME")) env.push_back(std::string("HOME=") + home);
  return env;
}

void SetVariable(std::vector<std::string>& env, const std::string& name, const std::string& value) {
  RemoveVariable(env, name);
  env.push_back(name + "=" + value);
}

void RemoveVariable(std::vector<std::string>& env, const std::string& name) {
  // The "=" is part of the prefix, so removing TORVIK_COM1 would leave an entry TORVIK_COM10=x
  // alone.
  std::erase_if(env, [&](const std::string& entry) { return entry.rfind(name + "=", 0) == 0; });
}

namespace {
// Appends, since output may arrive in several pieces; context is the output string that RunBinary
// passes along.
void Collect(const char* bytes, size_t size, void* context) {
  static_cast<std::string*>(context)->append(bytes, size);
}
}  // namespace

namespace {

// A program's arguments (its path first) and environment as the spawn calls take them.
struct CommandLine {
  CommandLine(const std::string& path, const std::vector<std::string>& args,
              std::vector<std::string> env)
      : argStore{path}, envStore(std::move(env)) {
    argStore.insert(argStore.end(), args.begin(), args.end());
    // Pointers are taken only once the store is complete, as growing it would move the strings.
    // They point into this object, so it must outlive the spawn call, and a copy would still point
    // into the original.
    for (auto& arg : argStore) argv.push_back(arg.data());
    argv.push_back(nullptr);
    for (auto& entry : envStore) envp.push_back(entry.data());
    envp.push_back(nullptr);
  }
  std::vector<std::string> argStore, envStore;
  std::vector<char*> argv, envp;
};

}  // namespace

ProgramRun RunBinary(const std::string& path, const std::vector<std::string>& args,
                     const std::vector<std::string>& env) {
  CommandLine line(path, args, env);
  ProgramRun run;
  const ProcessResult result =
      RunProgram(path.c_str(), line.argv.data(), line.envp.data(), Collect, &run.output);
  // Thrown rather than returned, so a missing program can't pass for one that ran and failed.
  if (!result.started) throw std::runtime_error("could not start " + path);
  run.status = result.status;
  return run;
}

std::string WithSeams(const std::string& program) {
  return std::string(TORVIK_SEAMS_DIR) + "/" + program + "_with_seams";
}

namespace {
ProgramRun RunDoorProgram(const std::string& path, const std::vector<std::string>& env) {
  const ToolRun run = RunToolInEnvironment(path, {}, env);
  if (run.status < 0) throw std::runtime_error("could not start " + path);
  return ProgramRun{run.status, run.out, run.err};
}
}  // namespace

ProgramRun RunFlagdoor(const std::vector<std::string>& env) {
  return RunDoorProgram(WithSeams("flagdoor"), env);
}

ProgramRun RunShippedFlagdoor(const std::vector<std::string>& env) {
  return RunDoorProgram(std::string(TORVIK_BIN_DIR) + "/flagdoor", env);
}

pid_t StartBinary(const std::string& path, const std::vector<std::string>& args,
                  const std::vector<std::string>& env, int out) {
  CommandLine line(path, args, env);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (out >= 0) {
    posix_spawn_file_actions_adddup2(&actions, out, 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  }
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  // posix_spawn takes the path as given, without a PATH search, and returns an error number
  // instead of setting errno.
  const int spawned =
      posix_spawn(&pid, line.argv[0], &actions, nullptr, line.argv.data(), line.envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 ? pid : -1;
}

pid_t StartFlagdoor(const std::vector<std::string>& env) {
  return StartBinary(std::string(TORVIK_BIN_DIR) + "/flagdoor", {}, env);
}

int WaitForProgram(pid_t pid, double seconds) {
  int status = 0;
  // WNOHANG gives 0 while the child runs and its pid once it has ended, which also reaps it; pid
  // must therefore be a started child not yet waited for.
  const bool ended = WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, seconds);
  if (!ended) {
    kill(pid, SIGKILL);
    // Reaps the killed child, so no zombie stays behind.
    waitpid(pid, &status, 0);
    return -1;
  }
  // A program ended by SIGKILL, signal 9, gives 137.
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

bool WaitUntil(const std::function<bool()>& condition, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // The condition is tested before the clock, so one that already holds succeeds even with no time
  // left. It isn't called again once true, which WaitForProgram relies on.
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    usleep(2000);
  }
  return true;
}

std::vector<std::string> PacketEntries(const std::string& packet) {
  if (!FileExists(packet)) return {};
  const ProgramRun run = RunBinary("/usr/bin/unzip", {"-l", packet}, {"PATH=/usr/bin:/bin"});
  // The entries stand between the two rules of dashes; each name begins at column 31, after
  // the length, the date and the time.
  std::vector<std::string> names;
  std::istringstream lines(run.output);
  int rules = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("---------", 0) == 0) {
      ++rules;
    } else if (rules == 1 && line.size() > 30) {
      names.push_back(line.substr(30));
    }
  }
  return names;
}

ProgramEnded RunDoorInProcess() {
  DropFlagListLockForTest();
  ConsoleStartUpForTest();
  InstallThrowingExitHook();
  // Declared outside the try block so that the port file is still there to close after the
  // exception has unwound RunDoor.
  DoorRun run;  // the run's values, owned here as main owns them
  // The status stays -1 if RunDoor returns without throwing ProgramEnded.
  ProgramEnded ended{-1, false, 0};
  try {
    RunDoor(run);
  } catch (const ProgramEnded& end) {
    ended = end;
  }
  // Closed as the end of the program would close it: the test reads what reached the port.
  if (DosIsOpen(run.portFile.file)) (void)TextClose(run.portFile);
  return ended;
}

std::vector<std::string> ScreenRows() {
  std::vector<std::string> rows;
  for (int row = 0; row < Console.height; ++row) {
    std::string text;
    for (int column = 0; column < Console.width; ++column) {
      text += static_cast<char>(Console.cells[row][column].ch);
    }
    // For a blank row the search gives npos, and npos + 1 wraps to 0, so the whole row is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    rows.push_back(text);
  }
  return rows;
}

std::vector<std::string> DoorOutputRows() {
  std::vector<std::string> rows = ScreenRows();
  // Drops indexes 0 to 6, so the console must have at least seven rows.
  rows.erase(rows.begin(), rows.begin() + 7);
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

ScopedVariable::ScopedVariable(const char* name, const char* value) : name_(name) {
  // The old value is copied before setenv can invalidate getenv's pointer. had_ tells a variable
  // that was empty from one that wasn't set.
  if (const char* old = std::getenv(name)) {
    had_ = true;
    old_ = old;
  }
  if (value) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
}

ScopedVariable::~ScopedVariable() {
  if (had_) {
    setenv(name_.c_str(), old_.c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}
