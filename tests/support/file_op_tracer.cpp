/*
 * Runs a program under ptrace and logs the counted system calls made by it and its descendants.
 * RunTraced forks: the child turns itself into a tracee in StartTracee, while Tracer::Follow in
 * the parent loops over waitpid, resuming each stopped process up to its next system call
 * boundary. At a call's entry SyscallEntry looks the number up in kCounted, reads the path from
 * the tracee's memory or descriptor table and appends a FileOp to the shared TracedRun. The kill
 * and the flush callback happen there too, while the kernel has not yet acted on the call.
 */
#include "tests/support/file_op_tracer.h"

#include <fcntl.h>
#include <linux/limits.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <string_view>

namespace {

// A counted call: its name and which argument holds the name it works on (-1: a descriptor in
// argument 0 whose file is flushed).
struct Counted {
  long number;
  const char* call;
  int pathArgument;
};

// The oldest three calls are guarded because some architectures offer only their *at forms. A
// rename is logged by its old name, a link by its new one: linkat(olddir, old, newdir, new, flags)
// has that in argument 3.
const Counted kCounted[] = {
#ifdef SYS_rename
    {SYS_rename, "rename", 0},
#endif
#ifdef SYS_unlink
    {SYS_unlink, "unlink", 0},
#endif
#ifdef SYS_link
    {SYS_link, "link", 1},
#endif
    {SYS_renameat, "rename", 1}, {SYS_renameat2, "rename", 1}, {SYS_unlinkat, "unlink", 1},
    {SYS_linkat, "link", 3},     {SYS_fsync, "fsync", -1},     {SYS_fdatasync, "fdatasync", -1},
    {SYS_execve, "exec", 0},     {SYS_execveat, "exec", 1},
};

const Counted* FindCounted(unsigned long long number) {
  for (const Counted& counted : kCounted) {
    if (static_cast<unsigned long long>(counted.number) == number) return &counted;
  }
  return nullptr;
}

// Reads to the end instead of asking for a size first, since files under /proc report size 0. A
// file that cannot be opened gives an empty text.
std::string ReadText(const std::string& path) {
  std::string text;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[4096];
  ssize_t got;
  while ((got = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(got));
  close(fd);
  return text;
}

std::string ProcessName(pid_t pid) {
  std::string name = ReadText("/proc/" + std::to_string(pid) + "/comm");
  // The kernel ends comm with a newline and cuts the name to 15 characters, so a longer program
  // name is logged shortened.
  if (!name.empty() && name.back() == '\n') name.pop_back();
  return name;
}

// A NUL-ended string of the tracee at `address`.
std::string TraceeString(pid_t pid, unsigned long long address) {
  const int fd = open(("/proc/" + std::to_string(pid) + "/mem").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  char buffer[PATH_MAX] = {};
  // In /proc/PID/mem the file offset is the address in that process. The zeroed buffer with one
  // byte held back guarantees a NUL, also when the read stops short at an unmapped page.
  const ssize_t got = pread(fd, buffer, sizeof buffer - 1, static_cast<off_t>(address));
  close(fd);
  return got > 0 ? std::string(buffer) : std::string();
}

std::string DescriptorPath(const std::string& fdPath) {
  char target[PATH_MAX];
  // readlink writes no NUL, so the length it returns bounds the string. For a file whose name is
  // gone the kernel adds " (deleted)" to the target.
  const ssize_t length = readlink(fdPath.c_str(), target, sizeof target - 1);
  return length > 0 ? std::string(target, static_cast<size_t>(length)) : std::string();
}

// Runs in the forked child and never returns: it ends in execve or in an exit with 126 (tracing
// refused) or 127 (program not started).
[[noreturn]] void StartTracee(const std::string& path, const std::vector<std::string>& args,
                              const std::vector<std::string>& env, int output) {
  std::vector<std::string> words{path};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv, envp;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  // A leak check at exit (a sanitizer build's) stops the program's threads by ptrace, which
  // a program that is traced already cannot do: it is left out.
  std::vector<std::string> environment(env);
  bool asanOptions = false;
  for (std::string& entry : environment) {
    if (entry.rfind("ASAN_OPTIONS=", 0) != 0) continue;
    // Appending keeps the caller's other options: "ASAN_OPTIONS=a=1" becomes
    // "ASAN_OPTIONS=a=1:detect_leaks=0".
    entry += ":detect_leaks=0";
    asanOptions = true;
  }
  if (!asanOptions) environment.emplace_back("ASAN_OPTIONS=detect_leaks=0");
  // Pointers are taken only once the list is complete; a later emplace_back could move the strings
  // and leave envp dangling.
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  const int input = open("/dev/null", O_RDONLY);
  dup2(input, STDIN_FILENO);
  // The memfd is close-on-exec, but dup2 clears that flag on the copies, so standard output and
  // error survive the execve.
  dup2(output, STDOUT_FILENO);
  dup2(output, STDERR_FILENO);
  close(input);
  if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(126);
  // Stops before the execve so that the parent can set its ptrace options while nothing of the
  // program has run yet.
  raise(SIGSTOP);
  execve(path.c_str(), argv.data(), envp.data());
  _exit(127);
}

// State of one traced run. It keeps references to the callback and the TracedRun, so both must
// outlive it; alive_ holds the ids seen and not yet reported as ended, and Follow loops until it
// is empty.
class Tracer {
 public:
  Tracer(int killAt, bool killAll, const std::function<void(const FlushSeen&)>& onFlush,
         TracedRun& run)
      : killAt_(killAt), killAll_(killAll), onFlush_(onFlush), run_(run) {}

  // Follows every process until the last has ended; returns false when tracing failed.
  bool Follow(pid_t first) {
    int status = 0;
    if (waitpid(first, &status, 0) != first || !WIFSTOPPED(status)) return false;
    // TRACESYSGOOD marks system call stops so that they differ from a plain SIGTRAP, the FORK,
    // VFORK and CLONE options attach new children automatically, and EXITKILL ends the tracees if
    // the test program dies.
    const long options = PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACEFORK | PTRACE_O_TRACEVFORK |
                         PTRACE_O_TRACECLONE | PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL;
    if (ptrace(PTRACE_SETOPTIONS, first, nullptr, options) != 0) return false;
    alive_.insert(first);
    first_ = first;
    Resume(first, 0);
    while (!alive_.empty()) {
      // __WALL also reports clone children that do not signal their end with SIGCHLD, such as
      // threads.
      const pid_t pid = waitpid(-1, &status, __WALL);
      if (pid < 0) {
        if (errno == EINTR) continue;
        break;
      }
      if (WIFEXITED(status) || WIFSIGNALED(status)) {
        alive_.erase(pid);
        if (pid == first) {
          // A first process ended by SIGKILL (9) gives 137, as a shell would report it.
          run_.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        continue;
      }
      alive_.insert(pid);  // a new process may report before its parent's fork event
      Stopped(pid, status);
    }
    return true;
  }

 private:
  // PTRACE_SYSCALL runs the process to its next call entry or exit and delivers `signal` on the
  // way, 0 meaning none. The result is ignored because a process killed meanwhile is reported by
  // waitpid anyway.
  static void Resume(pid_t pid, int signal) {
    (void)ptrace(PTRACE_SYSCALL, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(signal)));
  }

  void Stopped(pid_t pid, int status) {
    const int signal = WSTOPSIG(status);
    // SIGTRAP is 5, so a system call stop shows up as 5 | 0x80 = 133.
    if (signal == (SIGTRAP | 0x80)) {
      if (SyscallEntry(pid)) return;  // killed: it is not resumed
      Resume(pid, 0);
    } else if (signal == SIGTRAP || signal == SIGSTOP) {
      Resume(pid, 0);  // an event (fork, exec) or a new process's first stop
    } else {
      Resume(pid, signal);  // the program's own signal, delivered
    }
  }

  // Counts the call when it is one of ours; true when its process was killed there.
  bool SyscallEntry(pid_t pid) {
    __ptrace_syscall_info info{};
    if (ptrace(PTRACE_GET_SYSCALL_INFO, pid, reinterpret_cast<void*>(sizeof info), &info) <= 0 ||
        info.op != PTRACE_SYSCALL_INFO_ENTRY) {
      return false;
    }
    // Only entries get this far. Each call stops at entry and at exit, and the `op` check above
    // keeps it from being counted twice.
    const Counted* counted = FindCounted(info.entry.nr);
    if (!counted) return false;
    // The start of the program run itself is not one of its calls.
    if (pid == first_ && !firstStarted_ && std::string_view(counted->call) == "exec") {
      // The flag limits the exception to the execve in StartTracee; a later exec by the same
      // process is counted.
      firstStarted_ = true;
      return false;
    }
    FileOp op{ProcessName(pid), counted->call, {}};
    std::string fdPath;
    if (counted->pathArgument >= 0) {
      // Kept as the program passed it: a relative name is not resolved against the tracee's
      // directory.
      op.path = TraceeString(pid, info.entry.args[counted->pathArgument]);
    } else {
      fdPath = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(info.entry.args[0]);
      op.path = DescriptorPath(fdPath);
    }
    run_.ops.push_back(op);
    // The size after the push is the call's number from 1: killAt 3 matches once the third call is
    // logged, and 0 never matches.
    if (static_cast<int>(run_.ops.size()) == killAt_) {
      run_.killed = true;
      run_.killedAt = op;
      kill(pid, SIGKILL);
      if (killAll_) {
        // Follow keeps looping afterwards and collects the end of each of these processes.
        for (const pid_t other : alive_) kill(other, SIGKILL);
      }
      return true;
    }
    // fdPath is set only for fsync and fdatasync. The calling thread stays stopped until onFlush_
    // returns.
    if (!fdPath.empty() && onFlush_) {
      FlushSeen seen{static_cast<int>(run_.ops.size()), fdPath, op.path, false};
      // O_DIRECTORY makes the open fail for anything but a directory, so its success is the
      // answer.
      const int fd = open(fdPath.c_str(), O_RDONLY | O_CLOEXEC | O_DIRECTORY);
      seen.directory = fd >= 0;
      if (fd >= 0) close(fd);
      onFlush_(seen);
    }
    return false;
  }

  int killAt_;
  bool killAll_;
  pid_t first_ = -1;
  bool firstStarted_ = false;
  const std::function<void(const FlushSeen&)>& onFlush_;
  TracedRun& run_;
  std::set<pid_t> alive_;
};

}  // namespace

bool FileOpTracingWorks() {
  // Tried once per test program with /bin/true and no kill; the answer is kept for later calls.
  static const int works = [] {
    TracedRun run = RunTraced("/bin/true", {}, {}, 0);
    return run.status == 0 ? 1 : 0;
  }();
  return works == 1;
}

TracedRun RunTraced(const std::string& path, const std::vector<std::string>& args,
                    const std::vector<std::string>& env, int killAt,
                    const std::function<void(const FlushSeen&)>& onFlush, bool killAll) {
  TracedRun run;
  const int output = memfd_create("traced-output", MFD_CLOEXEC);
  const pid_t pid = fork();
  if (pid == 0) StartTracee(path, args, env, output);
  if (pid < 0) {
    close(output);
    return run;
  }
  Tracer tracer(killAt, killAll, onFlush, run);
  if (!tracer.Follow(pid)) {
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = -1;
  }
  // Opening the memfd anew through /proc gives a file position of its own at 0; the one shared
  // with the children stands where their last write ended.
  run.output = ReadText("/proc/self/fd/" + std::to_string(output));
  close(output);
  return run;
}
