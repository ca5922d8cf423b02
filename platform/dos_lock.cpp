#include "platform/dos_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos_fault.h"
#include "platform/dos_folder_refresh.h"
#include "platform/test_hooks.h"

namespace {

struct flock Described(DosLockKind kind, DosLockRange range) {
  struct flock lock {};
  lock.l_type = kind == DosLockKind::Shared ? F_RDLCK : F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = range.start;
  lock.l_len = range.length;
  return lock;
}

// After an exclusive lock refused on an SMB share: lets go of the range on this file. The Linux
// cifs client takes a lock into its own list of the handle's locks, and sends it to the server,
// before the kernel's table of locks has its say; a lock whose holder on this machine is just
// letting go (gone from the client's list, not yet from the kernel's table) is refused by the
// table, and stays in the client's list, and at the server when it was sent, as held. Held so
// there, it keeps every program from the lock (the next try of this one too: the client then
// asks the server for a second lock of one handle on one byte); kept in the list while the
// client caches the locks (under a lease with write caching), it goes to the server with the
// real holder's when another machine opens the file, and the server refuses both. The range
// is not held by this program, and exclusive locks are taken on handles of their own (write
// only, shared/flaglist/flag_list_lock.cpp), so the unlock takes away only such a lock.
void DropRefusedLock(const DosFile& file, DosLockRange range) {
  struct flock lock = Described(DosLockKind::Exclusive, range);
  lock.l_type = F_UNLCK;
  while (fcntl(file.fd, F_OFD_SETLK, &lock) != 0 && errno == EINTR) {
  }
}

DosError TakeLock(DosFile& file, DosLockKind kind, DosLockRange range, int command) {
  if (!DosIsOpen(file)) return DosError::FileNotOpen;
  const DosError fault = TakeDosFault(DosOp::Lock, file.name);
  if (fault != DosError::Ok) return fault;
  struct flock lock = Described(kind, range);
  if (fcntl(file.fd, command, &lock) == 0) return DosError::Ok;
  const int refused = errno;
  if (file.onSmb && kind == DosLockKind::Exclusive && (refused == EAGAIN || refused == EACCES)) {
    DropRefusedLock(file, range);
  }
  // Held elsewhere (a try), or a wake-up that cut the wait short: not taken yet.
  if (refused == EAGAIN || refused == EACCES || refused == EINTR) return DosError::LockViolation;
  return DosErrorFromErrno(refused, DosOp::Lock);
}

// The wake-up only has to cut the wait short; what the waiter does then is its own business.
void OnWakeUp(int /*signal*/) {}

// The lock file whose locks guard changes, or none.
DosFile* GuardingLockFile = nullptr;

void SetTimer(int milliseconds) {
  itimerval timer{};
  timer.it_interval.tv_sec = milliseconds / 1000;
  timer.it_interval.tv_usec = static_cast<long>(milliseconds % 1000) * 1000L;
  timer.it_value = timer.it_interval;
  (void)setitimer(ITIMER_REAL, &timer, nullptr);
}

}  // namespace

DosError DosTryLock(DosFile& file, DosLockKind kind, DosLockRange range) {
  return TakeLock(file, kind, range, F_OFD_SETLK);
}

DosError DosWaitLock(DosFile& file, DosLockKind kind, DosLockRange range) {
  return TakeLock(file, kind, range, F_OFD_SETLKW);
}

DosError DosLockHeldElsewhere(DosFile& file, DosLockRange range, bool& held) {
  held = false;
  if (!DosIsOpen(file)) return DosError::FileNotOpen;
  const DosError fault = TakeDosFault(DosOp::Lock, file.name);
  if (fault != DosError::Ok) return fault;
  struct flock lock = Described(DosLockKind::Exclusive, range);
  while (fcntl(file.fd, F_OFD_GETLK, &lock) != 0) {
    if (errno != EINTR) return DosErrorFromErrno(errno, DosOp::Lock);
  }
  held = lock.l_type != F_UNLCK;
  return DosError::Ok;
}

DosError DosUnlock(DosFile& file, DosLockRange range) {
  if (!DosIsOpen(file)) return DosError::FileNotOpen;
  struct flock lock = Described(DosLockKind::Shared, range);
  lock.l_type = F_UNLCK;
  while (fcntl(file.fd, F_OFD_SETLK, &lock) != 0) {
    if (errno != EINTR) return DosErrorFromErrno(errno, DosOp::Lock);
  }
  return DosError::Ok;
}

DosError DosPassLockToChildren(DosFile& file) {
  if (!DosIsOpen(file)) return DosError::FileNotOpen;
  if (fcntl(file.fd, F_SETFD, 0) != 0) return DosErrorFromErrno(errno, DosOp::Lock);
  return DosError::Ok;
}

bool DosOnNetworkShare(const DosFile& file) {
  if (InstalledTestHooks && InstalledTestHooks->onNetworkShare()) return true;
  return DosIsOpen(file) && DosShareKindOf(file.fd) != DosShareKind::Local;
}

namespace {

// The read that confirms the locks of an open file on NFS (DosConfirmLock says why).
DosError ConfirmAtNfsServer(DosFile& lockFile) {
  // A direct read is sent to the server whatever the client knows of the file (it stays
  // empty, so a cached read would never leave the machine), and carries the lock's state: a
  // lock the client has marked lost fails it with EIO. The descriptor stays direct; nothing
  // else reads it.
  const int flags = fcntl(lockFile.fd, F_GETFL);
  if (flags < 0 ||
      ((flags & O_DIRECT) == 0 && fcntl(lockFile.fd, F_SETFL, flags | O_DIRECT) != 0)) {
    return DosError::LockViolation;
  }
  char byte = 0;
  while (pread(lockFile.fd, &byte, 1, 0) < 0) {
    if (errno != EINTR) return DosError::LockViolation;
  }
  return DosError::Ok;
}

// Whether the guarding lock file lies on NFS, asked once when the guard starts: the guard is
// asked before every change, and on a local disk it then costs one test.
bool GuardingOnNfs = false;

}  // namespace

DosError DosConfirmLock(DosFile& lockFile) {
  if (!DosIsOpen(lockFile)) return DosError::FileNotOpen;
  const DosError fault = TakeDosFault(DosOp::Lock, lockFile.name);
  if (fault != DosError::Ok) return fault;
  if (DosShareKindOf(lockFile.fd) != DosShareKind::Nfs) return DosError::Ok;
  return ConfirmAtNfsServer(lockFile);
}

void DosGuardChangesWith(DosFile& lockFile) {
  GuardingLockFile = &lockFile;
  GuardingOnNfs = DosIsOpen(lockFile) && DosShareKindOf(lockFile.fd) == DosShareKind::Nfs;
}

void DosStopGuardingChanges() {
  GuardingLockFile = nullptr;
}

DosError DosConfirmGuardingLock() {
  if (GuardingLockFile == nullptr) return DosError::Ok;
  if (!DosIsOpen(*GuardingLockFile)) return DosError::FileNotOpen;
  const DosError fault = TakeDosFault(DosOp::Lock, GuardingLockFile->name);
  if (fault != DosError::Ok) return fault;
  return GuardingOnNfs ? ConfirmAtNfsServer(*GuardingLockFile) : DosError::Ok;
}

void DosPause(int milliseconds) {
  timespec wait{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
  (void)nanosleep(&wait, nullptr);
}

void DosStartLockWakeUps(int milliseconds) {
  // Without SA_RESTART, so that the signal ends the wait in the kernel instead of resuming it.
  struct sigaction action {};
  action.sa_handler = OnWakeUp;
  sigemptyset(&action.sa_mask);
  (void)sigaction(SIGALRM, &action, nullptr);
  SetTimer(milliseconds);
}

void DosStopLockWakeUps() {
  SetTimer(0);
}
