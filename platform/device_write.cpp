#include "platform/device_write.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "platform/dos_error.h"

namespace {

constexpr int kDefaultTimeoutMs = 10000;

long long NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

bool WriteTimeoutFromText(const char* text, int* ms) {
  char* end = nullptr;
  const double seconds = std::strtod(text, &end);
  // Beyond a day the bound means nothing more.
  if (*end != '\0' || !(seconds > 0) || seconds > 86400) return false;
  const int whole = static_cast<int>(seconds * 1000);
  *ms = whole > 0 ? whole : 1;
  return true;
}

int DeviceWriteTimeoutMs() {
  const char* text = std::getenv("TORVIK_WRITE_TIMEOUT");
  int ms = 0;
  // Unset, empty or not taken: the default.
  if (text == nullptr || *text == '\0' || !WriteTimeoutFromText(text, &ms))
    return kDefaultTimeoutMs;
  return ms;
}

DosError WriteWithinTimeout(int fd, const void* buffer, size_t size, size_t* put) {
  *put = 0;
  // Non-blocking for the length of this write, so that a line with room for only some of the
  // bytes never holds the write beyond the deadline.
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0 && (flags & O_NONBLOCK) == 0) (void)fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  const long long deadline = NowMs() + DeviceWriteTimeoutMs();
  const auto* bytes = static_cast<const char*>(buffer);
  DosError code = DosError::Ok;
  while (*put < size) {
    const ssize_t n = write(fd, bytes + *put, size - *put);
    if (n > 0) {
      *put += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      code = DosErrorFromErrno(errno, DosOp::Write);
      break;
    }
    const long long left = deadline - NowMs();
    pollfd ready{fd, POLLOUT, 0};
    if (left <= 0 || (poll(&ready, 1, static_cast<int>(left)) == 0)) {
      code = DosError::WriteFault;
      break;
    }
  }
  if (flags >= 0 && (flags & O_NONBLOCK) == 0) (void)fcntl(fd, F_SETFL, flags);
  return code;
}
