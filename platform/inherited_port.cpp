#include "platform/inherited_port.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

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
