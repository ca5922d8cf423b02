#include "shared/flaglist/delivery_locks.h"

#include <cstdint>

#include "platform/dos_file.h"
#include "platform/dos_folder_refresh.h"
#include "platform/dos_lock.h"
#include "shared/flaglist/flag_list_lock_state.h"
#include "shared/flaglist/lock_wait.h"

// The delivery locks' file passes to the programs the door starts, so that the archiver runs
// under the packet's lock.
namespace flag_list_lock_state {
DosFile DeliveryLockFile;
bool CallerHeld = false;
bool PacketHeld = false;
}  // namespace flag_list_lock_state

using namespace flag_list_lock_state;

namespace {

// Where the delivery locks lie in TORVIK.LCK, after the list lock's byte 0: one region of
// bytes for callers and one for packets. A name's byte is its hash within its region; a
// collision only makes two callers (or packets) wait for each other.
constexpr int64_t kSlots = int64_t{1} << 20;
constexpr int64_t kCallerRegion = kSlots;
constexpr int64_t kPacketRegion = 2 * kSlots;

DosLockRange CallerRange;
DosLockRange PacketRange;

// A byte of `region` chosen by `key` (FNV-1a).
DosLockRange SlotFor(int64_t region, std::string_view key) {
  uint64_t hash = 14695981039346656037ULL;
  for (const char ch : key) {
    hash ^= static_cast<unsigned char>(ch);
    hash *= 1099511628211ULL;
  }
  return DosLockRange{region + static_cast<int64_t>(hash % static_cast<uint64_t>(kSlots)), 1};
}

// Read and write, so that its locks can be confirmed by a read (DosConfirmLock); on an SMB
// share write-only instead (it is never written, and exclusive locks need write access alone),
// so that its open flags differ from the list lock's (OpenLockFile says why). The share is
// told by the working directory, which holds TORVIK.LCK: an open to look would share, and its
// close disturb, the handle of a list lock held meanwhile.
DosError OpenDeliveryLockFile() {
  const bool smb = DosShareKindOfWorkingDirectory() == DosShareKind::Smb;
  return OpenLockFile(DeliveryLockFile, smb ? DosAccess::Write : DosAccess::ReadWrite);
}

DosError HoldDeliveryRange(DosLockRange range) {
  if (!DosIsOpen(DeliveryLockFile)) {
    DosError code = OpenDeliveryLockFile();
    if (code == DosError::Ok) code = DosPassLockToChildren(DeliveryLockFile);
    if (code != DosError::Ok) {
      if (DosIsOpen(DeliveryLockFile)) (void)DosClose(DeliveryLockFile);
      return code;
    }
  }
  // A caller's lock lost meanwhile (the packet's is taken after it) would let another machine
  // deliver the same flag: the archiver does not start then.
  const DosError code = WaitForLock(DeliveryLockFile, DosLockKind::Exclusive, range);
  return code == DosError::Ok ? DosConfirmLock(DeliveryLockFile) : code;
}

DosError LetGoOfDeliveryRange(DosLockRange range, bool othersHeld) {
  // Closing the file's only descriptor drops every lock on it.
  if (!othersHeld) return DosClose(DeliveryLockFile);
  return DosUnlock(DeliveryLockFile, range);
}

}  // namespace

DosError LockCallerDeliveries(std::string_view callerKey) {
  CallerRange = SlotFor(kCallerRegion, callerKey);
  const DosError code = HoldDeliveryRange(CallerRange);
  CallerHeld = code == DosError::Ok;
  return code;
}

DosError UnlockCallerDeliveries() {
  if (!CallerHeld) return DosError::Ok;
  CallerHeld = false;
  return LetGoOfDeliveryRange(CallerRange, PacketHeld);
}

DosError LockPacket(std::string_view packetKey) {
  PacketRange = SlotFor(kPacketRegion, packetKey);
  const DosError code = HoldDeliveryRange(PacketRange);
  PacketHeld = code == DosError::Ok;
  return code;
}

DosError UnlockPacket() {
  if (!PacketHeld) return DosError::Ok;
  PacketHeld = false;
  return LetGoOfDeliveryRange(PacketRange, CallerHeld);
}
