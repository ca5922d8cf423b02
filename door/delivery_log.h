// The delivery log torvik.LOG: one line per delivery, for the operator.
#pragma once

#include "platform/counted_string.h"
#include "platform/program_end.h"

constexpr const char* kDeliveryLogName = "torvik.LOG";

#include <string_view>

// Appends "<stamp>  <file> sent to <caller>" and a line end, creating the log when
// it cannot be opened for appending. A failed open or write is returned with its place, the
// log then left as far as it got.
IoResult WriteDeliveryLog(std::string_view file, std::string_view caller);
// One delivery's line: the file sent and the caller it was sent to.
struct DeliveryLogLine {
  std::string_view file;
  std::string_view caller;
};
// Appends the lines of several deliveries the same way, flushed to the disk once for all.
IoResult WriteDeliveryLogLines(const DeliveryLogLine* lines, int count);
// "MM-DD-Y HH:MM:SS" with Y the year minus 1900, every piece cut at 17 characters: from 2000
// on the stamp loses the units digit of the seconds. The date is read before the time.
CountedString<17> LogTimeStamp();
