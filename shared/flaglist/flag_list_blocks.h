// Inside the flag list, shared by its two files (flag_list.cpp, the list itself, and
// flag_list_rewrite.cpp, the rewrites through TORVIK.NEW): the blocks whole records move in,
// and the reading of the next record. Not for the list's users.
#pragma once

#include <cstddef>

#include "platform/dos_fault.h"
#include "platform/dos_file.h"
#include "shared/flaglist/flag_record.h"

namespace flag_list_detail {

// Whole records move between the disk and these blocks in one transfer each, and between a
// block and FlagBuffer one record at a time. Every scan and change is made under the flag
// list's lock, so no other program can tell. 923 records are 65,533 bytes, within 64 KiB.
constexpr size_t kBlockBytes = 923 * kFlagRecordSize;

struct RecordBlock {
  unsigned char bytes[kBlockBytes];
  size_t start = 0;  // the next record to hand out
  size_t end = 0;
};

inline size_t Waiting(const RecordBlock& block) {
  return block.end - block.start;
}

// The fault table's word on one record of `file`: DosError::Ok, a code, or (with *half set) a
// record that is to be moved only half.
DosError RecordFault(const DosFile& file, DosOp op, bool* half);
// The next record of the open list into FlagBuffer; a short record is 100.
DosError ReadRecord();
// The next whole records of the open list, at most `most`, as they lie in the read-ahead block:
// `*records` points at the first, `*count` says how many (0 at the end of the file or before a
// piece of a record, which ReadRecord then reports). For a copy that asks the fault table
// once, not once per record.
DosError NextRecords(size_t most, const unsigned char** records, size_t* count);

// Creates TORVIK.NEW as `newList` while the list is open at its first record, nothing read yet:
// the first step of every rewrite. An SMB server refuses the create (EINVAL) when the client
// sends it with the lease of the open list, having kept the name TORVIK.NEW for that file
// since another machine renamed it to TORVIK.LST (platform/dos_folder_refresh.h). On a network
// share that refusal is met by one more create with the list closed meanwhile, which gives the
// lease back, and the list opened again at its first record (closed on a failure).
DosError CreateBesideOpenList(DosFile& newList);

}  // namespace flag_list_detail
