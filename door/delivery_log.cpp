#include "door/delivery_log.h"

#include <string_view>

#include "door/door_state.h"
#include "platform/dos_clock.h"
#include "platform/dos_error.h"
#include "platform/program_end.h"
#include "platform/text_file.h"

namespace {

TextFile LogFile;

// Appends `value` in decimal, with leading zeros up to `minDigits`.
void AppendNumber(CountedString<17>& stamp, int value, int minDigits) {
  char digits[12];
  int count = 0;
  const bool negative = value < 0;
  unsigned rest = negative ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
  do {
    digits[count++] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  while (count < minDigits) digits[count++] = '0';
  if (negative) stamp.Append('-');
  while (count > 0) stamp.Append(digits[--count]);
}

}  // namespace

CountedString<17> LogTimeStamp() {
  CountedString<17> stamp;
  const DosDate date = GetDosDate();
  AppendNumber(stamp, date.month, 2);
  stamp.Append('-');
  AppendNumber(stamp, date.day, 2);
  stamp.Append('-');
  AppendNumber(stamp, date.year - 1900, 1);
  stamp.Append(' ');
  const DosTime time = GetDosTime();
  AppendNumber(stamp, time.hour, 2);
  stamp.Append(':');
  AppendNumber(stamp, time.minute, 2);
  stamp.Append(':');
  AppendNumber(stamp, time.second, 2);
  return stamp;
}

IoResult WriteDeliveryLog(std::string_view file, std::string_view caller) {
  const DeliveryLogLine line{file, caller};
  return WriteDeliveryLogLines(&line, 1);
}

IoResult WriteDeliveryLogLines(const DeliveryLogLine* lines, int count) {
  if (count <= 0) return {};
  // Only a log that is not there yet is created: any other failure of the open is a run-time
  // error, and the log stays as it was.
  DosError opened = TextAppend(LogFile, kDeliveryLogName);
  if (opened == DosError::FileNotFound) opened = TextCreate(LogFile, kDeliveryLogName);
  IoResult io = WithCallSite(opened);
  if (io.Failed()) return io;
  const CountedString<17> stamp = LogTimeStamp();
  for (int i = 0; i < count; ++i) {
    const std::string_view pieces[] = {stamp.View(), "  ", lines[i].file, " sent to ",
                                       lines[i].caller};
    for (const std::string_view piece : pieces) {
      if (io = WithCallSite(TextWrite(LogFile, piece)); io.Failed()) return io;
    }
    if (io = WithCallSite(TextWriteLineEnd(LogFile)); io.Failed()) return io;
  }
  // The lines are on the disk before the deliveries count as complete and the flag list's
  // lock goes.
  if (io = WithCallSite(TextCommit(LogFile)); io.Failed()) return io;
  return WithCallSite(TextClose(LogFile));
}
