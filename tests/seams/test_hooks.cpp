// The test hooks of every test build: the fault table, the exit hook a test sets, and whether
// files count as lying on a network share. Installed before main, so that the first file
// operation of a program's test build already asks the table.
#include "tests/seams/test_hooks.h"

#include "platform/test_hooks.h"
#include "tests/seams/dos_fault_table.h"

namespace {

bool OnShare = false;

bool CountsAsNetworkShare() {
  return OnShare;
}

TestHooks SeamHooks{TakeFaultFromTable, FaultTableArmed, nullptr, CountsAsNetworkShare};

bool InstallHooks() {
  InstalledTestHooks = &SeamHooks;
  return true;
}

[[maybe_unused]] const bool kHooksInstalled = InstallHooks();

}  // namespace

void SetProgramExitHook(ProgramExitHook hook) {
  SeamHooks.programExit = hook;
}

void SetNetworkShareForTest(bool onShare) {
  OnShare = onShare;
}
