// The flag list's lock, for now a lock that is always free: the calls are in place at every
// use of the list, and the lock itself takes their place behind the same three procedures.
#include "shared/flag_list_lock.h"

namespace {

void (*WaitNotice)() = nullptr;

}  // namespace

void LockFlagList() {}

void UnlockFlagList() {}

void SetFlagListWaitNotice(void (*notice)()) {
  WaitNotice = notice;
  (void)WaitNotice;
}
