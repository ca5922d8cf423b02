// The two ways a program ends, and the run-time error report with its code location.
#include "platform/program_end.h"

#include <link.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/test_hooks.h"

namespace {

void (*EndHandler)() = nullptr;
RunErrorCopy ErrorCopy = nullptr;

// Runs the end handler once: a failure inside it must not call it again.
void RunEndHandler() {
  void (*handler)() = EndHandler;
  EndHandler = nullptr;
  if (handler) handler();
}

// The program's own ELF header, where the linker put it: the start of the loaded image, found
// without the dynamic loader, which a static program has not got. The name is the linker's.
// NOLINTNEXTLINE(bugprone-reserved-identifier,readability-identifier-naming)
extern "C" const ElfW(Ehdr) __ehdr_start;

// The offset of a return address's call instruction in the executable, as addr2line expects
// it: for a position-independent image (static or not) the distance from its load address;
// for a fixed-address image the address itself. Every caller of RunError is in the
// executable: the libraries of the programs are static.
uint32_t CodeLocation(const void* returnAddress) {
  const auto call = reinterpret_cast<uintptr_t>(returnAddress) - 1;
  if (__ehdr_start.e_type == ET_EXEC) return static_cast<uint32_t>(call);
  return static_cast<uint32_t>(call - reinterpret_cast<uintptr_t>(&__ehdr_start));
}

// A test that runs the program in-process sees its end through the test hooks, which throw.
void ExitThroughTestHook(int status, bool runError, uint32_t location) {
  if (InstalledTestHooks && InstalledTestHooks->programExit) {
    InstalledTestHooks->programExit(status, runError, location);
  }
}

[[noreturn]] void RunErrorAt(DosError code, uint32_t location) {
  const int number = DosErrorNumber(code);
  RunEndHandler();
  std::fflush(stdout);
  std::fflush(stderr);
  ExitThroughTestHook(number, true, location);
  char line[40];
  FormatRunErrorLine(line, code, location);
  if (ErrorCopy) ErrorCopy(code, line);
  const size_t length = std::strlen(line);
  line[length] = '\n';
  size_t done = 0;
  while (done <= length) {
    const ssize_t n = write(STDOUT_FILENO, line + done, length + 1 - done);
    // The break signals are installed without SA_RESTART: a signal only interrupts the write.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  _exit(number & 0xFF);
}

}  // namespace

void SetProgramEndHandler(void (*handler)()) {
  EndHandler = handler;
}

void SetRunErrorCopy(RunErrorCopy copy) {
  ErrorCopy = copy;
}

void EndProgram(int status) {
  RunEndHandler();
  ExitThroughTestHook(status, false, 0);
  std::exit(status);
}

__attribute__((noinline)) void RunError(DosError code) {
  RunErrorAt(code, CodeLocation(__builtin_return_address(0)));
}

__attribute__((noinline)) void CheckIo(DosError code) {
  if (code != DosError::Ok) RunErrorAt(code, CodeLocation(__builtin_return_address(0)));
}

__attribute__((noinline)) IoResult WithCallSite(DosError code) {
  if (code == DosError::Ok) return {};
  return IoResult{code, __builtin_return_address(0)};
}

void CheckIo(IoResult result) {
  if (result.Failed()) RunErrorAt(result.code, CodeLocation(result.site));
}

void FormatRunErrorLine(char (&line)[40], DosError code, uint32_t location) {
  std::snprintf(line, sizeof line, "Runtime error %03d at %04X:%04X.",
                DosErrorNumber(code) & 0xFFFF, static_cast<unsigned>(location >> 16),
                static_cast<unsigned>(location & 0xFFFF));
}
