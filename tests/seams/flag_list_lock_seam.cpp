#include "tests/seams/flag_list_lock_seam.h"

#include "platform/dos_lock.h"
#include "shared/flaglist/flag_list_lock_state.h"

void DropFlagListLockForTest() {
  using namespace flag_list_lock_state;
  DosStopLockWakeUps();
  DosStopGuardingChanges();
  if (DosIsOpen(ListLockFile)) (void)DosClose(ListLockFile);
  if (DosIsOpen(DeliveryLockFile)) (void)DosClose(DeliveryLockFile);
  Depth = 0;
  CallerHeld = PacketHeld = false;
}
