// The system date and time of day, as the DOS calls give them, or those of a source the
// tests set in its place.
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

// A clock in place of the system's: fills both and returns true, or returns false to leave the
// reading to the system clock. Only tests and the test builds of the programs set one
// (tests/seams/); nullptr goes back to the system clock.
using DosClockSource = bool (*)(DosDate& date, DosTime& time);
void SetDosClockSource(DosClockSource source);
