// How A and G reach the flag list: each holds the lock only around its own work on the list,
// never while a key is awaited, and appends at the end of the list as it stands at that moment.
#include "manager/commands.h"
#include "shared/console/console.h"
#include "shared/flaglist/flag_list.h"
#include "shared/flaglist/flag_list_lock.h"

void MakeSureFlagListExists() {
  LockFlagList();
  OpenFlagList();
  CloseFlagList();
  UnlockFlagList();
}

bool OpenFlagListToAppend(int records) {
  LockFlagList();
  OpenFlagList();
  if (!FlagListHasRoomFor(records)) {
    CloseFlagList();
    UnlockFlagList();
    SetForeground(12);
    WriteText("TORVIK.LST is full: it holds at most ");
    WriteNumber(kFlagListMaxRecords);
    WriteText(" flags. Nothing was added.");
    Bell();
    EndLine();
    SetForeground(11);
    return false;
  }
  SeekFlag(CountFlags());
  return true;
}

void CloseAppendedFlagList() {
  CloseFlagList();
  UnlockFlagList();
}
