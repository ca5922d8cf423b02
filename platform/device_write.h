// Writing to a device with a bound on the wait: a caller's line that takes nothing (a full
// buffer nobody reads) must never hold the node for good.
#pragma once

#include <cstddef>

#include "platform/dos_error.h"

// How long one write to a device may wait for the line, in milliseconds: TORVIK_WRITE_TIMEOUT
// in seconds (a decimal fraction allowed, such as 0.5), 10 seconds when unset or not a
// positive number.
int DeviceWriteTimeoutMs();
// The one reading of TORVIK_WRITE_TIMEOUT: true when `text` is a decimal number of seconds above
// 0 and at most a day, with its wait in milliseconds in *ms; false for any other text, which
// leaves the default.
[[nodiscard]] bool WriteTimeoutFromText(const char* text, int* ms);

// Writes `size` bytes to `fd`, waiting at most DeviceWriteTimeoutMs in all; *put tells how many
// went out. Returns DosError::Ok when all went, DosError::WriteFault when the time ran out first,
// or the code of the failed write. The descriptor's blocking mode is as it was afterwards.
[[nodiscard]] DosError WriteWithinTimeout(int fd, const void* buffer, size_t size, size_t* put);
