// Locks on byte ranges of a file that programs sharing files take, on one machine or over a
// network share. They are open-file-description locks (fcntl F_OFD_SETLK / F_OFD_SETLKW): the
// kernel drops them when the file is closed or the last program that has it open ends in any
// way, a kill included, and a network file system with a lock manager passes them on to the
// server. Ranges of one file that do not overlap are independent locks.
#pragma once

#include <cstdint>

#include "platform/dos_file.h"

enum class DosLockKind {
  Shared,     // many holders at once; needs the file open for reading
  Exclusive,  // one holder; needs the file open for writing
};

struct DosLockRange {
  int64_t start = 0;
  int64_t length = 1;
};

// Tries once to take the lock: DosError::Ok when this program now holds it, DosError::LockViolation
// when another open file holds a lock that conflicts with it, another code when the file cannot be
// locked.
[[nodiscard]] DosError DosTryLock(DosFile& file, DosLockKind kind, DosLockRange range);
// Waits in the kernel until the lock is taken: DosError::Ok, or DosError::LockViolation when a
// signal cut the wait short before it was (DosStartLockWakeUps sends one now and then), or another
// code when the file cannot be locked.
[[nodiscard]] DosError DosWaitLock(DosFile& file, DosLockKind kind, DosLockRange range);
// Sets `held` when another open file holds a lock on any byte of the range; takes nothing
// (F_OFD_GETLK), so a program can look whether another one is still at work.
[[nodiscard]] DosError DosLockHeldElsewhere(DosFile& file, DosLockRange range, bool& held);
// Lets go of the range; the file stays open.
[[nodiscard]] DosError DosUnlock(DosFile& file, DosLockRange range);
// Makes the open file, and with it its locks, pass to the programs started from now on: a
// program killed while a child of its works on what the lock guards leaves the lock held until
// that child ends too.
[[nodiscard]] DosError DosPassLockToChildren(DosFile& file);

// True when the file lies on a network file system (NFS, SMB). There a wait in the kernel that
// a signal cuts short is cancelled by a message to the server that can cross the server's
// grant, which then leaks the lock (NFSv3's lock manager) or releases one the program goes on
// to hold: a program waits there by trying again and pausing instead.
[[nodiscard]] bool DosOnNetworkShare(const DosFile& file);
// Confirms that the lock file's locks are still held where it counts, at the file server: on
// NFS a read of the lock file that goes to the server (past the client's cache), which the
// Linux client fails with EIO once it has found a lock of that file lost (a server that
// restarted and would not take the lock back, a lease that ran out while the link was down;
// it does not take a lost lock again unless its option recover_lost_locks says so). Ok, or
// DosError::LockViolation when the lock cannot be confirmed. Elsewhere the kernel holds the
// lock itself, and Ok comes back without a look.
[[nodiscard]] DosError DosConfirmLock(DosFile& lockFile);
// While a lock guards changes, every change the file layer makes to a file or a name (a write,
// a create, a truncation, an erase, a rename, a link) first confirms the lock (DosConfirmLock)
// and fails with its code instead of changing anything when it cannot. One lock file at a time;
// DosStopGuardingChanges ends it.
void DosGuardChangesWith(DosFile& lockFile);
void DosStopGuardingChanges();
// What the file layer asks before a change: Ok when no lock guards changes or it is confirmed.
[[nodiscard]] DosError DosConfirmGuardingLock();

// Lets other programs run for about `milliseconds` while this one waits; a signal cuts it
// short, which only makes the caller look again sooner.
void DosPause(int milliseconds);

// Wakes this program every `milliseconds` with a signal that cuts a wait for a lock short, so
// that a waiting program can look at the clock and its keyboard; DosStopLockWakeUps ends them.
void DosStartLockWakeUps(int milliseconds);
void DosStopLockWakeUps();
