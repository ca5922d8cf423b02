#include "manager/word_list_access.h"

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "manager/flag_append.h"
#include "manager/word_failures.h"
#include "platform/dos_failure_words.h"
#include "platform/dos_file.h"
#include "shared/flaglist/flag_list.h"
#include "shared/flaglist/flag_list_lock.h"

namespace {

// A FIFO, a device or a folder where one of the list's files belongs is named for what it is,
// before anything opens it.
bool NoOddFile(const char* name) {
  const std::string_view odd = DosOddFileWords(name);
  if (!odd.empty()) Complain(kWordRefused, name, ": ", odd);
  return odd.empty();
}

// After a failure on the open list: the list closed and its lock let go, the failure reported.
void FailedOnList(int code) {
  (void)CloseFlagList();
  (void)UnlockFlagList();
  ReportFailure(code, kFlagListName);
}

// After a failure of an operation that left the list closed: the lock let go, the failure
// reported.
void FailedUnderLock(int code) {
  (void)UnlockFlagList();
  ReportFailure(code, kFlagListName);
}

}  // namespace

bool LetGoOfList() {
  const int closed = CloseFlagList();
  const int unlocked = UnlockFlagList();
  return !ReportedFailure(closed, kFlagListName) && !ReportedFailure(unlocked, kFlagListLockName);
}

bool LockUnlessReadOnly(std::initializer_list<const char*> changed) {
  if (!NoOddFile(kFlagListLockName)) return false;
  for (const char* name : changed) {
    if (!NoOddFile(name)) return false;
  }
  // The lock file is opened (or created) first.
  if (ReportedFailure(LockFlagList(), kFlagListLockName)) return false;
  for (const char* name : changed) {
    if (DosIsReadOnly(name)) {
      (void)UnlockFlagList();
      Complain(kWordRefused, name, ": ", DescribeDosFailure(kDosAccessDenied, name));
      return false;
    }
  }
  return true;
}

namespace {

// The count of the list just opened under the lock; -1 after a report, nothing held. Past
// 32767 the count wraps: a word that went on would see the wrong records.
int CountOpenList() {
  int16_t count = 0;
  if (const int code = CountFlags(count); code != kDosOk) {
    FailedOnList(code);
    return -1;
  }
  if (count >= 0) return count;
  (void)LetGoOfList();
  return Complain(-1, kFlagListName, ": more than 32767 records");
}

}  // namespace

int OpenListUnderLock(std::initializer_list<const char*> changed) {
  if (!LockUnlessReadOnly(changed)) return -1;
  if (const int code = OpenFlagList(); code != kDosOk) {
    FailedUnderLock(code);
    return -1;
  }
  return CountOpenList();
}

int OpenListToRead() {
  // The lock file is opened (or created) first.
  if (ReportedFailure(LockFlagListToRead(), kFlagListLockName)) return -1;
  int code = OpenFlagListToRead();
  if (code == kDosFileNotFound) {
    // Only a list to roll forward (TORVIK.NEW beside TORVIK.BAK) is missing here: rolling it
    // forward changes the board, so it is done as any change is.
    (void)UnlockFlagList();
    if (ReportedFailure(LockFlagList(), kFlagListLockName)) return -1;
    code = OpenFlagList();
  }
  if (code != kDosOk) {
    FailedUnderLock(code);
    return -1;
  }
  // Counted under the lock, so that no append is caught half way.
  const int count = CountOpenList();
  if (count < 0) return -1;
  if (ReportedFailure(UnlockFlagList(), kFlagListLockName)) {
    (void)CloseFlagList();
    return -1;
  }
  return count;
}

namespace {

// 1 when the name exists, 0 when it (or its path) is not found, -1 after a report of any
// other failure of the look: a name that could not be looked at is not known to be missing.
int NameFound(const char* name) {
  const int code = DosFileStatus(name);
  if (code == kDosOk) return 1;
  if (code == kDosFileNotFound || code == kDosPathNotFound) return 0;
  return Complain(-1, name, ": ", FailureCause(code, name));
}

void ComplainNoRoom(int16_t count, int adding) {
  // A count that wrapped, to below zero or (past 65535 records) to a small number, says so.
  if (count < 0 || count + adding <= kFlagListMaxRecords) {
    Complain(kWordRefused, kFlagListName, ": more than 32767 records");
    return;
  }
  char figures[64];
  std::snprintf(figures, sizeof figures, ": full: %d records, %d more would pass 32767", count,
                adding);
  Complain(kWordRefused, kFlagListName, figures);
}

// After a failure of an append: the list cut back to the `start` records it held before, so
// that neither a piece of a record nor a piece of a group stays, and the failure reported.
bool FailedAppend(int code, int16_t start) {
  const bool cutBack = CutBackFlagList(start) == kDosOk;
  Complain(kWordRefused, kFlagListName, ": ", FailureCause(code, kFlagListName),
           cutBack ? "" : " (the records added so far stay)");
  return false;
}

}  // namespace

bool OpenListToAppend(int adding, int16_t& start) {
  if (!LockUnlessReadOnly({kFlagListName})) return false;
  FlagListRoom room;
  const int code = OpenFlagListAtEnd(adding, room);
  // The append holds the lock on its own (the calls nest) until its end.
  (void)UnlockFlagList();
  if (ReportedFailure(code, kFlagListName)) return false;
  start = room.count;
  if (room.fits) return true;
  ComplainNoRoom(room.count, adding);
  return false;
}

bool AppendToList(int16_t start) {
  const int code = WriteFlag();
  if (code == kDosOk) return true;
  (void)CloseAppendedFlagList();
  return FailedAppend(code, start);
}

bool EndListAppend(int16_t start) {
  // The append stays under way until the flush is done: a failing close still cuts it back.
  const int code = CloseAppendedFlagList();
  return code == kDosOk || FailedAppend(code, start);
}

bool OpenListToAdd(int adding) {
  if (!LockUnlessReadOnly({kFlagListName, kFlagListNewName})) return false;
  if (const int code = OpenFlagList(); code != kDosOk) {
    FailedUnderLock(code);
    return false;
  }
  bool fits = false;
  int16_t count = 0;
  int code = FlagListHasRoomFor(adding, fits);
  if (code == kDosOk) code = CountFlags(count);
  if (code != kDosOk) {
    FailedOnList(code);
    return false;
  }
  if (!fits) {
    if (LetGoOfList()) ComplainNoRoom(count, adding);
    return false;
  }
  // A failed copy closes the list: what is left to let go is the lock.
  code = StartFlagListAddition();
  if (code == kDosOk) return true;
  FailedUnderLock(code);
  return false;
}

bool AddToList() {
  // A failed addition closes both of its files: what is left to let go is the lock.
  const int code = AddFlagToAddition();
  if (code == kDosOk) return true;
  FailedUnderLock(code);
  return false;
}

bool EndListAddition() {
  const int code = FinishFlagListAddition();
  const int unlocked = UnlockFlagList();
  return !ReportedFailure(code, kFlagListName) && !ReportedFailure(unlocked, kFlagListLockName);
}

// No list (and none to roll forward) holds no flags: a listing run in the wrong folder leaves
// no list and no lock file behind there. Only TORVIK.NEW beside TORVIK.BAK is a list to roll
// forward; a TORVIK.NEW alone is a partial copy, left alone. 1 for a list, 0 for none, -1
// after a report.
int ListFound() {
  const int list = NameFound(kFlagListName);
  if (list != 0) return list;
  const int newList = NameFound(kFlagListNewName);
  return newList == 1 ? NameFound(kFlagListBackupName) : newList;
}
