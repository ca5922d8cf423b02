#include "platform/inherited_port.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/tcp_port.h"

extern char** environ;

namespace {

constexpr char kFdPrefix[] = "/dev/fd/";

// Far above the descriptors a BBS hands a door (0 to 2, a socket on 3 or so), so that the
// copy never takes a number the sysop may name.
constexpr int kFirstKeptDescriptor = 64;

// The standard stream a port names, 1 or 2, or 0 for any other name: the children get other
// streams in those places, their output for the local screen.
int NamedStandardStream(const char* host) {
  if (std::strcmp(host, "/dev/stdout") == 0 || std::strcmp(host, "/dev/fd/1") == 0) return 1;
  if (std::strcmp(host, "/dev/stderr") == 0 || std::strcmp(host, "/dev/fd/2") == 0) return 2;
  return 0;
}

// A copy of the environment's table with room for the entries the program adds itself.
constexpr size_t kEnvironmentRoom = 4096;
char* EnvironmentCopy[kEnvironmentRoom];

}  // namespace

int InheritedDescriptor(const char* host) {
  const size_t prefix = sizeof kFdPrefix - 1;
  if (std::strncmp(host, kFdPrefix, prefix) != 0) return -1;
  const char* digits = host + prefix;
  if (*digits == '\0' || std::strlen(digits) > 6) return -1;
  int fd = 0;
  for (const char* at = digits; *at; ++at) {
    if (*at < '0' || *at > '9') return -1;
    fd = fd * 10 + (*at - '0');
  }
  return fd;
}

int DuplicateInheritedPort(int fd) {
  return fcntl(fd, F_DUPFD_CLOEXEC, 0);
}

void KeepStandardOutputForPorts() {
  // putenv keeps these entries as they stand, so they live as long as the program; replacing
  // an entry this way allocates nothing.
  static char entries[4][32];
  int kept[3] = {-1, -1, -1};
  char variable[] = "TORVIK_COMn";
  for (int port = 0; port < 4; ++port) {
    variable[sizeof variable - 2] = static_cast<char>('1' + port);
    const char* value = std::getenv(variable);
    const int stream = value ? NamedStandardStream(value) : 0;
    if (stream == 0) continue;
    // Not close-on-exec: the interpreter, which writes each notice, must inherit it.
    if (kept[stream] < 0) kept[stream] = fcntl(stream, F_DUPFD, kFirstKeptDescriptor);
    if (kept[stream] < 0) continue;  // no such stream: the port test reports the port missing
    std::snprintf(entries[port], sizeof entries[port], "%s=%s%d", variable, kFdPrefix,
                  kept[stream]);
    putenv(entries[port]);
  }
}

bool SetEnvironmentEntry(char* entry) {
  const char* equals = std::strchr(entry, '=');
  if (equals == nullptr) return false;
  const size_t nameLength = static_cast<size_t>(equals - entry) + 1;
  size_t count = 0;
  for (; environ != nullptr && environ[count] != nullptr; ++count) {
    if (std::strncmp(environ[count], entry, nameLength) == 0) {
      environ[count] = entry;
      return true;
    }
  }
  if (environ != EnvironmentCopy) {
    if (count + 2 > kEnvironmentRoom) return false;
    for (size_t i = 0; i < count; ++i) EnvironmentCopy[i] = environ[i];
    environ = EnvironmentCopy;
  } else if (count + 2 > kEnvironmentRoom) {
    return false;
  }
  EnvironmentCopy[count] = entry;
  EnvironmentCopy[count + 1] = nullptr;
  return true;
}

bool ConnectTcpPortVariable(char portDigit, int timeoutMs) {
  static char entry[32];
  char variable[] = "TORVIK_COMn";
  variable[sizeof variable - 2] = portDigit;
  const char* value = std::getenv(variable);
  if (value == nullptr || !IsTcpPortName(value)) return true;
  const int socket = ConnectTcpPort(value, timeoutMs);
  if (socket < 0) return false;
  // Far from the descriptors a BBS hands a door, and inherited by the interpreter.
  const int kept = fcntl(socket, F_DUPFD, kFirstKeptDescriptor);
  close(socket);
  if (kept < 0) return false;
  std::snprintf(entry, sizeof entry, "%s=%s%d", variable, kFdPrefix, kept);
  return SetEnvironmentEntry(entry);
}
