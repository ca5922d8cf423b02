// The flag list TORVIK.LST as tests build and read it: 71-byte records from a user, a file and
// a delete flag, written as a list, and read back as fields or as records.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "shared/flaglist/flag_record.h"

// One record's three fields as text.
struct Flag {
  std::string user, file, del;
  bool operator==(const Flag&) const = default;
};
// How a failed comparison prints a flag: {user|file|del}.
void PrintTo(const Flag& flag, std::ostream* out);

// A record's 71 bytes; every byte past a field's length is `filler`. A field longer than its
// capacity (30, 35, 3) is a mistake of the fixture: it throws std::length_error, so that the
// test fails with the field named instead of running on with a record it did not mean.
std::string RecordBytes(std::string_view user, std::string_view file, std::string_view del,
                        char filler = '\0');
// The records one after another; the bytes past the lengths hold noise ('#'), which readers
// must ignore.
std::string FlagBytes(const std::vector<Flag>& flags);
// FlagBytes written as the whole of `path`.
void WriteFlagList(const std::vector<Flag>& flags, const std::string& path = "TORVIK.LST");

// Record `index` (from 0) of a list image, as the programs see it.
FlagRecord RecordAt(const std::string& list, size_t index);
// The fields of every whole record of a list image; a partial record at the end is left out.
std::vector<Flag> FlagsOf(const std::string& list);
// FlagsOf the file as it stands; none when it is missing.
std::vector<Flag> ReadFlags(const std::string& path = "TORVIK.LST");
