#include "shared/flaglist/flag_list_lock.h"

#include <cstdint>

#include "platform/dos_clock.h"
#include "platform/dos_file.h"
#include "platform/dos_lock.h"

namespace {

// How long a wait goes before its notice, measured by the clock, and how often a waiting
// program wakes to look at the clock and its keyboard.
constexpr long long kNoticeAfterMilliseconds = 500;
constexpr int kWakeUpMilliseconds = 100;

// Where the locks lie in TORVIK.LCK, which itself stays empty: the list lock at byte 0, then
// one region of bytes for callers and one for packets. A name's byte is its hash within its
// region; a collision only makes two callers (or packets) wait for each other.
constexpr DosLockRange kListRange{0, 1};
constexpr int64_t kSlots = int64_t{1} << 20;
constexpr int64_t kCallerRegion = kSlots;
constexpr int64_t kPacketRegion = 2 * kSlots;

// The list lock's file stays closed to the children; the delivery locks' file passes to them.
DosFile ListLockFile;
DosFile DeliveryLockFile;
int Depth = 0;
DosLockRange CallerRange;
DosLockRange PacketRange;
bool CallerHeld = false;
bool PacketHeld = false;
void (*WaitNotice)() = nullptr;
void (*WaitCheck)() = nullptr;

int OpenLockFile(DosFile& file, DosAccess access) {
  int code = DosOpen(file, kFlagListLockName, access);
  if (code == kDosFileNotFound) code = DosCreate(file, kFlagListLockName);
  return code;
}

// A byte of `region` chosen by `key` (FNV-1a).
DosLockRange SlotFor(int64_t region, std::string_view key) {
  uint64_t hash = 14695981039346656037ULL;
  for (const char ch : key) {
    hash ^= static_cast<unsigned char>(ch);
    hash *= 1099511628211ULL;
  }
  return DosLockRange{region + static_cast<int64_t>(hash % static_cast<uint64_t>(kSlots)), 1};
}

// Takes the lock at once when it is free; otherwise sleeps in the kernel until it is, woken a
// few times a second for the notice and the wait check.
int WaitForLock(DosFile& file, DosLockKind kind, DosLockRange range) {
  int code = DosTryLock(file, kind, range);
  if (code != kDosLockViolation) return code;
  const long long start = DosSteadyMilliseconds();
  bool noticed = false;
  DosStartLockWakeUps(kWakeUpMilliseconds);
  for (;;) {
    code = DosWaitLock(file, kind, range);
    if (code != kDosLockViolation) break;
    if (!noticed && DosSteadyMilliseconds() - start >= kNoticeAfterMilliseconds) {
      noticed = true;
      if (WaitNotice) WaitNotice();
    }
    if (WaitCheck) WaitCheck();
  }
  DosStopLockWakeUps();
  return code;
}

// The one place the list lock is taken, shared or not.
int TakeListLock(DosLockKind kind) {
  if (Depth > 0) {
    ++Depth;
    return kDosOk;
  }
  int code = OpenLockFile(ListLockFile, DosAccess::ReadWrite);
  // A reader needs no more than read access: a board it may only read still lets it read.
  if (code == kDosAccessDenied && kind == DosLockKind::Shared) {
    code = DosOpen(ListLockFile, kFlagListLockName, DosAccess::Read);
  }
  if (code != kDosOk) return code;
  code = WaitForLock(ListLockFile, kind, kListRange);
  if (code != kDosOk) {
    (void)DosClose(ListLockFile);
    return code;
  }
  Depth = 1;
  return kDosOk;
}

int HoldDeliveryRange(DosLockRange range) {
  if (!DosIsOpen(DeliveryLockFile)) {
    int code = OpenLockFile(DeliveryLockFile, DosAccess::ReadWrite);
    if (code == kDosOk) code = DosPassLockToChildren(DeliveryLockFile);
    if (code != kDosOk) {
      if (DosIsOpen(DeliveryLockFile)) (void)DosClose(DeliveryLockFile);
      return code;
    }
  }
  return WaitForLock(DeliveryLockFile, DosLockKind::Exclusive, range);
}

int LetGoOfDeliveryRange(DosLockRange range, bool othersHeld) {
  // Closing the file's only descriptor drops every lock on it.
  if (!othersHeld) return DosClose(DeliveryLockFile);
  return DosUnlock(DeliveryLockFile, range);
}

}  // namespace

int LockFlagList() {
  return TakeListLock(DosLockKind::Exclusive);
}

int LockFlagListToRead() {
  return TakeListLock(DosLockKind::Shared);
}

int UnlockFlagList() {
  if (Depth == 0 || --Depth > 0) return kDosOk;
  // Closing the lock file's only descriptor drops the lock.
  return DosClose(ListLockFile);
}

void SetFlagListWaitNotice(void (*notice)()) {
  WaitNotice = notice;
}

void SetFlagListWaitCheck(void (*check)()) {
  WaitCheck = check;
}

int LockCallerDeliveries(std::string_view callerKey) {
  CallerRange = SlotFor(kCallerRegion, callerKey);
  const int code = HoldDeliveryRange(CallerRange);
  CallerHeld = code == kDosOk;
  return code;
}

int UnlockCallerDeliveries() {
  if (!CallerHeld) return kDosOk;
  CallerHeld = false;
  return LetGoOfDeliveryRange(CallerRange, PacketHeld);
}

int LockPacket(std::string_view packetKey) {
  PacketRange = SlotFor(kPacketRegion, packetKey);
  const int code = HoldDeliveryRange(PacketRange);
  PacketHeld = code == kDosOk;
  return code;
}

int UnlockPacket() {
  if (!PacketHeld) return kDosOk;
  PacketHeld = false;
  return LetGoOfDeliveryRange(PacketRange, CallerHeld);
}

bool FlagListLocked() {
  return Depth > 0;
}

void DropFlagListLockForTest() {
  DosStopLockWakeUps();
  if (DosIsOpen(ListLockFile)) (void)DosClose(ListLockFile);
  if (DosIsOpen(DeliveryLockFile)) (void)DosClose(DeliveryLockFile);
  Depth = 0;
  CallerHeld = PacketHeld = false;
}
