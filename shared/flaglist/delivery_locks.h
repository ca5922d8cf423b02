// The door's delivery locks on TORVIK.LCK: one caller's delivery and one packet's archiver
// run, taken in the order caller, packet, list (the list lock is flag_list_lock.h).
// docs/concurrency.md says what each covers and what a crash leaves.
#pragma once

#include <string_view>

#include "platform/dos_error.h"

// Blocks until this program holds the delivery lock of the caller `callerKey`, waiting as for
// the list lock. A failure to open or lock TORVIK.LCK is returned as its DOS code.
[[nodiscard]] DosError LockCallerDeliveries(std::string_view callerKey);
[[nodiscard]] DosError UnlockCallerDeliveries();
// Blocks until this program holds the lock of the packet whose identity is `packetKey` (its
// folder and name, spelt the same way by every program). Needs the caller's lock held.
[[nodiscard]] DosError LockPacket(std::string_view packetKey);
[[nodiscard]] DosError UnlockPacket();
