// The system date and time of day, as the DOS calls give them. Tests (and the door's program
// tests) set TORVIK_CLOCK="YYYY-MM-DD HH:MM:SS" to fix the clock.
#pragma once

struct DosDate {
  int year;   // e.g. 2025
  int month;  // 1-12
  int day;    // 1-31
};
struct DosTime {
  int hour, minute, second, hundredths;
};

DosDate GetDosDate();
DosTime GetDosTime();
// Milliseconds on a clock that only goes forward (not the time of day): for measuring waits.
long long DosSteadyMilliseconds();
