#include "manager/word_list_access.h"

#include <cstdio>

#include "manager/flag_append.h"
#include "manager/word_failures.h"
#include "platform/dos_file.h"
#include "shared/flaglist/flag_list.h"
#include "shared/flaglist/flag_list_lock.h"

void LetGoOfList() {
  SetFileInHand(kFlagListName);
  CloseFlagList();
  UnlockFlagList();
}

bool LockUnlessReadOnly(std::initializer_list<const char*> changed) {
  SetFileInHand(kFlagListLockName);  // the lock file is opened (or created) first
  LockFlagList();
  for (const char* name : changed) {
    if (DosIsReadOnly(name)) {
      UnlockFlagList();
      Complain(kWordRefused, name, ": read-only");
      return false;
    }
  }
  return true;
}

int OpenListUnderLock(std::initializer_list<const char*> changed) {
  if (!LockUnlessReadOnly(changed)) return -1;
  SetFileInHand(kFlagListName);
  OpenFlagList();
  const int count = CountFlags();
  if (count < 0) {
    // Past 32767 the count wraps: a word that went on would see the wrong records.
    LetGoOfList();
    return Complain(-1, kFlagListName, ": more than 32767 records");
  }
  return count;
}

bool OpenListToAppend(int adding) {
  if (!LockUnlessReadOnly({kFlagListName})) return false;
  SetFileInHand(kFlagListName);
  const FlagListRoom room = OpenFlagListAtEnd(adding);
  UnlockFlagList();  // the append holds the lock on its own (the calls nest) until its end
  if (room.fits) return true;
  // A count that wrapped, to below zero or (past 65535 records) to a small number, says so.
  if (room.count < 0 || room.count + adding <= kFlagListMaxRecords) {
    Complain(kWordRefused, kFlagListName, ": more than 32767 records");
  } else {
    char figures[64];
    std::snprintf(figures, sizeof figures, ": full: %d records, %d more would pass 32767",
                  room.count, adding);
    Complain(kWordRefused, kFlagListName, figures);
  }
  return false;
}

void EndListAppend() {
  SetFileInHand(kFlagListName);
  CloseAppendedFlagList();
}
