// The flag list TORVIK.LST: a plain sequence of 71-byte records, handed to the callers one
// record at a time through the one record buffer. Underneath, scans read whole records a block
// at a time and a compaction writes its kept records a block at a time (fixed 64 KiB buffers);
// injected faults still count records.
#pragma once

#include <cstdint>

#include "platform/dos_error.h"
#include "shared/flaglist/flag_record.h"

extern FlagRecord FlagBuffer;

constexpr const char* kFlagListName = "TORVIK.LST";
constexpr const char* kFlagListNewName = "TORVIK.NEW";
constexpr const char* kFlagListBackupName = "TORVIK.BAK";
// A TORVIK.LST that is a symbolic link is refused by every program: the first rewrite would
// put a plain file in the link's place and split the boards silently. Nodes share a board by
// running in its folder, with their own files in a node folder (flagdoor --node DIR).
bool FlagListIsLinked();
constexpr const char* kFlagListLinkedText =
    "TORVIK.LST is a symbolic link; nodes share a board by running in its folder: "
    "cd BOARD && flagdoor --node NODEDIR";
// The most records our programs let the list hold: the count is a signed 16-bit number.
constexpr int kFlagListMaxRecords = 32767;

// Every operation returns a DOS code, DosError::Ok (0) when it did its work; the caller decides
// what a failure means (the menu and the door end with the run-time error, the command words report
// it). A failure on the open list leaves it open, for the caller to close; a failed open, a
// failed close and a failed rewrite leave none of the list's files open.

// Opens TORVIK.LST for reading and writing at the first record, creating it empty when missing.
// A list missing because a compaction was cut off between its renames (TORVIK.BAK and
// TORVIK.NEW both there) is rolled forward from TORVIK.NEW instead.
[[nodiscard]] DosError OpenFlagList();
// Opens TORVIK.LST for reading and writing without creating it; on failure the list stays
// closed (a later CountFlags then gives 103).
[[nodiscard]] DosError OpenExistingFlagList();
// Opens TORVIK.LST for reading only, creating and rolling forward nothing: for a reader who
// may not write the board. On failure the list stays closed.
[[nodiscard]] DosError OpenFlagListToRead();
// The file's size / 71, rounded down, as a signed 16-bit number.
[[nodiscard]] DosError CountFlags(int16_t& count);
// The same count of whole records, not cut to 16 bits: for a longer list made elsewhere.
[[nodiscard]] DosError CountWholeFlags(int64_t& count);
// Sets `fits` when `records` more records still fit within kFlagListMaxRecords (the open
// list's true count, unwrapped, also for a longer list made elsewhere).
[[nodiscard]] DosError FlagListHasRoomFor(int records, bool& fits);
[[nodiscard]] DosError SeekFlag(int index);
// Reads the next 71 bytes into FlagBuffer; fewer is 100.
[[nodiscard]] DosError ReadFlag();
// Writes FlagBuffer's 71 bytes at the current position; fewer stored is 101.
[[nodiscard]] DosError WriteFlag();
// Closes the list; what was written to it is flushed to the disk first. The list is closed
// even when the flush or the close fails.
[[nodiscard]] DosError CloseFlagList();

// A keep rule: true keeps the record. `key` is what the rule compares the record with, handed
// through CompactFlagList unchanged (the caller's name, the user to remove).
using FlagKeepRule = bool (*)(const FlagRecord& record, const void* key);
// Rewrites the list without the records the rule rejects, through TORVIK.NEW and TORVIK.BAK.
// TORVIK.NEW is flushed to the disk and then takes the place of TORVIK.LST in one step, so
// TORVIK.LST is never missing; the old list stays as TORVIK.BAK.
[[nodiscard]] DosError CompactFlagList(FlagKeepRule keep, const void* key);
// The same in one pass for a caller that removes records only when the list still holds any
// the rule rejects: `removed` says whether it did. When the rule rejects none, nothing is
// replaced (TORVIK.LST and TORVIK.BAK stay as they were, no TORVIK.NEW is left); otherwise the
// old backup goes only after the copy, and the rest is as CompactFlagList.
[[nodiscard]] DosError CompactFlagListWhenRemoving(FlagKeepRule keep, const void* key,
                                                   bool& removed);

// Adds records at the end of the list in one step, for records that go in all together or not
// at all: the list is copied to TORVIK.NEW, the records added follow it there, and TORVIK.NEW,
// flushed to the disk, takes TORVIK.LST's place in one rename. Until then a failure, a kill or
// a power cut leaves TORVIK.LST as it was; only the flush of the directory comes after, and its
// failure leaves the records added, not known to be on the disk. TORVIK.BAK is not touched.
// StartFlagListAddition copies the open list (whose room the caller has checked);
// AddFlagToAddition adds FlagBuffer; FinishFlagListAddition puts the new list in place and
// closes it. After a failure of any of them both files are closed and the addition is over.
[[nodiscard]] DosError StartFlagListAddition();
[[nodiscard]] DosError AddFlagToAddition();
[[nodiscard]] DosError FinishFlagListAddition();
// Gives an addition up: both files are closed and TORVIK.LST stays as it was.
[[nodiscard]] DosError AbandonFlagListAddition();

// Erases TORVIK.LST, and before it a TORVIK.NEW that an unfinished compaction left behind, so
// that no later open rolls the erased flags forward again; TORVIK.BAK stays. Returns the DOS
// code of the list's erase: on a failure TORVIK.LST is still there.
[[nodiscard]] DosError EraseFlagList();
