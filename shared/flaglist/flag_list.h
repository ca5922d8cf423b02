// The flag list TORVIK.LST: a plain sequence of 71-byte records, handed to the callers one
// record at a time through the one record buffer. Underneath, scans read whole records a block
// at a time and a compaction writes its kept records a block at a time (fixed 64 KiB buffers);
// injected faults still count records. A failure ends the program with a run-time error,
// except where an operation below says otherwise.
#pragma once

#include <cstdint>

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

// Opens TORVIK.LST for reading and writing at the first record, creating it empty when missing.
// A list missing because a compaction was cut off between its renames (TORVIK.BAK and
// TORVIK.NEW both there) is rolled forward from TORVIK.NEW instead.
void OpenFlagList();
// Opens TORVIK.LST for reading and writing without creating it; returns the DOS code and leaves
// the list closed on failure (a later CountFlags then fails with 103).
int OpenExistingFlagList();
// Opens TORVIK.LST for reading only, creating and rolling forward nothing: for a reader who
// may not write the board. Returns the DOS code and leaves the list closed on failure.
int OpenFlagListToRead();
// The file's size / 71, rounded down, as a signed 16-bit number.
int16_t CountFlags();
// The same count of whole records, not cut to 16 bits: for a longer list made elsewhere.
int64_t CountWholeFlags();
// True when `records` more records still fit within kFlagListMaxRecords (the open list's true
// count, unwrapped, also for a longer list made elsewhere).
bool FlagListHasRoomFor(int records);
void SeekFlag(int index);
// Reads the next 71 bytes into FlagBuffer; fewer is run-time error 100.
void ReadFlag();
// Writes FlagBuffer's 71 bytes at the current position; fewer stored is run-time error 101.
void WriteFlag();
// Closes the list; what was written to it is flushed to the disk first.
void CloseFlagList();

// A keep rule: true keeps the record. Rules read their key from the caller's globals.
using FlagKeepRule = bool (*)(const FlagRecord& record);
// Rewrites the list without the records the rule rejects, through TORVIK.NEW and TORVIK.BAK.
// TORVIK.NEW is flushed to the disk and then takes the place of TORVIK.LST in one step, so
// TORVIK.LST is never missing; the old list stays as TORVIK.BAK.
void CompactFlagList(FlagKeepRule keep);

// Adds records at the end of the list in one step, for records that go in all together or not
// at all: the list is copied to TORVIK.NEW, the records added follow it there, and TORVIK.NEW,
// flushed to the disk, takes TORVIK.LST's place in one rename. Until then a failure, a kill or
// a power cut leaves TORVIK.LST as it was; only the flush of the directory comes after, and its
// failure leaves the records added, not known to be on the disk. TORVIK.BAK is not touched.
// StartFlagListAddition copies the open list (whose room the caller has checked);
// AddFlagToAddition adds FlagBuffer; FinishFlagListAddition puts the new list in place and
// closes it.
void StartFlagListAddition();
void AddFlagToAddition();
void FinishFlagListAddition();

// Erases TORVIK.LST, and before it a TORVIK.NEW that an unfinished compaction left behind, so
// that no later open rolls the erased flags forward again; TORVIK.BAK stays. Returns the DOS
// code of the list's erase: on a failure TORVIK.LST is still there.
int EraseFlagList();
