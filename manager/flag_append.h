// The one way flags are added to TORVIK.LST, for A and G and for the words add and add-group:
// under the list's lock only for the append itself, at the end of the list as it is at that
// moment, never past kFlagListMaxRecords, and closed with what was written flushed to the disk.
#pragma once

#include <cstdint>

#include "platform/dos_error.h"

// What the list held when an append was asked for.
struct FlagListRoom {
  int16_t count;  // CountFlags(): past 32767 records the 16-bit count wraps
  bool fits;      // the new records fit: the list is open at its end, under the lock
};

// Takes the lock and opens the list for `records` new ones. When they fit, the list stays open
// at its end and the lock held until CloseAppendedFlagList; otherwise, and after a failure
// (its DOS code returned), nothing is open or held.
[[nodiscard]] DosError OpenFlagListAtEnd(int records, FlagListRoom& room);
// Closes the list (flushing what was appended) and drops the lock, also after a failure of the
// flush or the close, whose code it returns: what was appended is then not known to be on the
// disk, and the caller decides what stays of it (room.count records were there before).
[[nodiscard]] DosError CloseAppendedFlagList();
// Cuts the list back to the `records` it held before an append that failed, so that neither a
// piece of a record nor a piece of a group stays; the code of the cut.
[[nodiscard]] DosError CutBackFlagList(int records);

// A and G open the list at their start, under the flag list's lock, only so that a missing list
// exists from then on whatever is typed; they append later, when every question is answered.
[[nodiscard]] DosError MakeSureFlagListExists();
// OpenFlagListAtEnd for A and G: when the `records` new ones would take the list past
// kFlagListMaxRecords, the light-red warning with the bell is shown and the result is false.
// CloseAppendedFlagList ends the append.
bool OpenFlagListToAppend(int records);
