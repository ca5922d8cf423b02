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

bool NamesStandardOutput(const char* host) {
  return std::strcmp(host, "/dev/stdout") == 0 || std::strcmp(host, "/dev/fd/1") == 0;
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
  int kept = -1;
  char variable[] = "TORVIK_COMn";
  for (int port = 0; port < 4; ++port) {
    variable[sizeof variable - 2] = static_cast<char>('1' + port);
    const char* value = std::getenv(variable);
    if (!value || !NamesStandardOutput(value)) continue;
    // Not close-on-exec: the interpreter, which writes each notice, must inherit it.
    if (kept < 0) kept = fcntl(STDOUT_FILENO, F_DUPFD, kFirstKeptDescriptor);
    if (kept < 0) return;  // no standard output: the port test then reports the port missing
    std::snprintf(entries[port], sizeof entries[port], "%s=%s%d", variable, kFdPrefix, kept);
    putenv(entries[port]);
  }
}
