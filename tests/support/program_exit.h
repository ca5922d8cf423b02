// How a test sees the end of a program in-process: the exit hook throws instead of exiting.
#pragma once

#include <cstdint>

#include "platform/program_end.h"
#include "tests/seams/test_hooks.h"

struct ProgramEnded {
  int status;
  bool runError;      // a run-time error, not an orderly end
  uint32_t location;  // the run-time error's code location
};

inline void ThrowProgramEnded(int status, bool runError, uint32_t location) {
  throw ProgramEnded{status, runError, location};
}

inline void InstallThrowingExitHook() {
  SetProgramExitHook(ThrowProgramEnded);
}
