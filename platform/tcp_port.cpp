/*
 * Turns a "tcp:HOST:PORT" name into a socket address and connects to it within a time limit.
 * Validation and connecting share one parser, so a name that passes the check is not refused as
 * malformed later. Numeric addresses are converted locally; the socket starts non-blocking so that
 * the wait can be bounded, and is switched to blocking before it is returned.
 */
#include "platform/tcp_port.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr std::string_view kPrefix = "tcp:";

struct TcpAddress {
  sockaddr_storage storage{};
  socklen_t length = 0;
};

bool ParsePort(std::string_view digits, uint16_t* port) {
  // Five digits at most keep the value below 100000, so it cannot overflow; "00080" is accepted as
  // 80.
  if (digits.empty() || digits.size() > 5) return false;
  unsigned value = 0;
  for (const char ch : digits) {
    if (ch < '0' || ch > '9') return false;
    value = value * 10 + static_cast<unsigned>(ch - '0');
  }
  if (value == 0 || value > 65535) return false;
  *port = static_cast<uint16_t>(value);
  return true;
}

// Splits "HOST:PORT" at the last colon; "[v6]:PORT" loses its brackets.
bool ParseAddress(std::string_view host, TcpAddress& out) {
  if (!IsTcpPortName(host)) return false;
  host.remove_prefix(kPrefix.size());
  // The last colon, since an IPv6 address has its own: "tcp:::1:80" gives "::1" and port 80.
  const size_t colon = host.rfind(':');
  if (colon == std::string_view::npos) return false;
  uint16_t port = 0;
  if (!ParsePort(host.substr(colon + 1), &port)) return false;
  std::string_view name = host.substr(0, colon);
  if (name.size() >= 2 && name.front() == '[' && name.back() == ']') {
    name = name.substr(1, name.size() - 2);
  }
  if (name == "localhost") name = "127.0.0.1";
  char text[INET6_ADDRSTRLEN] = {};
  // One byte stays free for the terminating zero that inet_pton needs.
  if (name.empty() || name.size() >= sizeof text) return false;
  std::memcpy(text, name.data(), name.size());
  auto* v4 = reinterpret_cast<sockaddr_in*>(&out.storage);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&out.storage);
  if (inet_pton(AF_INET, text, &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(port);
    out.length = sizeof *v4;
    return true;
  }
  if (inet_pton(AF_INET6, text, &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(port);
    out.length = sizeof *v6;
    return true;
  }
  return false;
}

}  // namespace

bool IsTcpPortName(std::string_view host) {
  return host.substr(0, kPrefix.size()) == kPrefix;
}

bool ValidTcpPortName(std::string_view host) {
  TcpAddress address;
  return ParseAddress(host, address);
}

int ConnectTcpPort(std::string_view host, int timeoutMs) {
  TcpAddress address;
  if (!ParseAddress(host, address)) {
    errno = EINVAL;
    return -1;
  }
  // Not close-on-exec: the interpreter, which writes each notice, inherits it.
  const int fd = socket(address.storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  int result = connect(fd, reinterpret_cast<const sockaddr*>(&address.storage), address.length);
  if (result != 0 && errno == EINPROGRESS) {
    pollfd waiting{fd, POLLOUT, 0};
    const int ready = poll(&waiting, 1, timeoutMs);
    // A timeout sets no errno, so one is supplied here; a failed poll keeps its own.
    int failure = ready == 0 ? ETIMEDOUT : errno;
    socklen_t size = sizeof failure;
    // A refused connection also wakes the poll, so SO_ERROR is what tells success from failure.
    if (ready > 0) (void)getsockopt(fd, SOL_SOCKET, SO_ERROR, &failure, &size);
    result = ready > 0 && failure == 0 ? 0 : -1;
    errno = failure;
  }
  if (result != 0) {
    // close may change errno, so the reason is kept across it.
    const int failure = errno;
    close(fd);
    errno = failure;
    return -1;
  }
  (void)fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}
