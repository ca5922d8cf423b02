#include "platform/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/inherited_port.h"

namespace {

struct TerminalState {
  int fd = -1;
  termios saved{};
  bool inRaw = false;
  bool exitHookSet = false;
};

TerminalState Terminal;
volatile sig_atomic_t BreakSignalled = 0;
volatile sig_atomic_t ResizeSignalled = 0;

void OnBreakSignal(int) {
  BreakSignalled = 1;
}
void OnResizeSignal(int) {
  ResizeSignalled = 1;
}

// Without SA_RESTART, so that a read blocked in poll() wakes up and sees the flag.
void Catch(int signal, void (*handler)(int)) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  sigaction(signal, &action, nullptr);
}

// Every key as it comes: no echo, no line editing, no keys turned into signals (Ctrl-C is
// character 3, Ctrl-\ is 28), no flow control (Ctrl-S and Ctrl-Q are keys), Enter as 13.
// Output is not post-processed; the renderer positions the cursor itself.
termios RawModes(const termios& saved) {
  termios raw = saved;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                        IXON | IXOFF);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

void SetModes(const termios& modes) {
  while (tcsetattr(Terminal.fd, TCSADRAIN, &modes) != 0 && errno == EINTR) {
  }
}

void RestoreAtExit() {
  TerminalRestore();
}

}  // namespace

bool TurnsTerminalOff(const char* setting) {
  return std::strcmp(setting, "none") == 0;
}

bool TerminalOpen() {
  if (Terminal.fd >= 0) return true;
  // Ctrl-Break from outside is watched with or without a terminal: without a handler the
  // signal would end the program at once, perhaps half way through a file operation.
  BreakSignalled = 0;
  Catch(SIGINT, &OnBreakSignal);
  Catch(SIGTERM, &OnBreakSignal);
  Catch(SIGHUP, &OnBreakSignal);
  const char* mode = std::getenv("TORVIK_CONSOLE");
  if (mode && TurnsTerminalOff(mode)) return false;
  int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  if (tcgetattr(fd, &Terminal.saved) != 0) {
    close(fd);
    return false;
  }
  Terminal.fd = fd;
  if (!Terminal.exitHookSet) {
    std::atexit(&RestoreAtExit);
    Terminal.exitHookSet = true;
  }
  Catch(SIGWINCH, &OnResizeSignal);
  SetModes(RawModes(Terminal.saved));
  Terminal.inRaw = true;
  return true;
}

void TerminalSize(int* columns, int* rows) {
  *columns = 80;
  *rows = 25;
  winsize size{};
  if (Terminal.fd >= 0 && ioctl(Terminal.fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 &&
      size.ws_row > 0) {
    *columns = size.ws_col;
    *rows = size.ws_row;
  }
}

void TerminalWrite(const char* bytes, size_t size) {
  if (Terminal.fd < 0) return;
  while (size > 0) {
    ssize_t written = write(Terminal.fd, bytes, size);
    if (written > 0) {
      bytes += written;
      size -= static_cast<size_t>(written);
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && errno == EAGAIN) {
      pollfd out{Terminal.fd, POLLOUT, 0};
      poll(&out, 1, 100);
    } else {
      return;  // the terminal is gone (hung up); the screen is lost, the program goes on
    }
  }
}

int TerminalRead(uint8_t* buffer, size_t capacity, int timeoutMs) {
  if (Terminal.fd < 0) return -1;
  pollfd in{Terminal.fd, POLLIN, 0};
  int ready = poll(&in, 1, timeoutMs);
  if (ready < 0) return errno == EINTR ? 0 : -1;  // a signal: the caller looks at the flags
  if (ready == 0) return 0;
  ssize_t got = read(Terminal.fd, buffer, capacity);
  if (got > 0) return static_cast<int>(got);
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) return 0;
  return -1;  // end of input or a hang-up: no key can ever come
}

bool TerminalBreakSignalled() {
  return BreakSignalled != 0;
}

bool TerminalTakeResize() {
  if (ResizeSignalled == 0) return false;
  ResizeSignalled = 0;
  return true;
}

void TerminalRestore() {
  if (Terminal.fd < 0 || !Terminal.inRaw) return;
  SetModes(Terminal.saved);
  Terminal.inRaw = false;
}

namespace {

// The device number of the terminal behind an open descriptor. /dev/tty itself stands for the
// controlling terminal, so the kernel is asked which terminal that is.
bool RealTerminalDevice(int fd, dev_t* device) {
  unsigned int number = 0;
  if (ioctl(fd, TIOCGDEV, &number) == 0) {
    *device = static_cast<dev_t>(number);
    return true;
  }
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode)) return false;
  *device = info.st_rdev;
  return true;
}

}  // namespace

bool TerminalIsDevice(const char* host) {
  dev_t console = 0;
  if (Terminal.fd < 0 || !RealTerminalDevice(Terminal.fd, &console)) return false;
  const int inherited = InheritedDescriptor(host);
  dev_t port = 0;
  if (inherited >= 0) {
    if (!RealTerminalDevice(inherited, &port)) return false;
  } else {
    struct stat info {};
    if (stat(host, &info) != 0 || !S_ISCHR(info.st_mode)) return false;
    port = info.st_rdev;
    // The path /dev/tty is the controlling terminal, which the console draws on.
    if (port == makedev(5, 0)) return true;
  }
  return port == console;
}

void TerminalClose() {
  TerminalRestore();
  if (Terminal.fd < 0) return;
  close(Terminal.fd);
  Terminal.fd = -1;
}
