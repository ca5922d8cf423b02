// What the locks of flag_list_lock.cpp and delivery_locks.cpp hold, open to the tests' seam that
// drops them as the end of a real program would (tests/seams/flag_list_lock_seam.cpp). Nothing else
// reads it.
#pragma once

#include "platform/dos_file.h"

namespace flag_list_lock_state {
extern DosFile ListLockFile;      // the list lock's descriptor, closed to child programs
extern DosFile DeliveryLockFile;  // the caller's and the packet's, passed to them
extern int Depth;                 // how deep the list lock's calls nest; 0 when not held
extern bool CallerHeld;
extern bool PacketHeld;
}  // namespace flag_list_lock_state
