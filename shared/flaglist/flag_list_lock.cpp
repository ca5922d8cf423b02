#include "shared/flaglist/flag_list_lock.h"

#include "platform/dos_file.h"
#include "platform/dos_folder_refresh.h"
#include "platform/dos_lock.h"
#include "platform/program_end.h"

namespace {

// How often a waiting program looks again, and after how many looks (about half a second) it
// says that it waits.
constexpr int kPollMilliseconds = 2;
constexpr int kLooksBeforeNotice = 250;

DosFile LockFile;
int Depth = 0;
void (*WaitNotice)() = nullptr;
void (*WaitCheck)() = nullptr;

void OpenLockFile() {
  int code = DosOpen(LockFile, kFlagListLockName, DosAccess::ReadWrite);
  if (code == kDosFileNotFound) code = DosCreate(LockFile, kFlagListLockName);
  CheckIo(code);
}

}  // namespace

void LockFlagList() {
  if (Depth > 0) {
    ++Depth;
    return;
  }
  OpenLockFile();
  for (int looks = 0;; ++looks) {
    const int code = DosTryLock(LockFile);
    if (code == kDosOk) break;
    if (code != kDosLockViolation) {
      (void)DosClose(LockFile);
      RunError(code);
    }
    if (looks == kLooksBeforeNotice && WaitNotice) WaitNotice();
    if (WaitCheck) WaitCheck();
    DosPause(kPollMilliseconds);
  }
  Depth = 1;
  // Every name used under the lock must be the file the folder holds now, also on a network
  // share whose client still remembers a list another machine has since replaced.
  CheckIo(DosRefreshWorkingDirectory());
}

void UnlockFlagList() {
  if (Depth == 0 || --Depth > 0) return;
  // Closing the lock file's only descriptor drops the lock.
  CheckIo(DosClose(LockFile));
}

void SetFlagListWaitNotice(void (*notice)()) {
  WaitNotice = notice;
}

void SetFlagListWaitCheck(void (*check)()) {
  WaitCheck = check;
}

bool FlagListLocked() {
  return Depth > 0;
}

void DropFlagListLockForTest() {
  if (DosIsOpen(LockFile)) (void)DosClose(LockFile);
  Depth = 0;
}
