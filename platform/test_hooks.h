// The one way into the programs for their tests. A test build (every test program, and the
// test builds of the programs in tests/seams) points InstalledTestHooks at its seams before
// main; the shipped programs never do, so each call through it is a look at a null pointer,
// and what stands behind it (the fault table, the exit hook that throws, the share that counts
// as a network one) is linked into the test builds only.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dos_error.h"

struct TestHooks {
  // A fault injected into a file operation: DosError::Ok, or the code that fires now;
  // `*shortTransfer`, when given, is set for the short-transfer codes.
  DosError (*takeFault)(DosOp op, std::string_view name, bool* shortTransfer);
  // False when no fault waits and no kill is set.
  bool (*faultArmed)();
  // Called instead of exiting, once the end handler ran; it must not return (it throws).
  // nullptr: the program ends as ever.
  void (*programExit)(int status, bool runError, uint32_t location);
  // True when every file is to count as lying on a network share.
  bool (*onNetworkShare)();
};

// nullptr in the shipped programs.
extern const TestHooks* InstalledTestHooks;
