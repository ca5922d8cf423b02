// The locks our programs take on TORVIK.LCK in the working directory, on every node, so that
// several doors and the manager can work on one board at once: byte ranges of the one file
// (advisory, open-file-description locks), dropped by the kernel when their holder ends in any
// way. The caller's and the packet's locks are in delivery_locks.h. What each lock covers, who
// holds it and for how long, the fixed order they are taken in (caller, packet, list) and what a
// crash or a kill leaves are worded once, for sysops and for us, in docs/concurrency.md; change
// that page with the locks.
#pragma once

#include "platform/dos_error.h"

constexpr const char* kFlagListLockName = "TORVIK.LCK";

// Blocks until this program holds the list lock. A wait sleeps in the kernel; a wait of more
// than half a second by the clock calls the waiting notice once, then goes on waiting; the wait
// check is called a few times a second meanwhile, through which a program ends the wait (its
// Ctrl-Break). Calls nest: only the outermost pair takes and drops the lock. Returns the DOS
// code of a lock file that cannot be opened or locked; nothing is then held. A nested call of
// the other kind (LockFlagListToRead while LockFlagList holds, or the reverse) is refused with
// DosError::InvalidFunction, and the hold stays as it was.
[[nodiscard]] DosError LockFlagList();
// The same for a program that only reads the list: the lock is shared with other readers and
// needs only read access to TORVIK.LCK, so a user who may only read the board can take it.
[[nodiscard]] DosError LockFlagListToRead();
// Drops the list lock (the outermost call); the code of a failed close of the lock file, by
// which the lock is gone all the same.
[[nodiscard]] DosError UnlockFlagList();
// What the program shows while it waits for a lock; nullptr shows nothing.
void SetFlagListWaitNotice(void (*notice)());
// What the program checks while it waits: the programs pass their console's Ctrl-Break check,
// which ends the program. nullptr checks nothing.
void SetFlagListWaitCheck(void (*check)());

// True while this program holds the list lock.
bool FlagListLocked();
