#include "tests/seams/dos_fault_table.h"

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/dos_file.h"
#include "platform/dos_path.h"

namespace {

// An open file keeps this much of its name, so a longer fault name could never match it.
constexpr size_t kMaxFaultName = sizeof(DosFile::name) - 1;

// A fault as stored: the name is copied, so a test may pass a temporary.
struct StoredFault {
  bool active;
  DosOp op;
  char name[kMaxFaultName];
  size_t nameLength;
  int skip;
  DosError code;
  bool repeat;
};

StoredFault Faults[kMaxDosFaults];
// How many of them are active. Most calls meet an empty table (every program outside the
// tests, and a list's every record): they need not look at its slots.
size_t ActiveFaults = 0;

// The file operation at which the program is to die; 0 for none.
long KillAtOperation = 0;
long OperationsSoFar = 0;

void DieWhenAsked() {
  if (KillAtOperation > 0 && ++OperationsSoFar == KillAtOperation) raise(SIGKILL);
}

bool SameNameCaseBlind(const StoredFault& fault, std::string_view name) {
  return DosNamesEqual(std::string_view(fault.name, fault.nameLength), name);
}

}  // namespace

// A fault that could never fire would let the test that set it pass for the wrong reason: the
// test program ends here instead, saying why.
void InjectDosFault(const DosFault& fault) {
  if (fault.name.size() > kMaxFaultName) {
    std::fprintf(stderr, "InjectDosFault: a name longer than %zu characters never matches\n",
                 kMaxFaultName);
    std::abort();
  }
  for (StoredFault& slot : Faults) {
    if (slot.active) continue;
    slot.active = true;
    ++ActiveFaults;
    slot.op = fault.op;
    slot.nameLength = fault.name.size();
    if (slot.nameLength > 0) std::memcpy(slot.name, fault.name.data(), slot.nameLength);
    slot.skip = fault.skip;
    slot.code = fault.code;
    slot.repeat = fault.repeat;
    return;
  }
  std::fprintf(stderr,
               "InjectDosFault: more than %zu faults at once; ClearDosFaults removes them\n",
               kMaxDosFaults);
  std::abort();
}

void ClearDosFaults() {
  for (StoredFault& slot : Faults) slot.active = false;
  ActiveFaults = 0;
}

void SetDosKillAtOperation(long operation) {
  KillAtOperation = operation;
  OperationsSoFar = 0;
}

bool FaultTableArmed() {
  return ActiveFaults > 0 || KillAtOperation > 0;
}

DosError TakeFaultFromTable(DosOp op, std::string_view name, bool* shortTransfer) {
  DieWhenAsked();
  if (shortTransfer) *shortTransfer = false;
  if (ActiveFaults == 0) return DosError::Ok;
  // Every matching fault counts this call, also when an earlier one fires on it, so that
  // each fault's `skip` means the same however many faults are set.
  DosError fired = DosError::Ok;
  for (StoredFault& fault : Faults) {
    if (!fault.active || fault.op != op) continue;
    if (fault.nameLength > 0 && !SameNameCaseBlind(fault, name)) continue;
    if (fault.skip > 0) {
      --fault.skip;
      continue;
    }
    if (fired != DosError::Ok) continue;
    if (!fault.repeat) {
      fault.active = false;
      --ActiveFaults;
    }
    fired = fault.code;
  }
  const bool transfer = (op == DosOp::Read && fired == DosError::ShortRead) ||
                        (op == DosOp::Write && fired == DosError::ShortWrite);
  if (shortTransfer) *shortTransfer = transfer;
  return fired;
}
