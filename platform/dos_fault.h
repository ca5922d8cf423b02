// Where the file layer asks whether a test injected a fault into the operation it is about to
// carry out. The fault table itself is the tests' (tests/seams/dos_fault_table.h); a shipped
// program has none, and every answer is DosError::Ok.
#pragma once

#include <string_view>

#include "platform/dos_error.h"
#include "platform/test_hooks.h"

// Returns DosError::Ok, or the code of a fault that fires now. `*shortTransfer`, when given,
// is set for the short-transfer codes (DosError::ShortRead, DosError::ShortWrite).
[[nodiscard]] inline DosError TakeDosFault(DosOp op, std::string_view name,
                                           bool* shortTransfer = nullptr) {
  if (shortTransfer) *shortTransfer = false;
  if (!InstalledTestHooks) return DosError::Ok;
  return InstalledTestHooks->takeFault(op, name, shortTransfer);
}
// False when no fault waits and no kill is set, as in every run outside the tests: a caller
// that asks once per record (the flag list) may then skip asking.
[[nodiscard]] inline bool DosFaultSeamArmed() {
  return InstalledTestHooks && InstalledTestHooks->faultArmed();
}
