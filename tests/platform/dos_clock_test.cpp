/*
 * Checks that the TORVIK_CLOCK variable fixes both the DOS date and the DOS time, and that the
 * system's local time is used when it is unset or unreadable.
 */
#include "platform/dos_clock.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <ctime>

namespace {

TEST(DosClock, FixedByTheVariable) {
  setenv("TORVIK_CLOCK", "2025-03-04 05:06:07", 1);
  const DosDate date = GetDosDate();
  const DosTime time = GetDosTime();
  EXPECT_EQ(date.year, 2025);
  EXPECT_EQ(date.month, 3);
  EXPECT_EQ(date.day, 4);
  EXPECT_EQ(time.hour, 5);
  EXPECT_EQ(time.minute, 6);
  EXPECT_EQ(time.second, 7);
  EXPECT_EQ(time.hundredths, 0);
  unsetenv("TORVIK_CLOCK");
}

TEST(DosClock, SystemLocalTimeWhenUnsetOrUnreadable) {
  // "2025-13-01 00:00:00" has the right shape but a thirteenth month, so a well-formed value with
  // an impossible field must fall back too.
  for (const char* value : {static_cast<const char*>(nullptr), "soon", "2025-13-01 00:00:00"}) {
    if (value) {
      setenv("TORVIK_CLOCK", value, 1);
    } else {
      unsetenv("TORVIK_CLOCK");
    }
    const time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    const DosDate date = GetDosDate();
    // A tm counts years from 1900 and months from 0.
    EXPECT_EQ(date.year, local.tm_year + 1900) << (value ? value : "unset");
    EXPECT_EQ(date.month, local.tm_mon + 1);
    const DosTime t = GetDosTime();
    EXPECT_GE(t.hundredths, 0);
    EXPECT_LT(t.hundredths, 100);
  }
  unsetenv("TORVIK_CLOCK");
}

}  // namespace
