#include "platform/dos_clock.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

struct Clock {
  DosDate date;
  DosTime time;
};

// TORVIK_CLOCK="YYYY-MM-DD HH:MM:SS" fixes the clock; anything unreadable is ignored and the
// system clock is used.
bool FixedClock(Clock& clock) {
  const char* fixed = std::getenv("TORVIK_CLOCK");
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
  clock = Clock{{year, month, day}, {hour, minute, second, 0}};
  return true;
}

Clock ReadClock() {
  Clock clock{};
  if (FixedClock(clock)) return clock;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  clock.date = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
  clock.time = {local.tm_hour, local.tm_min, local.tm_sec,
                static_cast<int>(now.tv_nsec / 10000000L)};
  return clock;
}

}  // namespace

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
