/*
 * Reads date and time through one function that lets an installed source answer first, and
 * measures waits on a monotonic clock which that source does not touch.
 */
#include "platform/dos_clock.h"

#include <ctime>

namespace {

struct Clock {
  DosDate date;
  DosTime time;
};

DosClockSource ClockSource = nullptr;

Clock ReadClock() {
  Clock clock{};
  if (ClockSource && ClockSource(clock.date, clock.time)) return clock;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  clock.date = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
  // Nanoseconds become hundredths by whole division: 987654321 gives 98.
  clock.time = {local.tm_hour, local.tm_min, local.tm_sec,
                static_cast<int>(now.tv_nsec / 10000000L)};
  return clock;
}

}  // namespace

void SetDosClockSource(DosClockSource source) {
  ClockSource = source;
}

// Date and time are separate readings, so a pair fetched across midnight may not belong together.
DosDate GetDosDate() {
  return ReadClock().date;
}
DosTime GetDosTime() {
  return ReadClock().time;
}

long long DosSteadyMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}
