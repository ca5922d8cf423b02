#include "platform/system_log.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

constexpr int kFacilityUser = 1 << 3;

const char* Ident = nullptr;
int LogSocket = -1;
bool LogIsStream = false;

// A datagram socket first, as the system loggers take; a logger that listens on a stream
// socket refuses it with EPROTOTYPE. Closed on exec: the door's children get none of it.
bool Connect() {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, "/dev/log", sizeof address.sun_path - 1);
  for (const int type : {SOCK_DGRAM, SOCK_STREAM}) {
    const int fd = socket(AF_UNIX, type | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
      LogSocket = fd;
      LogIsStream = type == SOCK_STREAM;
      return true;
    }
    const int why = errno;
    close(fd);
    if (why != EPROTOTYPE) return false;
  }
  return false;
}

void Disconnect() {
  if (LogSocket >= 0) close(LogSocket);
  LogSocket = -1;
}

// "<PRI>Mmm dd hh:mm:ss IDENT[PID]: ", as syslog(3) starts its line.
size_t StartLine(char* line, size_t size, SystemLogLevel level) {
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  const int n = std::snprintf(
      line, size, "<%d>%s %2d %02d:%02d:%02d %s[%d]: ", kFacilityUser | static_cast<int>(level),
      kMonths[local.tm_mon % 12], local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, Ident,
      static_cast<int>(getpid()));
  return n < 0 ? 0 : static_cast<size_t>(n) < size ? static_cast<size_t>(n) : size - 1;
}

bool Send(const char* line, size_t length) {
  // A stream logger takes the line with its terminating zero byte.
  const size_t sent = LogIsStream ? length + 1 : length;
  return send(LogSocket, line, sent, MSG_NOSIGNAL) == static_cast<ssize_t>(sent);
}

}  // namespace

void StartSystemLog(const char* ident) {
  Ident = ident;
  if (ident == nullptr) Disconnect();
}

void SystemLogLine(SystemLogLevel level, std::string_view text) {
  if (Ident == nullptr) return;
  char line[1024];
  size_t length = StartLine(line, sizeof line, level);
  for (const char ch : text) {
    if (length == sizeof line - 1) break;
    line[length++] = static_cast<unsigned char>(ch) < 32 ? ' ' : ch;
  }
  line[length] = '\0';
  // A logger restarted since the last line has dropped the connection: one new try.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (LogSocket < 0 && !Connect()) return;
    if (Send(line, length)) return;
    Disconnect();
  }
}
