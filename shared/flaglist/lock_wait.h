// What the list lock (flag_list_lock.cpp) and the delivery locks (delivery_locks.cpp) share:
// the one lock file, TORVIK.LCK, and the one way to wait for a byte range of it.
#pragma once

#include "platform/dos_error.h"
#include "platform/dos_file.h"
#include "platform/dos_lock.h"

// Opens TORVIK.LCK with `access`, making it first when it is missing (always opened by its
// name with `access`, so that each use has the same open flags every time).
[[nodiscard]] DosError OpenLockFile(DosFile& file, DosAccess access);
// Holds `range` of the open lock file as `kind`, waiting while another holds it, with the
// waiting notice and the wait check of SetFlagListWaitNotice and SetFlagListWaitCheck.
[[nodiscard]] DosError WaitForLock(DosFile& file, DosLockKind kind, DosLockRange range);
