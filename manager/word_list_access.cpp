#include "manager/word_list_access.h"

#include <cstdint>
#include <cstdio>
#include <optional>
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
void FailedOnList(DosError code) {
  (void)CloseFlagList();
  (void)UnlockFlagList();
  ReportFailure(code, kFlagListName);
}

// After a failure of an operation that left the list closed: the lock let go, the failure
// reported.
void FailedUnderLock(DosError code) {
  (void)UnlockFlagList();
  ReportFailure(code, kFlagListName);
}

}  // namespace

bool LetGoOfList() {
  const DosError closed = CloseFlagList();
  const DosError unlocked = UnlockFlagList();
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
      Complain(kWordRefused, name, ": ", DescribeDosFailure(DosError::AccessDenied, name));
      return false;
    }
  }
  return true;
}

namespace {

// The count of the list just opened under the lock; nothing after a report, nothing held.
// Past 32767 the count wraps: a word that went on would see the wrong records.
std::optional<int> CountOpenList() {
  int16_t count = 0;
  if (const DosError code = CountFlags(count); code != DosError::Ok) {
    FailedOnList(code);
    return std::nullopt;
  }
  if (count >= 0) return count;
  (void)LetGoOfList();
  Complain(kWordRefused, kFlagListName, ": more than 32767 records");
  return std::nullopt;
}

}  // namespace

std::optional<int> OpenListUnderLock(std::initializer_list<const char*> changed) {
  if (!LockUnlessReadOnly(changed)) return std::nullopt;
  if (const DosError code = OpenFlagList(); code != DosError::Ok) {
    FailedUnderLock(code);
    return std::nullopt;
  }
  return CountOpenList();
}

std::optional<int> OpenListToRead() {
  // The lock file is opened (or created) first. On a read-only file system (write-protected)
  // no program can change the list and no lock file can be made: it is read without the lock.
  const DosError locked = LockFlagListToRead();
  const bool holding = locked == DosError::Ok;
  if (!holding && locked != DosError::WriteProtected) {
    (void)ReportedFailure(locked, kFlagListLockName);
    return std::nullopt;
  }
  DosError code = OpenFlagListToRead();
  if (code == DosError::FileNotFound && holding) {
    // Only a list to roll forward (TORVIK.NEW beside TORVIK.BAK) is missing here: rolling it
    // forward changes the board, so it is done as any change is.
    (void)UnlockFlagList();
    if (ReportedFailure(LockFlagList(), kFlagListLockName)) return std::nullopt;
    code = OpenFlagList();
  }
  if (code != DosError::Ok) {
    FailedUnderLock(code);
    return std::nullopt;
  }
  // Counted under the lock, so that no append is caught half way.
  const std::optional<int> count = CountOpenList();
  if (!count || !holding) return count;
  if (ReportedFailure(UnlockFlagList(), kFlagListLockName)) {
    (void)CloseFlagList();
    return std::nullopt;
  }
  return count;
}

namespace {

// Any failure of the look but a name (or its path) not found is reported.
NameLook NameFound(const char* name) {
  const DosError code = DosFileStatus(name);
  if (code == DosError::Ok) return NameLook::Present;
  if (code == DosError::FileNotFound || code == DosError::PathNotFound) return NameLook::Missing;
  Complain(kWordRefused, name, ": ", FailureCause(code, name));
  return NameLook::Failed;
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

}  // namespace

bool AppendFlagBuffer() {
  if (!NoOddFile(kFlagListLockName) || !NoOddFile(kFlagListName)) return false;
  // A failed append, a failing flush included, is cut back under the same lock.
  const AppendOutcome outcome = AppendFlags(FlagAppend{1, nullptr, nullptr, true, true});
  if (outcome.code == DosError::Ok) {
    if (!outcome.room.fits) ComplainNoRoom(outcome.room.count, 1);
    return outcome.room.fits;
  }
  Complain(kWordRefused, outcome.file, ": ", FailureCause(outcome.code, outcome.file),
           outcome.left == AppendLeft::Appended ? " (the records added so far stay)" : "");
  return false;
}

bool OpenListToAdd(int adding) {
  if (!LockUnlessReadOnly({kFlagListName, kFlagListNewName})) return false;
  if (const DosError code = OpenFlagList(); code != DosError::Ok) {
    FailedUnderLock(code);
    return false;
  }
  bool fits = false;
  int16_t count = 0;
  DosError code = FlagListHasRoomFor(adding, fits);
  if (code == DosError::Ok) code = CountFlags(count);
  if (code != DosError::Ok) {
    FailedOnList(code);
    return false;
  }
  if (!fits) {
    if (LetGoOfList()) ComplainNoRoom(count, adding);
    return false;
  }
  // A failed copy closes the list: what is left to let go is the lock.
  code = StartFlagListAddition();
  if (code == DosError::Ok) return true;
  FailedUnderLock(code);
  return false;
}

bool AddToList() {
  // A failed addition closes both of its files: what is left to let go is the lock.
  const DosError code = AddFlagToAddition();
  if (code == DosError::Ok) return true;
  FailedUnderLock(code);
  return false;
}

bool EndListAddition() {
  const DosError code = FinishFlagListAddition();
  const DosError unlocked = UnlockFlagList();
  return !ReportedFailure(code, kFlagListName) && !ReportedFailure(unlocked, kFlagListLockName);
}

// No list (and none to roll forward) holds no flags: a listing run in the wrong folder leaves
// no list and no lock file behind there. Only TORVIK.NEW beside TORVIK.BAK is a list to roll
// forward; a TORVIK.NEW alone is a partial copy, left alone.
NameLook ListFound() {
  const NameLook list = NameFound(kFlagListName);
  if (list != NameLook::Missing) return list;
  const NameLook newList = NameFound(kFlagListNewName);
  return newList == NameLook::Present ? NameFound(kFlagListBackupName) : newList;
}
