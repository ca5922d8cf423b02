// A lock on a whole file that one program at a time can hold, for programs that share a file
// on one machine or over a network share. It is an open-file-description lock (fcntl
// F_OFD_SETLK): the kernel drops it when the file is closed or the program ends in any way,
// a kill included, and a network file system passes it on to the server.
#pragma once

#include "platform/dos_file.h"

// Tries once to take the lock on an open file: kDosOk when this program now holds it,
// kDosLockViolation when another program does, another code when the file cannot be locked.
// The programs it starts while it holds the lock inherit the locked file, and with it the
// lock: a program killed while a child of its works on the shared files leaves the lock held
// until that child ends too, so nobody else works on those files beside it.
[[nodiscard]] int DosTryLock(DosFile& file);
// Lets other programs run for about `milliseconds` while this one waits.
void DosPause(int milliseconds);
