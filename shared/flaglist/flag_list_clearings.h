// The clearings doors wait with. A door that has served a flag hands its removal in (the
// caller's name and the file) before it waits for the list lock; the door that holds the lock
// next folds every removal waiting then into its one rewrite of the list and its one log
// flush, and marks each as done. Under load on one big list that turns a rewrite per delivery
// into a rewrite per batch of deliveries.
//
// Each offer is a 128-byte slot of TORVIK.CLR (at most kClearingSlots), held by two byte
// locks of TORVIK.LCK past the delivery and packet regions: the slot's own byte, taken first,
// while the offer is written, and its ready byte, taken once the offer is in place. A folding
// door takes an offer only while its ready byte is held (its door is alive and waiting) and
// reads it twice around that look, so neither a slot being written nor the offer of a door
// that died is ever folded; a door that died before its clearing keeps its flags, as it would
// without folding. Each offer carries a number its door wrote, and every mark is made only
// while the slot still holds that number, so a mark never lands on a later door's offer.
// Nothing of this is flushed to the disk: an offer matters only while its door runs.
// On a network share nothing is offered (what another machine wrote may not be seen yet);
// every door there clears its own flags.
#pragma once

#include <cstdint>

#include "platform/counted_string.h"
#include "platform/dos_error.h"
#include "platform/dos_file.h"

constexpr const char* kFlagListClearingsName = "TORVIK.CLR";
constexpr int kClearingSlots = 64;

// Where an offer stands. The folding door claims an offer before its rewrite and marks it
// done once the rewrite is in place and the log line flushed.
enum class ClearingState : char {
  Waiting = 'P',    // handed in, not taken up yet (also: nothing was offered)
  Claimed = 'C',    // in a rewrite that was under way; a door that finds its offer still so
                    // looks at the list itself: the folding door was stopped
  Done = 'D',       // the flags were removed and the log line (when due) written
  NotListed = 'N',  // no flag of it was in the list any more; the log line (when due) written
};

// One offer as TORVIK.CLR holds it.
struct Clearing {
  char state = static_cast<char>(ClearingState::Waiting);
  char logLine = 'N';  // 'Y': the file was sent, and its delivery's log line is due
  uint8_t number[4] = {};
  CountedString<40> callerName;
  CountedString<35> servedFile;
  uint8_t unused[128 - 6 - 41 - 36] = {};
};
static_assert(sizeof(Clearing) == 128, "a slot of TORVIK.CLR is 128 bytes");

// Before the list lock is waited for: takes a free slot and writes `clearing` into it as
// Waiting. False when nothing was offered (no slot free, a network share, a file that would
// not open or lock): the door then clears its own flags, as it always may.
bool OfferClearing(const Clearing& clearing);
// Under the list lock: where this program's offer stands now; Waiting when nothing was
// offered or the slot no longer holds the offer.
ClearingState OfferedClearingState();
// Frees the offer's slot (closing the file drops both locks); nothing when none was offered.
void WithdrawClearing();

// The offers of other doors waiting now, for the door that folds them (under the list lock).
struct WaitingClearings {
  DosFile offers;  // TORVIK.CLR, open from the finding to EndFolding
  int count = 0;
  int slot[kClearingSlots] = {};
  Clearing clearing[kClearingSlots];
};
// Finds the Waiting and Claimed offers of doors that are alive; none after a failure, whose
// code is returned.
[[nodiscard]] DosError FindWaitingClearings(WaitingClearings& waiting);
// Marks offer `index` of `waiting` with `state`, when its slot still holds that offer; false
// when it does not or the write failed.
bool MarkClearing(WaitingClearings& waiting, int index, ClearingState state);
// Closes what the finding opened.
void EndFolding(WaitingClearings& waiting);
