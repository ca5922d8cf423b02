// The time of an archive's newest entry, as zip's -o gives it to the archive.
#pragma once

#include <ctime>
#include <string>

// Reads the central directory of the ZIP archive at `hostPath` and gives the latest of its
// entries' DOS times, taken as local time (what zip's -o sets). False when the archive has no
// entry or its end record cannot be read (also an archive of the 64-bit form).
bool NewestEntryTime(const std::string& hostPath, time_t& newest);
