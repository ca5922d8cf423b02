// How flags reach the list: each caller holds the lock only around its own work on the list,
// never while a key is awaited, and appends at the end of the list as it stands at that moment.
#include "manager/flag_append.h"

#include "platform/program_end.h"
#include "shared/console/console.h"
#include "shared/console/screen_warning.h"
#include "shared/flaglist/flag_list.h"
#include "shared/flaglist/flag_list_lock.h"

namespace {

// The records the list held when the append under way began (its end then); -1 when none is.
int AppendStart = -1;

}  // namespace

void MakeSureFlagListExists() {
  LockFlagList();
  CheckIo(OpenFlagList());
  CheckIo(CloseFlagList());
  UnlockFlagList();
}

FlagListRoom OpenFlagListAtEnd(int records) {
  LockFlagList();
  CheckIo(OpenFlagList());
  // The room by the true count, which a list longer than 32767 records made elsewhere still has.
  FlagListRoom room{0, false};
  CheckIo(FlagListHasRoomFor(records, room.fits));
  CheckIo(CountFlags(room.count));
  if (!room.fits) {
    CheckIo(CloseFlagList());
    UnlockFlagList();
    return room;
  }
  CheckIo(SeekFlag(room.count));
  AppendStart = room.count;
  return room;
}

void CloseAppendedFlagList() {
  // The append stays under way until the flush is done: a failing close still cuts it back.
  CheckIo(CloseFlagList());
  AppendStart = -1;
  UnlockFlagList();
}

int FlagAppendStart() {
  return AppendStart;
}

bool OpenFlagListToAppend(int records) {
  if (OpenFlagListAtEnd(records).fits) return true;
  static_assert(kFlagListMaxRecords == 32767, "the warning names the limit");
  SetForeground(12);
  ShowWarning({"TORVIK.LST is full: it holds at most 32767 flags. Nothing was added."},
              kFlagListName, {"full: it holds at most 32767 flags; nothing was added"}, true);
  SetForeground(11);
  return false;
}
