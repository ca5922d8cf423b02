// One record of the flag list TORVIK.LST: 71 bytes, the same in memory and on disk.
#pragma once

#include <cstddef>

#include "platform/counted_string.h"

struct FlagRecord {
  CountedString<30> UserName;    // offset 0: the user's name, upper-cased by the manager
  CountedString<35> FileToSend;  // offset 31: the path of the file, as the operator typed it
  CountedString<3> DeleteFlag;   // offset 67: "YES" (delete after sending) or "NO"
};

// False when a length byte of the record is past its field's capacity, which no program of
// ours writes: the record is damaged, and what its fields would read as is a guess. The door
// passes over such a record as naming no file, so it can never hold a caller's later flags
// back; it stays in the list for the operator to see and clear.
inline bool FlagRecordIsSound(const FlagRecord& record) {
  return record.UserName.LengthFits() && record.FileToSend.LengthFits() &&
         record.DeleteFlag.LengthFits();
}

constexpr size_t kFlagRecordSize = 71;
static_assert(sizeof(FlagRecord) == kFlagRecordSize, "a flag record is 71 bytes on disk");
static_assert(offsetof(FlagRecord, UserName) == 0);
static_assert(offsetof(FlagRecord, FileToSend) == 31);
static_assert(offsetof(FlagRecord, DeleteFlag) == 67);
static_assert(alignof(FlagRecord) == 1);
