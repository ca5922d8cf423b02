#include "manager/word_list_access.h"

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "manager/flag_append.h"
#include "manager/word_failures.h"
#include "platform/dos_failure_words.h"
#include "platform/dos_file.h"
#include "platform/program_end.h"
#include "shared/flaglist/flag_list.h"
#include "shared/flaglist/flag_list_lock.h"

void LetGoOfList() {
  SetFileInHand(kFlagListName);
  CheckIo(CloseFlagList());
  UnlockFlagList();
}

namespace {

// A FIFO, a device or a folder where one of the list's files belongs is named for what it is,
// before anything opens it.
bool NoOddFile(const char* name) {
  const std::string_view odd = DosOddFileWords(name);
  if (!odd.empty()) Complain(kWordRefused, name, ": ", odd);
  return odd.empty();
}

}  // namespace

bool LockUnlessReadOnly(std::initializer_list<const char*> changed) {
  if (!NoOddFile(kFlagListLockName)) return false;
  for (const char* name : changed) {
    if (!NoOddFile(name)) return false;
  }
  SetFileInHand(kFlagListLockName);  // the lock file is opened (or created) first
  LockFlagList();
  for (const char* name : changed) {
    if (DosIsReadOnly(name)) {
      UnlockFlagList();
      Complain(kWordRefused, name, ": ", DescribeDosFailure(kDosAccessDenied, name));
      return false;
    }
  }
  return true;
}

int OpenListUnderLock(std::initializer_list<const char*> changed) {
  if (!LockUnlessReadOnly(changed)) return -1;
  SetFileInHand(kFlagListName);
  CheckIo(OpenFlagList());
  int16_t count = 0;
  CheckIo(CountFlags(count));
  if (count < 0) {
    // Past 32767 the count wraps: a word that went on would see the wrong records.
    LetGoOfList();
    return Complain(-1, kFlagListName, ": more than 32767 records");
  }
  return count;
}

int OpenListToRead() {
  SetFileInHand(kFlagListLockName);  // the lock file is opened (or created) first
  LockFlagListToRead();
  SetFileInHand(kFlagListName);
  const int code = OpenFlagListToRead();
  if (code == kDosFileNotFound) {
    // Only a list to roll forward (TORVIK.NEW beside TORVIK.BAK) is missing here: rolling it
    // forward changes the board, so it is done as any change is.
    UnlockFlagList();
    LockFlagList();
    CheckIo(OpenFlagList());
  } else if (code != kDosOk) {
    UnlockFlagList();
    CheckIo(code);
  }
  // Counted under the lock, so that no append is caught half way.
  int16_t count = 0;
  CheckIo(CountFlags(count));
  UnlockFlagList();
  if (count < 0) {
    CheckIo(CloseFlagList());
    return Complain(-1, kFlagListName, ": more than 32767 records");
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

}  // namespace

bool OpenListToAppend(int adding) {
  if (!LockUnlessReadOnly({kFlagListName})) return false;
  SetFileInHand(kFlagListName);
  const FlagListRoom room = OpenFlagListAtEnd(adding);
  UnlockFlagList();  // the append holds the lock on its own (the calls nest) until its end
  if (room.fits) return true;
  ComplainNoRoom(room.count, adding);
  return false;
}

bool OpenListToAdd(int adding) {
  if (!LockUnlessReadOnly({kFlagListName, kFlagListNewName})) return false;
  SetFileInHand(kFlagListName);
  CheckIo(OpenFlagList());
  bool fits = false;
  CheckIo(FlagListHasRoomFor(adding, fits));
  if (!fits) {
    int16_t count = 0;
    CheckIo(CountFlags(count));
    LetGoOfList();
    ComplainNoRoom(count, adding);
    return false;
  }
  CheckIo(StartFlagListAddition());
  return true;
}

void EndListAddition() {
  SetFileInHand(kFlagListName);
  CheckIo(FinishFlagListAddition());
  UnlockFlagList();
}

void EndListAppend() {
  SetFileInHand(kFlagListName);
  CloseAppendedFlagList();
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
