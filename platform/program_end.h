// How a program ends: the orderly end and the run-time error report.
#pragma once

#include <cstdint>

#include "platform/dos_error.h"

// The console registers the routine that brings the terminal up to date and restores it; both
// ends call it first.
void SetProgramEndHandler(void (*handler)());

// Orderly end: the end handler, then exit with `status`.
[[noreturn]] void EndProgram(int status);

// Unexpected failure: the end handler, standard streams flushed, then one line on standard
// output, "Runtime error NNN at SSSS:OOOO.", and exit status `code`. The location is the
// offset, in the executable, of the call of RunError (SSSS the high 16 bits, OOOO the low):
// `addr2line -e PROGRAM 0xSSSSOOOO` names the line.
[[noreturn]] void RunError(DosError code);
// Raises a run-time error when `code` is not DosError::Ok; the location is this call's caller.
void CheckIo(DosError code);

// A step's DOS code handed up to the run sequence, with the place it failed: the run decides
// whether the program ends, and its run-time error report then names that place, as a
// CheckIo there would have. [[nodiscard]]: a failure is never dropped on the way.
struct [[nodiscard]] IoResult {
  DosError code = DosError::Ok;
  const void* site = nullptr;  // the return address of the WithCallSite call; null when Ok
  bool Failed() const { return code != DosError::Ok; }
};
// `code` with this call's location (the caller of WithCallSite), for a step to return.
IoResult WithCallSite(DosError code);
// Raises a run-time error when `result` failed, at the location it carries.
void CheckIo(IoResult result);

// The report line RunError would print, for a given code and location offset, without its
// line end.
void FormatRunErrorLine(char (&line)[40], DosError code, uint32_t location);

// A copy of the run-time error report, made just before the report line is written: `code`
// and the line, without its line end. The console installs one for a screen nobody sees.
using RunErrorCopy = void (*)(DosError code, const char* report);
void SetRunErrorCopy(RunErrorCopy copy);
