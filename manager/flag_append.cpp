// How flags reach the list: each caller holds the lock only around its own work on the list,
// never while a key is awaited, and appends at the end of the list as it stands at that moment.
#include "manager/flag_append.h"

#include "platform/dos_file.h"
#include "platform/program_end.h"
#include "shared/console/console.h"
#include "shared/console/screen_warning.h"
#include "shared/flaglist/flag_list.h"
#include "shared/flaglist/flag_list_lock.h"

namespace {

// Both codes of a step that must let go of what it holds: the first failure wins. Its caller
// runs the two steps in their order first: the order in which arguments are worked out is the
// compiler's.
DosError FirstFailure(DosError first, DosError second) {
  return first != DosError::Ok ? first : second;
}

// Opens the list for `records` new ones, under the lock. When they fit, the list stays open at
// its end; otherwise, and after a failure (its DOS code returned), it is closed.
DosError OpenFlagListAtEnd(int records, FlagListRoom& room) {
  room = FlagListRoom{0, false};
  DosError code = OpenFlagList();
  if (code != DosError::Ok) return code;
  // The room by the true count, which a list longer than 32767 records made elsewhere still has.
  code = FlagListHasRoomFor(records, room.fits);
  if (code == DosError::Ok) code = CountFlags(room.count);
  if (code == DosError::Ok && room.fits) code = SeekFlag(room.count);
  if (code == DosError::Ok && room.fits) return DosError::Ok;
  room.fits = false;
  return FirstFailure(code, CloseFlagList());
}

// The records, one write each, into the list open at its end; the first failure, with `file`
// set to nullptr when it was the source's.
DosError WriteRecords(const FlagAppend& append, const char*& file) {
  for (;;) {
    bool more = true;
    if (append.next) {
      const DosError code = append.next(append.context, more);
      if (code != DosError::Ok) {
        file = nullptr;
        return code;
      }
    }
    if (!more) return DosError::Ok;
    if (const DosError code = WriteFlag(); code != DosError::Ok) return code;
    if (!append.next) return DosError::Ok;
  }
}

// Everything of the append that the lock covers.
AppendOutcome AppendUnderLock(const FlagAppend& append) {
  AppendOutcome outcome{DosError::Ok, kFlagListName, FlagListRoom{0, false}, AppendLeft::Nothing};
  if (append.refuseReadOnly && DosIsReadOnly(kFlagListName)) {
    outcome.code = DosError::AccessDenied;
    return outcome;
  }
  outcome.code = OpenFlagListAtEnd(append.records, outcome.room);
  if (outcome.code != DosError::Ok || !outcome.room.fits) return outcome;
  outcome.code = WriteRecords(append, outcome.file);
  // The list is flushed and closed while the lock is still held, so that no other program
  // (on another machine, through a network share, above all) reads it without the append.
  const DosError closed = CloseFlagList();
  if (outcome.code == DosError::Ok) outcome.code = closed;
  if (outcome.code != DosError::Ok && append.cutBack) {
    const bool cut = CutBackFlagList(outcome.room.count) == DosError::Ok;
    outcome.left = cut ? AppendLeft::CutBack : AppendLeft::Appended;
  }
  return outcome;
}

}  // namespace

AppendOutcome AppendFlags(const FlagAppend& append) {
  const DosError locked = LockFlagList();
  if (locked != DosError::Ok) {
    return AppendOutcome{locked, kFlagListLockName, FlagListRoom{0, false}, AppendLeft::Nothing};
  }
  AppendOutcome outcome = AppendUnderLock(append);
  const DosError unlocked = UnlockFlagList();
  // The records are on the disk by then; the lock is gone all the same.
  if (outcome.code == DosError::Ok && unlocked != DosError::Ok) {
    outcome.code = unlocked;
    outcome.file = kFlagListLockName;
  }
  return outcome;
}

DosError MakeSureFlagListExists() {
  DosError code = LockFlagList();
  if (code != DosError::Ok) return code;
  code = OpenFlagList();
  if (code == DosError::Ok) code = CloseFlagList();
  return FirstFailure(code, UnlockFlagList());
}

DosError CutBackFlagList(int records) {
  DosFile list;
  DosError code = DosOpen(list, kFlagListName, DosAccess::ReadWrite);
  if (code != DosError::Ok) return code;
  code = DosTruncate(list, static_cast<int64_t>(records) * static_cast<int64_t>(kFlagRecordSize));
  return FirstFailure(code, DosClose(list));
}

bool AppendMenuFlags(int records, NextFlag next, void* context) {
  const AppendOutcome outcome = AppendFlags(FlagAppend{records, next, context, false, false});
  CheckIo(outcome.code);
  if (outcome.room.fits) return true;
  static_assert(kFlagListMaxRecords == 32767, "the warning names the limit");
  SetForeground(12);
  ShowWarning({"TORVIK.LST is full: it holds at most 32767 flags. Nothing was added."},
              kFlagListName, {"full: it holds at most 32767 flags; nothing was added"}, true);
  SetForeground(11);
  return false;
}
