#include "tests/support/tmux_session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/temp_dir.h"

extern char** environ;

namespace {

std::atomic<int> SessionCounter{0};

// Runs argv (searched on PATH) with stdin from /dev/null, stdout and stderr into `out`.
// TMUX is left out of the environment so a test run inside tmux behaves like any other, and
// TORVIK_CONSOLE so that a program in the pane finds its terminal (TmuxOptions::env can still
// set it): the server's environment is that of the client that starts it.
int RunCapturing(const std::vector<std::string>& args, std::string* out) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (char** e = environ; *e; ++e) {
    if (std::strncmp(*e, "TMUX=", 5) != 0 && std::strncmp(*e, "TMUX_PANE=", 10) != 0 &&
        std::strncmp(*e, "TORVIK_CONSOLE=", 15) != 0) {
      envp.push_back(*e);
    }
  }
  envp.push_back(nullptr);

  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
  pid_t pid = fork();
  if (pid < 0) {
    close(pipeFds[0]);
    close(pipeFds[1]);
    return -1;
  }
  if (pid == 0) {
    int devNull = open("/dev/null", O_RDONLY);
    if (devNull >= 0) dup2(devNull, 0);
    dup2(pipeFds[1], 1);
    dup2(pipeFds[1], 2);
    execvpe(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(pipeFds[1]);
  std::string collected;
  char buffer[4096];
  for (;;) {
    ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
    if (got > 0) {
      collected.append(buffer, static_cast<size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      break;
    }
  }
  close(pipeFds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (out) *out = collected;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + WTERMSIG(status);
}

std::string TrimRight(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\r')) {
    text.pop_back();
  }
  return text;
}

}  // namespace

TmuxSession::TmuxSession(const std::string& command, TmuxOptions options)
    : options_(std::move(options)) {
  NameServer();
  if (!WriteWrapper(command) || !StartServer()) return;
  serverStarted_ = true;
  CheckPaneSize();
}

void TmuxSession::NameServer() {
  socket_ = "torvik-" + std::to_string(getpid()) + "-" + std::to_string(SessionCounter++);
  const char* tmuxBase = std::getenv("TMUX_TMPDIR");
  socketPath_ = std::string(tmuxBase && *tmuxBase ? tmuxBase : "/tmp") + "/tmux-" +
                std::to_string(getuid()) + "/" + socket_;
}

bool TmuxSession::WriteWrapper(const std::string& command) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/torvik-tmux-XXXXXX";
  if (!mkdtemp(pattern.data())) {
    error_ = "mkdtemp failed";
    return false;
  }
  dir_ = pattern;
  {
    // The wrapper keeps the pane open after the program, so nothing disturbs its screen.
    std::ofstream script(dir_ + "/run.sh");
    // A subshell, so that `exit` or `exec` in the command leaves the wrapper standing.
    // The programs choose their characters by the locale: the pane's own, not the test's.
    script << "LC_ALL='" << options_.locale << "'; export LC_ALL\n"
           << "(\n"
           << command << "\n)\n"
           << "echo $? > '" << dir_ << "/status.new'\n"
           << "mv '" << dir_ << "/status.new' '" << dir_ << "/status'\n"
           << "exec sleep 100000\n";
  }
  return true;
}

bool TmuxSession::StartServer() {
  std::string size = std::to_string(options_.columns) + "x" + std::to_string(options_.rows);
  // One server per session, set up before the pane starts: the exit status stays readable
  // even if the wrapper dies, no status line takes a row, and the window has the asked size.
  std::vector<std::string> args;
  for (const std::vector<std::string>& option : {std::vector<std::string>{"remain-on-exit", "on"},
                                                 {"status", "off"},
                                                 {"default-size", size},
                                                 {"default-terminal", options_.term}}) {
    args.insert(args.end(), {"set-option", "-g", option[0], option[1], ";"});
  }
  args.insert(args.end(), {"new-session", "-d", "-s", "torvik", "-x",
                           std::to_string(options_.columns), "-y", std::to_string(options_.rows)});
  if (!options_.workDir.empty()) {
    args.push_back("-c");
    args.push_back(options_.workDir);
  }
  for (const auto& [name, value] : options_.env) {
    args.push_back("-e");
    args.push_back(name + "=" + value);
  }
  args.push_back("sh '" + dir_ + "/run.sh'");
  std::string out;
  if (Tmux(args, &out) != 0) {
    error_ = "tmux new-session failed: " + out;
    return false;
  }
  return true;
}

void TmuxSession::CheckPaneSize() {
  std::string out;
  std::string wanted = std::to_string(options_.columns) + "x" + std::to_string(options_.rows);
  Tmux({"display-message", "-p", "-t", "torvik", "#{pane_width}x#{pane_height}"}, &out);
  if (TrimRight(out) != wanted) {
    Tmux({"resize-window", "-t", "torvik", "-x", std::to_string(options_.columns), "-y",
          std::to_string(options_.rows)});
    Tmux({"display-message", "-p", "-t", "torvik", "#{pane_width}x#{pane_height}"}, &out);
    if (TrimRight(out) != wanted) error_ = "pane is " + TrimRight(out) + ", not " + wanted;
  }
}

namespace {

// The pane's programs are sent SIGHUP by kill-server and normally end at once. One whose exit
// hangs (a sanitizer build's leak check, stopping its own threads as the terminal vanishes, can
// spin for ever) would outlive the test at full speed; each pane leads a session of its own,
// so that whole group is killed once it has had a moment to end by itself.
// A process that has ended but is not yet reaped (its parent, the server, is gone) counts as
// ended: its state in /proc is Z.
bool StillRuns(pid_t pid) {
  if (kill(pid, 0) != 0) return false;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const std::size_t close = line.rfind(')');
  return close == std::string::npos || line.compare(close, 3, ") Z") != 0;
}

void KillPanesThatOutlive(const std::vector<pid_t>& panes) {
  for (int waited = 0; waited < 100; ++waited) {
    bool alive = false;
    for (pid_t pane : panes) alive = alive || StillRuns(pane);
    if (!alive) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  for (pid_t pane : panes) kill(-pane, SIGKILL);
}

}  // namespace

TmuxSession::~TmuxSession() {
  std::vector<pid_t> panes;
  if (serverStarted_) {
    std::string pids;
    Tmux({"list-panes", "-a", "-F", "#{pane_pid}"}, &pids);
    std::istringstream lines(pids);
    for (long pid = 0; lines >> pid;) {
      if (pid > 1) panes.push_back(static_cast<pid_t>(pid));
    }
    Tmux({"kill-server"});
  }
  KillPanesThatOutlive(panes);
  // A server that failed or was killed leaves its socket file behind; runs would pile them up.
  unlink(socketPath_.c_str());
  if (!dir_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
}

int TmuxSession::Tmux(const std::vector<std::string>& args, std::string* out) {
  // -u: the pane is UTF-8 whatever locale the tests run in.
  std::vector<std::string> full = {"tmux", "-u", "-L", socket_, "-f", "/dev/null"};
  full.insert(full.end(), args.begin(), args.end());
  return RunCapturing(full, out);
}

void TmuxSession::SendText(const std::string& text) {
  Tmux({"send-keys", "-t", "torvik", "-l", "--", text});
}

void TmuxSession::SendKeys(const std::vector<std::string>& keys) {
  std::vector<std::string> args = {"send-keys", "-t", "torvik"};
  args.insert(args.end(), keys.begin(), keys.end());
  Tmux(args);
}

std::vector<std::string> TmuxSession::ScreenRows() {
  std::string out;
  Tmux({"capture-pane", "-p", "-t", "torvik"}, &out);
  std::vector<std::string> rows;
  std::istringstream lines(out);
  std::string line;
  while (static_cast<int>(rows.size()) < options_.rows && std::getline(lines, line)) {
    rows.push_back(TrimRight(line));
  }
  while (static_cast<int>(rows.size()) < options_.rows) rows.emplace_back();
  return rows;
}

std::string TmuxSession::ScreenText() {
  std::string joined;
  for (const std::string& row : ScreenRows()) joined += row + "\n";
  return joined;
}

std::vector<std::vector<TmuxCell>> TmuxSession::ScreenCells() {
  std::string out;
  Tmux({"capture-pane", "-p", "-e", "-N", "-t", "torvik"}, &out);
  return ParseCapturedCells(out, options_.columns, options_.rows);
}

std::pair<int, int> TmuxSession::Cursor() {
  std::string out;
  Tmux({"display-message", "-p", "-t", "torvik", "#{cursor_x},#{cursor_y}"}, &out);
  int x = -1;
  int y = -1;
  if (std::sscanf(out.c_str(), "%d,%d", &x, &y) != 2) return {-1, -1};
  return {x + 1, y + 1};
}

::testing::AssertionResult TmuxSession::WaitUntil(const std::function<bool()>& done,
                                                  const std::string& what, int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (done()) return ::testing::AssertionSuccess();
    if (std::chrono::steady_clock::now() > deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return ::testing::AssertionFailure()
         << "timed out after " << timeoutMs << " ms waiting for " << what << "; screen:\n"
         << ScreenText();
}

::testing::AssertionResult TmuxSession::WaitForText(const std::string& text, int timeoutMs) {
  // Rows padded with blanks to the full width, so that a text ending in blanks is found too.
  auto padded = [&] {
    std::string joined;
    for (const std::string& row : ScreenRows()) {
      int shown = 0;
      for (unsigned char c : row) shown += (c & 0xC0) != 0x80;
      joined += row + std::string(static_cast<size_t>(std::max(0, options_.columns - shown)), ' ');
      joined += "\n";
    }
    return joined;
  };
  return WaitUntil([&] { return padded().find(text) != std::string::npos; }, "\"" + text + "\"",
                   timeoutMs);
}

bool TmuxSession::Exited() {
  if (std::filesystem::exists(dir_ + "/status")) return true;
  std::string out;
  Tmux({"display-message", "-p", "-t", "torvik", "#{pane_dead}"}, &out);
  return TrimRight(out) == "1";
}

int TmuxSession::WaitForExit(int timeoutMs) {
  ::testing::AssertionResult ended = WaitUntil([&] { return Exited(); }, "the exit", timeoutMs);
  if (!ended) {
    ADD_FAILURE() << ended.message();
    return -1;
  }
  std::string status = TrimRight(ReadFileBytes(dir_ + "/status"));
  if (status.empty()) {
    // The wrapper itself is gone; the pane kept its status.
    std::string out;
    Tmux({"display-message", "-p", "-t", "torvik", "#{pane_dead_status}"}, &out);
    status = TrimRight(out);
  }
  return status.empty() ? -1 : std::atoi(status.c_str());
}
