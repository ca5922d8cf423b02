// The one way flags are added to TORVIK.LST, for A and G and for the words add and add-group:
// under the list's lock only for the append itself, at the end of the list as it is at that
// moment, never past kFlagListMaxRecords, and closed with what was written flushed to the disk.
#pragma once

#include <cstdint>

#include "platform/dos_error.h"

// What the list held when an append was asked for.
struct FlagListRoom {
  int16_t count;  // CountFlags(): past 32767 records the 16-bit count wraps
  bool fits;      // the new records fit
};

// Where an append's records come from: before each write `next` fills FlagBuffer, or sets
// `more` to false when nothing is left (a group file at its end); a failure's DOS code.
using NextFlag = DosError (*)(void* context, bool& more);

struct FlagAppend {
  int records;          // how many new records the room is looked at for
  NextFlag next;        // nullptr: FlagBuffer already holds the one record
  void* context;        // handed to `next`
  bool refuseReadOnly;  // a list marked read-only is refused (as AccessDenied) even for root
  bool cutBack;         // a failure leaves the list with the records it held before
};

// What is left of an append that failed half way.
enum class AppendLeft {
  Nothing,   // nothing was written, or cutBack was not asked for
  CutBack,   // the list holds what it held before
  Appended,  // the cut failed: the records written so far stay
};

// How an append ended: done (code Ok, room.fits), refused as full (code Ok, !room.fits, nothing
// written), or failed (`code` on `file`: the lock file, the list, or nullptr for `next`).
struct AppendOutcome {
  DosError code;
  const char* file;
  FlagListRoom room;
  AppendLeft left;
};

// The append's whole lock scope: the lock is taken here, the room looked at, the records
// written at the list's end, the list flushed and closed and, after a failure, cut back, all
// under it; it is let go here, once, before the outcome is returned.
[[nodiscard]] AppendOutcome AppendFlags(const FlagAppend& append);
// Cuts the list back to the `records` it held before an append that failed, so that neither a
// piece of a record nor a piece of a group stays; the code of the cut. Needs the lock held.
[[nodiscard]] DosError CutBackFlagList(int records);

// A and G open the list at their start, under the flag list's lock, only so that a missing list
// exists from then on whatever is typed; they append later, when every question is answered.
[[nodiscard]] DosError MakeSureFlagListExists();
// AppendFlags for A and G: a failure is the run-time error; when the `records` new ones would
// take the list past kFlagListMaxRecords, the light-red warning with the bell is shown and the
// result is false.
bool AppendMenuFlags(int records, NextFlag next, void* context);
