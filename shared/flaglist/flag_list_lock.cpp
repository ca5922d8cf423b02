#include "shared/flaglist/flag_list_lock.h"

#include "platform/dos_clock.h"
#include "platform/dos_file.h"
#include "platform/dos_folder_refresh.h"
#include "platform/dos_lock.h"
#include "shared/flaglist/flag_list_lock_state.h"
#include "shared/flaglist/lock_wait.h"

// The list lock's file stays closed to the children.
namespace flag_list_lock_state {
DosFile ListLockFile;
int Depth = 0;
}  // namespace flag_list_lock_state

using namespace flag_list_lock_state;

namespace {

// How long a wait goes before its notice, measured by the clock, and how often a waiting
// program wakes to look at the clock and its keyboard.
constexpr long long kNoticeAfterMilliseconds = 500;
constexpr int kWakeUpMilliseconds = 100;

// The list lock's byte in TORVIK.LCK, which itself stays empty; the delivery locks lie after it
// (delivery_locks.cpp).
constexpr DosLockRange kListRange{0, 1};

// The kind the list lock is held as, while Depth > 0.
DosLockKind HeldKind = DosLockKind::Exclusive;
void (*WaitNotice)() = nullptr;
void (*WaitCheck)() = nullptr;

// One more look while a wait goes on: the notice once the wait has lasted half a second by the
// clock, and the program's wait check (its Ctrl-Break) every time.
void LookWhileWaiting(long long start, bool& noticed) {
  if (!noticed && DosSteadyMilliseconds() - start >= kNoticeAfterMilliseconds) {
    noticed = true;
    if (WaitNotice) WaitNotice();
  }
  if (WaitCheck) WaitCheck();
}

// Opens TORVIK.LCK for the list lock of `kind`: read and write, so that the lock can be
// confirmed by a read (DosConfirmLock); a reader that may not write opens it to read. On an SMB
// share (as the working directory tells) a writer opens it write-only at the end and a reader
// read-only instead. The Linux SMB client hands every open of a file with read access and the
// same flags the one handle at the server that the first of them opened, also to other
// programs of the machine. While the client holds the file under a lease with write caching
// (no other machine has it open), it keeps the locks to itself, and it checks two programs'
// locks through one handle against each other not at all: a program whose lock the kernel then
// refused stays in the client's own list as holding it, and when another machine opens the
// file the client sends the locks it kept to the server together, which refuses them all,
// the real holder's too; the other machine then takes the list lock while a program here
// still changes the list. A write-only handle is the opener's own, and the client checks locks
// on handles of their own against each other. Readers' shared locks never conflict among
// themselves.
DosError OpenListLockFile(DosLockKind kind) {
  if (DosShareKindOfWorkingDirectory() == DosShareKind::Smb) {
    return OpenLockFile(ListLockFile,
                        kind == DosLockKind::Exclusive ? DosAccess::WriteAtEnd : DosAccess::Read);
  }
  DosError code = OpenLockFile(ListLockFile, DosAccess::ReadWrite);
  // A reader needs no more than read access: a board it may only read still lets it read.
  if (code == DosError::AccessDenied && kind == DosLockKind::Shared) {
    code = DosOpen(ListLockFile, kFlagListLockName, DosAccess::Read);
  }
  return code;
}

// The one place the list lock is taken, shared or not. A nested call asks for the kind already
// held: a reader's shared hold cannot become a writer's without letting go first (another
// reader may hold it too), and a writer asking to read is a caller that lost track of its scope.
DosError TakeListLock(DosLockKind kind) {
  if (Depth > 0) {
    if (kind != HeldKind) return DosError::InvalidFunction;
    ++Depth;
    return DosError::Ok;
  }
  DosError code = OpenListLockFile(kind);
  if (code != DosError::Ok) return code;
  code = WaitForLock(ListLockFile, kind, kListRange);
  // Every name used under the lock must be the file the folder holds now, also on a network
  // share whose client still remembers a list another machine has since replaced.
  if (code == DosError::Ok) code = DosRefreshWorkingDirectory();
  // A lock the file server has dropped (after its restart, or a link down past the lease)
  // would let two machines change the list at once: every change made under the list lock
  // first confirms it, and a holder that cannot stops before it writes. The door's clearing
  // runs under the list lock while it holds the caller's lock: that one must still be held too.
  if (code == DosError::Ok && kind == DosLockKind::Exclusive) {
    code = DosConfirmLock(ListLockFile);
    if (code == DosError::Ok && DosIsOpen(DeliveryLockFile)) {
      code = DosConfirmLock(DeliveryLockFile);
    }
    if (code == DosError::Ok) DosGuardChangesWith(ListLockFile);
  }
  if (code != DosError::Ok) {
    (void)DosClose(ListLockFile);
    return code;
  }
  Depth = 1;
  HeldKind = kind;
  return DosError::Ok;
}

}  // namespace

// TORVIK.LCK is made first when it is missing, then opened with the access asked for: the
// same open flags for each use every time, and other flags for the delivery locks than for the
// list lock. The Linux SMB client lets a second open of a file with the same flags share the
// first one's handle at the server, and a close there lets go of every lock the program took
// through that handle: the list lock's close after the door's scan would then drop the
// caller's lock at the server while the door still delivers. On an SMB share the list lock's
// writer opens it write-only at the end, the delivery locks write-only (OpenListLockFile).
DosError OpenLockFile(DosFile& file, DosAccess access) {
  DosError code = DosOpen(file, kFlagListLockName, access);
  if (code != DosError::FileNotFound) return code;
  code = DosCreate(file, kFlagListLockName);
  if (code == DosError::Ok) code = DosClose(file);
  return code == DosError::Ok ? DosOpen(file, kFlagListLockName, access) : code;
}

// Takes the lock at once when it is free; otherwise sleeps in the kernel until it is, woken a
// few times a second for the notice and the wait check. On a network share the wait tries
// again after a pause instead (DosOnNetworkShare says why), from 2 ms up to 50 ms between
// tries.
DosError WaitForLock(DosFile& file, DosLockKind kind, DosLockRange range) {
  DosError code = DosTryLock(file, kind, range);
  if (code != DosError::LockViolation) return code;
  const long long start = DosSteadyMilliseconds();
  bool noticed = false;
  if (DosOnNetworkShare(file)) {
    for (int pause = 2; code == DosError::LockViolation; pause = pause < 25 ? pause * 2 : 50) {
      LookWhileWaiting(start, noticed);
      DosPause(pause);
      code = DosTryLock(file, kind, range);
    }
    return code;
  }
  DosStartLockWakeUps(kWakeUpMilliseconds);
  for (;;) {
    code = DosWaitLock(file, kind, range);
    if (code != DosError::LockViolation) break;
    LookWhileWaiting(start, noticed);
  }
  DosStopLockWakeUps();
  return code;
}

DosError LockFlagList() {
  return TakeListLock(DosLockKind::Exclusive);
}

DosError LockFlagListToRead() {
  return TakeListLock(DosLockKind::Shared);
}

DosError UnlockFlagList() {
  if (Depth == 0 || --Depth > 0) return DosError::Ok;
  DosStopGuardingChanges();
  // Closing the lock file's only descriptor drops the lock.
  return DosClose(ListLockFile);
}

void SetFlagListWaitNotice(void (*notice)()) {
  WaitNotice = notice;
}

void SetFlagListWaitCheck(void (*check)()) {
  WaitCheck = check;
}

bool FlagListLocked() {
  return Depth > 0;
}
