#include "platform/dos_lock.h"

#include <fcntl.h>
#include <time.h>

#include <cerrno>

#include "platform/dos_fault.h"

int DosTryLock(DosFile& file) {
  if (!DosIsOpen(file)) return kDosFileNotOpen;
  const int fault = TakeDosFault(DosOp::Lock, file.name);
  if (fault != kDosOk) return fault;
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  whole.l_start = 0;
  whole.l_len = 0;  // to the end, however long the file grows
  while (fcntl(file.fd, F_OFD_SETLK, &whole) != 0) {
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EACCES) return kDosLockViolation;
    return DosErrorFromErrno(errno, DosOp::Lock);
  }
  // Open for the children from now on; closing the file, or the end of the last program that
  // has it, drops the lock.
  if (fcntl(file.fd, F_SETFD, 0) != 0) return DosErrorFromErrno(errno, DosOp::Lock);
  return kDosOk;
}

void DosPause(int milliseconds) {
  timespec wait{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
  // A signal cuts the pause short, which only makes the caller look again sooner.
  (void)nanosleep(&wait, nullptr);
}
