// A small program that ends with a run-time error, for the platform test of the report: an end
// handler that prints, output still buffered when the error comes, then `run_error_probe run`
// raises error 152 with RunError, `run_error_probe check` error 5 through CheckIo, and
// `run_error_probe handed` error 2 that a step returns for main to end on. The test reads the
// report's location back with addr2line and looks for the line of the call here (for the
// handed error the step's own line, not main's).
#include <cstdio>
#include <cstring>

#include "platform/dos_error.h"
#include "platform/program_end.h"
#include "tests/support/dos_error_print.h"

namespace {

void PrintFromHandler() {
  std::printf("handler ran\n");
}

// A step that returns its failure with the place it failed.
__attribute__((noinline)) IoResult OpenSomething() {
  return WithCallSite(DosError::FileNotFound);
}

}  // namespace

int main(int argc, char** argv) {
  SetProgramEndHandler(PrintFromHandler);
  std::printf("before the end\n");  // still buffered when the error comes
  if (argc > 1 && std::strcmp(argv[1], "run") == 0) RunError(DosError::DriveNotReady);
  if (argc > 1 && std::strcmp(argv[1], "handed") == 0) CheckIo(OpenSomething());
  CheckIo(DosError::AccessDenied);
  return 0;
}
