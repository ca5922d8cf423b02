// Serving the caller's first flag, as steps that the run sequence calls in turn: find it, send
// its file into the caller's packet, remove the caller's flags for that file (deleting the file
// when that was asked), and log the delivery. Each step says what the next one needs; the run
// sequence takes the locks around them.
#pragma once

#include <cstdint>

#include "door/door_state.h"
#include "platform/counted_string.h"
#include "platform/dos_path.h"
#include "platform/program_end.h"

// The caller's flag being served: the file its first record names, and whether a record of
// the caller asked for the file to be erased once sent.
struct ServedFlag {
  CountedString<35> file;
  bool deleteAfterSending = false;
};

// What the scan found: the list's record count, and whether a flag of the caller names a file
// (then `flag`); a failure to read the list with its place.
struct [[nodiscard]] CallerFlagSearch {
  int16_t entries = 0;
  bool found = false;
  ServedFlag flag;
  IoResult io;
};

// How far the served file got.
enum class Delivery {
  Missing,  // it did not open: never packed, its flags are cleared and the run ends
  NotSent,  // the archiver or the flush of the packet failed: every flag stays
  Sent,     // packed into the packet, and the packet is on the disk
};

// Scans the open-for-the-door list (under the list lock) for the caller's first flag that names
// a file. Writes nothing.
CallerFlagSearch FindCallerFlag(const DoorRun& run);
// Shows "Entries: N" and, for a flag found, what is served, and sends the File Flag Found
// notice (whose failed close is returned).
IoResult ShowServedFlag(const DoorRun& run, const CallerFlagSearch& search);
// The existence test: `opens` when `file` opens for reading and writing; otherwise writes the
// Not Found lines. A failed close of the test's open is returned with its place.
IoResult ServedFileOpens(const DoorRun& run, const CountedString<35>& file, bool& opens);
// Has the archiver add `file` to the packet and flushes the packet and its folder to the disk
// (under the packet lock); writes whether it was sent. A file whose size or times after
// packing differ from before is not sent.
Delivery SendServedFile(const DoorRun& run, const CountedString<35>& file);
// Before the list lock is waited for: hands the removal of the caller's records for the served
// file in, so that a door holding the lock meanwhile can fold it into its own rewrite.
void OfferServedClearing(const DoorRun& run, const ServedFlag& flag, Delivery delivery);
// Under the list lock: when the caller's records for the served file are still in the list as it is
// now (the manager may have cleared them meanwhile), removes them all (with the removals other
// doors wait with, or finds another door did), writes the log line of a file sent, and deletes
// the file when it was asked, it was sent, and no other record still names it. A failure to
// read or rewrite the list or to write the log is returned with its place.
IoResult ClearServedFlag(const DoorRun& run, const ServedFlag& flag, Delivery delivery);

// The caller's name as the delivery lock keys it.
CountedString<40> CallerKey(const DoorRun& run);
// The packet's identity as every door spells it: its folder's real path and its name in
// capitals (the archiver finds it case-blind); the name as given when it does not resolve.
void PacketKey(const DoorRun& run, char (&key)[kHostPathMax]);
