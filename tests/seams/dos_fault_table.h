// Injected failures, for tests: make the Nth matching file operation fail with a chosen code.
// The file layer asks through the test hooks (platform/dos_fault.h); only test builds hold the
// table.
//
// A fault matches an operation and, when `name` is not empty, a DOS file name (case-blind; for
// Read, Write, Seek, Size, Truncate and Close the name the file was opened with). The first
// `skip` matching calls succeed; the next one fails, and the fault is used up (unless
// `repeat`). For Read and Write, code DosError::ShortRead or DosError::ShortWrite means a short
// transfer (half the bytes, reported as success) instead of an error.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/dos_error.h"

struct DosFault {
  DosOp op;
  std::string_view name;
  int skip;
  DosError code;
  bool repeat = false;
};

// At most kMaxDosFaults faults wait at once (one that fired and is used up frees its place),
// each with a name no longer than an open file keeps of its own (79 characters): a fault past
// either limit could never fire, so it aborts the program with a message on standard error.
constexpr size_t kMaxDosFaults = 16;
void InjectDosFault(const DosFault& fault);
void ClearDosFaults();
// A program can be made to die at a given file operation, as a crash or a kill would end it
// there: after SetDosKillAtOperation(N), the Nth file operation from then on (counting every
// operation of every file) is not carried out; SIGKILL ends the program instead. 0 turns it
// off. The test builds of the programs call it (environment_seams.cpp), so that a test can kill
// a program at each of its steps in turn; a shipped program has no way to turn it on.
void SetDosKillAtOperation(long operation);

// What the test hooks call for the file layer: the code of a fault that fires now, and whether
// any fault waits or a kill is set.
[[nodiscard]] DosError TakeFaultFromTable(DosOp op, std::string_view name, bool* shortTransfer);
[[nodiscard]] bool FaultTableArmed();
