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

}  // namespace

DosError MakeSureFlagListExists() {
  DosError code = LockFlagList();
  if (code != DosError::Ok) return code;
  code = OpenFlagList();
  if (code == DosError::Ok) code = CloseFlagList();
  return FirstFailure(code, UnlockFlagList());
}

DosError OpenFlagListAtEnd(int records, FlagListRoom& room) {
  room = FlagListRoom{0, false};
  DosError code = LockFlagList();
  if (code != DosError::Ok) return code;
  code = OpenFlagList();
  if (code != DosError::Ok) return FirstFailure(code, UnlockFlagList());
  // The room by the true count, which a list longer than 32767 records made elsewhere still has.
  code = FlagListHasRoomFor(records, room.fits);
  if (code == DosError::Ok) code = CountFlags(room.count);
  if (code == DosError::Ok && room.fits) code = SeekFlag(room.count);
  if (code == DosError::Ok && room.fits) return DosError::Ok;
  room.fits = false;
  code = FirstFailure(code, CloseFlagList());
  return FirstFailure(code, UnlockFlagList());
}

DosError CloseAppendedFlagList() {
  // The list is flushed and closed while the lock is still held, so that no other program
  // (on another machine, through a network share, above all) reads it without the append.
  const DosError closed = CloseFlagList();
  return FirstFailure(closed, UnlockFlagList());
}

DosError CutBackFlagList(int records) {
  DosFile list;
  DosError code = DosOpen(list, kFlagListName, DosAccess::ReadWrite);
  if (code != DosError::Ok) return code;
  code = DosTruncate(list, static_cast<int64_t>(records) * static_cast<int64_t>(kFlagRecordSize));
  return FirstFailure(code, DosClose(list));
}

bool OpenFlagListToAppend(int records) {
  FlagListRoom room;
  CheckIo(OpenFlagListAtEnd(records, room));
  if (room.fits) return true;
  static_assert(kFlagListMaxRecords == 32767, "the warning names the limit");
  SetForeground(12);
  ShowWarning({"TORVIK.LST is full: it holds at most 32767 flags. Nothing was added."},
              kFlagListName, {"full: it holds at most 32767 flags; nothing was added"}, true);
  SetForeground(11);
  return false;
}
