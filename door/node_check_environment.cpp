// flagdoor --check, the checks of the environment: COMSPEC, the programs on PATH, the folder
// that will hold the packet, and the caller's port.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "door/node_checks.h"
#include "door/run_command.h"
#include "platform/counted_string.h"
#include "platform/dos_error.h"
#include "platform/dos_path.h"
#include "platform/inherited_port.h"
#include "platform/search_path.h"

namespace node_check {

char UnmappedDrive(std::string_view name) {
  if (name.size() < 2 || name[1] != ':') return 0;
  const char letter = DosUpper(name[0]);
  if (letter < 'A' || letter > 'Z') return 0;
  char variable[] = "TORVIK_DRIVE_X";
  variable[sizeof variable - 2] = letter;
  const char* folder = std::getenv(variable);
  return folder && *folder ? '\0' : letter;
}

void CheckComspec() {
  // Looked up as the door looks it up, and taken whole, as the door runs it.
  const std::string_view comspec = FindEnvironmentValue("comspec");
  if (comspec.empty()) {
    Report("FAIL",
           "COMSPEC is not set: set COMSPEC to the Linux path of doscmd; without it no notice "
           "reaches the caller and no file is sent");
    return;
  }
  if (comspec.size() > static_cast<size_t>(kInterpreterPathLimit)) {
    Report("FAIL",
           "COMSPEC is longer than %d characters: the door runs no such path; give doscmd a "
           "shorter one (a symbolic link will do)",
           kInterpreterPathLimit);
    return;
  }
  const std::string value(comspec);
  ResolvedName host;
  if (ResolveDosName(comspec, host) != kDosOk || !IsExecutableFile(host.host)) {
    const bool dosStyle = UnmappedDrive(comspec) != 0 || value.find('\\') != std::string::npos;
    Report("FAIL", "COMSPEC=%s %s: set COMSPEC to the Linux path of doscmd", value.c_str(),
           dosStyle ? "is a DOS path, not a Linux one" : "names no program that can be run");
    return;
  }
  Report("OK", "COMSPEC=%s runs %s", value.c_str(), host.host);
}

// doscmd finds pkzip case-blind; pkzip finds zip by its exact name.
void CheckOnPath(const char* program, bool caseBlind, const char* hint) {
  const char* searchPath = std::getenv("PATH");
  char found[kHostPathMax];
  if (FindOnSearchPath(program, searchPath ? searchPath : "", caseBlind, found)) {
    Report("OK", "%s found on PATH: %s", program, found);
  } else {
    Report("FAIL", "%s not found on PATH: %s", program, hint);
  }
}

// The folder that will hold the packet: every directory on the way must be there.
void CheckPacketFolder(const DropFiles& drop) {
  if (!drop.veldraRead) return;
  const std::string_view packet = drop.packet.View();
  if (const char drive = UnmappedDrive(packet)) {
    Report("FAIL",
           "packet \"%.*s\": drive %c: is not mapped; set TORVIK_DRIVE_%c to the folder that "
           "stands for %c:",
           static_cast<int>(packet.size()), packet.data(), drive, drive, drive);
    return;
  }
  ResolvedName host;
  if (ResolveDosName(packet, host) != kDosOk) {
    Report("FAIL",
           "packet \"%.*s\": its folder does not exist; create it or fix line 5 of "
           "VELDRA.CFG",
           static_cast<int>(packet.size()), packet.data());
    return;
  }
  Report("OK", "packet \"%.*s\" goes to %s", static_cast<int>(packet.size()), packet.data(),
         host.host);
}

// Opens the port's device for reading only, without waiting for a carrier, and closes it
// again; nothing is written and no setting is changed.
void CheckPort(const DropFiles& drop) {
  if (!drop.sfdoorsRead) return;
  const std::string_view port = drop.port.View();
  char host[kHostPathMax];
  if (!DosDeviceHost(port, host, sizeof host)) {
    Report("FAIL",
           "port %.*s names no COM port (line 6 of SFDOORS.DAT should hold 1 to 4): the door "
           "would write the notices into a file of that name",
           static_cast<int>(port.size()), port.data());
    return;
  }
  char variable[] = "TORVIK_COMn";
  variable[sizeof variable - 2] = port[3];
  const char* source = std::getenv(variable) && *std::getenv(variable) ? variable : "the default";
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
    Report("FAIL",
           "port %.*s: %s (from %s) does not open: %s; set %s to the caller's device "
           "(/dev/fd/N or /dev/stdout for a descriptor the BBS hands the door)",
           static_cast<int>(port.size()), port.data(), host, source, std::strerror(errno),
           variable);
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

}  // namespace node_check
