// flagdoor --check, the caller's port: --port, the line the drop file names or TORVIK_COMn
// gives, a board's TCP listener, and the device opened for reading only.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "door/check/node_checks.h"
#include "door/drop_files.h"
#include "platform/dos_path.h"
#include "platform/inherited_port.h"
#include "platform/tcp_port.h"

namespace node_check {

namespace {

// --port, else the drop file's line unless the port's variable was set by hand: as the run
// sets it up. Returns where the host came from.
const char* TakeDropFileLine(const DoorOptions& options, const DropFile& file, bool byOption,
                             const char* variable, char* host, size_t size) {
  if (byOption) {
    const std::string_view device = PortOptionDevice(options);
    std::snprintf(host, size, "%.*s", static_cast<int>(device.size()), device.data());
    return "--port";
  }
  const char* byHand = std::getenv(variable);
  if (byHand != nullptr && *byHand != '\0') return variable;
  if (file.line == CallerLine::Socket) {
    std::snprintf(host, size, "/dev/fd/%d", file.socket);
    return "the drop file";
  }
  if (file.line == CallerLine::StandardStreams) {
    std::snprintf(host, size, "/dev/stdout");
    return "the drop file";
  }
  return "the default";
}

// A board's listener is there only while a caller is in the door: the address is checked, no
// connection is made.
void ReportTcpPort(std::string_view port, const char* host, const char* source) {
  if (ValidTcpPortName(host)) {
    Report("OK",
           "port %.*s: %s (from %s): the door connects to it once per run (not tried now: "
           "the board listens while a caller is in the door)",
           static_cast<int>(port.size()), port.data(), host, source);
  } else {
    Report("FAIL",
           "port %.*s: %s (from %s) is not tcp:HOST:PORT with a numeric address or "
           "localhost and a port of 1 to 65535",
           static_cast<int>(port.size()), port.data(), host, source);
  }
}

// Opens the port's host for reading only, without waiting for a carrier, and closes it again.
void CheckPortHost(std::string_view port, const char* host, const char* source,
                   const char* variable) {
  // The door's own standard output is kept for the port at start-up; here it is descriptor 1.
  const int inherited = std::strcmp(host, "/dev/stdout") == 0 ? 1 : InheritedDescriptor(host);
  int fd = -1;
  if (inherited >= 0) {
    fd = fcntl(inherited, F_GETFD) >= 0 ? inherited : -1;
    if (fd < 0) errno = EBADF;
  } else {
    fd = open(host, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  }
  if (fd < 0) {
    const int failure = errno;
    Report("FAIL",
           "port %.*s: %s (from %s) does not open: %s; set %s to the caller's device "
           "(/dev/fd/N or /dev/stdout for a descriptor the BBS hands the door)%s",
           static_cast<int>(port.size()), port.data(), host, source, std::strerror(failure),
           variable,
           failure == EACCES ? "; or let the door's user open the device: add it to the "
                               "device's group (often dialout: usermod -aG dialout USER)"
                             : "");
    return;
  }
  // The door writes the notices: a directory or a descriptor open for reading only takes none.
  struct stat info {};
  const bool directory = fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
  const bool readOnly = inherited >= 0 && (fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY;
  if (inherited < 0) close(fd);
  if (directory || readOnly) {
    Report("FAIL", "port %.*s: %s (from %s) %s; set %s to the caller's device",
           static_cast<int>(port.size()), port.data(), host, source,
           directory ? "is a directory, not a device" : "is open for reading only", variable);
    return;
  }
  Report("OK", "port %.*s: %s (from %s) opens", static_cast<int>(port.size()), port.data(), host,
         source);
}

// What the door's standard streams are, when a board could have put the caller there: "a
// socket" or "a terminal"; null for anything else.
const char* CallerLikeStandardStreams() {
  for (const int fd : {0, 1}) {
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISSOCK(info.st_mode)) return "a socket";
  }
  return isatty(0) || isatty(1) ? "a terminal" : nullptr;
}

// A serial line by default while the door's own streams look like a caller's: a board that
// writes COM1 for every caller (telnet ones too) would send the notices to this machine's
// serial port.
void WarnSerialBesideCallerStreams(std::string_view port, const char* host) {
  const char* streams = CallerLikeStandardStreams();
  if (streams == nullptr) return;
  Report("WARN",
         "port %.*s: the drop file names a serial line (%s), but the door's standard streams "
         "are %s: when the caller is on them, give --port stdio; for a caller on a serial line "
         "set TORVIK_COM%c to its device",
         static_cast<int>(port.size()), port.data(), host, streams, port[3]);
}

}  // namespace

// The caller's port as the run will reach it; nothing is written and no setting is changed.
void CheckPort(const DropFiles& drop) {
  if (!drop.dropRead) return;
  DropFile file = drop.file;
  const bool byOption = TakePortOption(drop.options, file);
  if (file.line == CallerLine::Local) {
    Report("OK", "no port: a local session, so no notices are sent (--port gives the line)");
    return;
  }
  if (file.line == CallerLine::Unnamed) {
    Report("FAIL",
           "%.*s names no caller's line the door can reach (line 1, the comm type, \"%.*s\"; "
           "line 2, the handle, \"%.*s\"): no notice is sent; give --port",
           file.path.Length(), file.path.chars, file.commType.Length(), file.commType.chars,
           file.handle.Length(), file.handle.chars);
    return;
  }
  const std::string_view port = file.port.View();
  char host[kHostPathMax];
  if (!DosDeviceHost(port, host, sizeof host)) {
    Report("FAIL",
           "port %.*s names no COM port (%s should name 1 to 4): the door would write the "
           "notices into a file of that name",
           static_cast<int>(port.size()), port.data(),
           file.kind == DropFileKind::DoorSys ? "line 1 of DOOR.SYS" : "line 6 of SFDOORS.DAT");
    return;
  }
  char variable[] = "TORVIK_COMn";
  variable[sizeof variable - 2] = port[3];
  const char* source = TakeDropFileLine(drop.options, file, byOption, variable, host, sizeof host);
  if (file.line == CallerLine::Port && std::strcmp(source, "the default") == 0) {
    WarnSerialBesideCallerStreams(port, host);
  }
  if (IsTcpPortName(host)) {
    ReportTcpPort(port, host, source);
    return;
  }
  CheckPortHost(port, host, source, variable);
}

}  // namespace node_check
