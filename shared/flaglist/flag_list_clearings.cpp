#include "shared/flaglist/flag_list_clearings.h"

#include <cstring>

#include "platform/dos_file.h"
#include "platform/dos_lock.h"
#include "platform/shared_mode.h"
#include "shared/flaglist/flag_list.h"
#include "shared/flaglist/flag_list_lock.h"

namespace {

// The slots' locks in TORVIK.LCK: two bytes a slot (its own byte, then its ready byte), past
// the list lock and the caller and packet regions of delivery_locks.cpp.
constexpr int64_t kClearingRegion = int64_t{3} << 20;

DosLockRange OwnByte(int slot) {
  return DosLockRange{kClearingRegion + 2 * int64_t{slot}, 1};
}

DosLockRange ReadyByte(int slot) {
  return DosLockRange{kClearingRegion + 2 * int64_t{slot} + 1, 1};
}

int64_t SlotOffset(int slot) {
  return int64_t{slot} * static_cast<int64_t>(sizeof(Clearing));
}

// This program's offer: the lock file holding its slot's bytes, TORVIK.CLR, the slot and the
// offer's number. Both files stay closed to the programs the door starts.
DosFile SlotLocks;
DosFile Offers;
int OfferedSlot = -1;
uint8_t OfferedNumber[4] = {};

// Every slot at once, as the folding door reads them.
Clearing AllSlots[kClearingSlots];

DosError ReadSlots(DosFile& file, Clearing* slots, int first, int count, int& read) {
  read = 0;
  DosError code = DosSeek(file, SlotOffset(first));
  size_t got = 0;
  if (code == DosError::Ok) {
    code = DosRead(file, slots, sizeof(Clearing) * static_cast<size_t>(count), &got);
  }
  read = static_cast<int>(got / sizeof(Clearing));
  return code;
}

DosError WriteSlot(DosFile& file, int slot, const Clearing& clearing) {
  DosError code = DosSeek(file, SlotOffset(slot));
  size_t put = 0;
  if (code == DosError::Ok) code = DosWrite(file, &clearing, sizeof clearing, &put);
  return code == DosError::Ok && put != sizeof clearing ? DosError::ShortWrite : code;
}

bool SameOffer(const Clearing& a, const Clearing& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

void CloseOffer() {
  if (DosIsOpen(Offers)) (void)DosClose(Offers);
  if (DosIsOpen(SlotLocks)) (void)DosClose(SlotLocks);
  Offers = DosFile{};
  SlotLocks = DosFile{};
  OfferedSlot = -1;
}

// Takes the own byte of the first free slot; -1 when none is free or the file fails.
int TakeFreeSlot() {
  for (int slot = 0; slot < kClearingSlots; ++slot) {
    const DosError code = DosTryLock(SlotLocks, DosLockKind::Exclusive, OwnByte(slot));
    if (code == DosError::Ok) return slot;
    if (code != DosError::LockViolation) return -1;
  }
  return -1;
}

// Opens a file of the board for reading and writing, creating it empty when missing.
DosError OpenOrCreate(DosFile& file, const char* name) {
  DosError code = DosOpen(file, name, DosAccess::ReadWrite);
  if (code == DosError::FileNotFound) code = DosCreate(file, name);
  return code;
}

}  // namespace

bool OfferClearing(const Clearing& clearing) {
  CloseOffer();
  const bool made = !DosFileExists(kFlagListClearingsName);
  if (OpenOrCreate(SlotLocks, kFlagListLockName) != DosError::Ok || DosOnNetworkShare(SlotLocks) ||
      OpenOrCreate(Offers, kFlagListClearingsName) != DosError::Ok) {
    CloseOffer();
    return false;
  }
  // On a board shared by a group every door must be able to offer: a new TORVIK.CLR is as open
  // to the group as the list.
  if (made) DosTakeModeAndGroup(Offers, kFlagListName);
  OfferedSlot = TakeFreeSlot();
  if (OfferedSlot < 0) {
    CloseOffer();
    return false;
  }
  // The slot's number goes up by one with every offer made in it, so that an offer is told
  // from the one its slot held before.
  Clearing before;
  int read = 0;
  (void)ReadSlots(Offers, &before, OfferedSlot, 1, read);
  Clearing offer = clearing;
  offer.state = static_cast<char>(ClearingState::Waiting);
  std::memcpy(offer.number, before.number, sizeof offer.number);
  for (uint8_t& digit : offer.number) {
    if (++digit != 0) break;
  }
  std::memcpy(OfferedNumber, offer.number, sizeof OfferedNumber);
  if (WriteSlot(Offers, OfferedSlot, offer) != DosError::Ok ||
      DosTryLock(SlotLocks, DosLockKind::Exclusive, ReadyByte(OfferedSlot)) != DosError::Ok) {
    CloseOffer();
    return false;
  }
  return true;
}

ClearingState OfferedClearingState() {
  if (OfferedSlot < 0) return ClearingState::Waiting;
  Clearing now;
  int read = 0;
  const DosError code = ReadSlots(Offers, &now, OfferedSlot, 1, read);
  if (code != DosError::Ok || read != 1 ||
      std::memcmp(now.number, OfferedNumber, sizeof OfferedNumber) != 0) {
    return ClearingState::Waiting;
  }
  switch (static_cast<ClearingState>(now.state)) {
    case ClearingState::Claimed:
    case ClearingState::Done:
    case ClearingState::NotListed:
      return static_cast<ClearingState>(now.state);
    default:
      return ClearingState::Waiting;
  }
}

void WithdrawClearing() {
  CloseOffer();
}

DosError FindWaitingClearings(WaitingClearings& waiting) {
  waiting.count = 0;
  DosFile& file = waiting.offers;
  DosFile locks;
  // Read-only, only to look at the slots' locks: opened with the list lock's own flags, it
  // would share the list lock's handle at an SMB server, and its close there would let go of
  // the list lock this door holds (OpenLockFile in flag_list_lock.cpp says why).
  DosError code = DosOpen(locks, kFlagListLockName, DosAccess::Read);
  if (code != DosError::Ok) return code;
  // No door offers on a network share, and none has offered yet where TORVIK.CLR is missing.
  if (!DosOnNetworkShare(locks)) code = DosOpen(file, kFlagListClearingsName, DosAccess::ReadWrite);
  if (!DosIsOpen(file)) {
    (void)DosClose(locks);
    return code == DosError::FileNotFound ? DosError::Ok : code;
  }
  int read = 0;
  if (code == DosError::Ok) code = ReadSlots(file, AllSlots, 0, kClearingSlots, read);
  for (int slot = 0; code == DosError::Ok && slot < read; ++slot) {
    const auto state = static_cast<ClearingState>(AllSlots[slot].state);
    if (slot == OfferedSlot) continue;  // this program's own
    if (state != ClearingState::Waiting && state != ClearingState::Claimed) continue;
    bool alive = false;
    code = DosLockHeldElsewhere(locks, ReadyByte(slot), alive);
    if (code != DosError::Ok || !alive) continue;
    // Read once more after the look: an offer that changed meanwhile is not taken.
    Clearing again;
    int reread = 0;
    code = ReadSlots(file, &again, slot, 1, reread);
    if (code != DosError::Ok || reread != 1 || !SameOffer(again, AllSlots[slot])) continue;
    waiting.slot[waiting.count] = slot;
    waiting.clearing[waiting.count] = again;
    ++waiting.count;
  }
  if (DosIsOpen(locks)) (void)DosClose(locks);
  if (code != DosError::Ok) {
    waiting.count = 0;
    EndFolding(waiting);
  }
  return code;
}

bool MarkClearing(WaitingClearings& waiting, int index, ClearingState state) {
  DosFile& file = waiting.offers;
  const int slot = waiting.slot[index];
  Clearing& offer = waiting.clearing[index];
  Clearing now;
  int read = 0;
  bool marked =
      ReadSlots(file, &now, slot, 1, read) == DosError::Ok && read == 1 && SameOffer(now, offer);
  if (marked) {
    offer.state = static_cast<char>(state);
    marked = WriteSlot(file, slot, offer) == DosError::Ok;
  }
  return marked;
}

void EndFolding(WaitingClearings& waiting) {
  if (DosIsOpen(waiting.offers)) (void)DosClose(waiting.offers);
  waiting.offers = DosFile{};
}
