#include "door/warning_copy.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos_path.h"
#include "shared/console/screen_warning.h"

namespace {

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

void CopyWarningsUnlessStandardErrorIsAPort() {
  struct stat standardError {};
  if (fstat(STDERR_FILENO, &standardError) != 0) {
    CopyWarningsToStandardError(nullptr);
    return;
  }
  // Every port the node may name, since the caller's is known only once SFDOORS.DAT is read,
  // and a missing SFDOORS.DAT is itself one of the failures to report. A port given as
  // /dev/stdout, /dev/stderr or /dev/fd/N reaches the same file as that descriptor.
  static char host[kHostPathMax];  // a host path; kept out of the stack
  for (const char* port : {"COM1", "COM2", "COM3", "COM4"}) {
    struct stat device {};
    if (DosDeviceHost(port, host, sizeof host) && stat(host, &device) == 0 &&
        SameFile(device, standardError)) {
      CopyWarningsToStandardError(nullptr);
      return;
    }
  }
  CopyWarningsToStandardError("flagdoor");
}
