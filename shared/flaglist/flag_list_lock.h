// The one lock that serializes every scan of and every change to the flag list among all our
// programs on all nodes: an advisory lock on TORVIK.LCK in the working directory. The kernel
// drops it when the holder ends in any way, so a crash or a kill never leaves it held.
#pragma once

constexpr const char* kFlagListLockName = "TORVIK.LCK";

// Blocks until this program holds the lock. A wait of more than a moment calls the waiting
// notice once, then goes on waiting; every look that finds the lock taken calls the wait
// check, through which a program ends the wait (its Ctrl-Break). Calls nest: only the
// outermost pair takes and drops the lock.
void LockFlagList();
void UnlockFlagList();
// What the program shows while it waits for the lock; nullptr shows nothing.
void SetFlagListWaitNotice(void (*notice)());
// What the program checks on each look while it waits: the programs pass their console's
// Ctrl-Break check, which ends the program. nullptr checks nothing.
void SetFlagListWaitCheck(void (*check)());

// True while this program holds the lock.
bool FlagListLocked();
// Tests that end a program in-process (the exit hook throws) drop the lock as the end of a
// real program would.
void DropFlagListLockForTest();
