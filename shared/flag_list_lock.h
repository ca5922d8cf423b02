// The flag list's lock: every program holds it while it reads or changes TORVIK.LST, so that
// no two of them work on the list at once.
#pragma once

// Blocks until the lock is held. When the list is busy, calls the waiting notice once after a
// moment and keeps waiting.
void LockFlagList();
void UnlockFlagList();
// The routine that tells the user the list is busy; each program chooses where it goes.
void SetFlagListWaitNotice(void (*notice)());
