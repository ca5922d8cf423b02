// The environment variables through which a test drives a program it runs, read only in test
// builds: the test programs and the test builds of flagdoor and flagmgr link this file, the
// shipped programs do not, so no variable on a node can kill a door or change its clock.
//
//   TORVIK_KILL_AT_FILE_OP=N              the Nth file operation of the run is not carried
//                                         out; SIGKILL ends the program instead
//   TORVIK_CLOCK="YYYY-MM-DD HH:MM:SS"    the date and time the program reads (hundredths 0);
//                                         a value that does not read so leaves the system clock
#include <stdlib.h>

#include <cstdio>

#include "platform/dos_clock.h"
#include "tests/seams/dos_fault_table.h"

namespace {

// Read at each reading of the clock, so that a test may change the variable between calls.
bool ClockFromEnvironment(DosDate& date, DosTime& time) {
  const char* fixed = getenv("TORVIK_CLOCK");
  if (!fixed || !*fixed) return false;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (std::sscanf(fixed, "%4d-%2d-%2d %2d:%2d:%2d", &year, &month, &day, &hour, &minute, &second) !=
      6) {
    return false;
  }
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59 ||
      hour < 0 || minute < 0 || second < 0) {
    return false;
  }
  date = {year, month, day};
  time = {hour, minute, second, 0};
  return true;
}

// Set before main, so the count starts with the program's first file operation. Only this
// program dies there: the variable goes at once, so the programs it starts count for
// themselves.
bool InstallSeams() {
  SetDosClockSource(ClockFromEnvironment);
  if (const char* value = getenv("TORVIK_KILL_AT_FILE_OP")) {
    SetDosKillAtOperation(strtol(value, nullptr, 10));
    unsetenv("TORVIK_KILL_AT_FILE_OP");
  }
  return true;
}

[[maybe_unused]] const bool kSeamsInstalled = InstallSeams();

}  // namespace
