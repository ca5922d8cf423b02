#include "shared/flaglist/flag_list.h"

#include <cstring>

#include "platform/dos_fault.h"
#include "platform/dos_file.h"
#include "platform/program_end.h"
#include "shared/flaglist/flag_list_blocks.h"

FlagRecord FlagBuffer;

using namespace flag_list_detail;

namespace {

// The one handle of the list. Closed (fd -1) whenever no operation of a caller has it open.
DosFile FlagList;
// Set by a write to the open list, so that closing it flushes the write to the disk.
bool FlagListWritten = false;

// Records of TORVIK.LST read ahead of the scan, not yet handed out.
RecordBlock ReadAhead;
// Where the list's descriptor stands: after the read-ahead, not at the next record.
int64_t ListPosition = 0;

// Every operation on a list that is not open is run-time error 103, as for any closed file.
void RequireOpen(const DosFile& file) {
  if (!DosIsOpen(file)) RunError(kDosFileNotOpen);
}

// The list has just been opened: at its first record, nothing read ahead, and its records'
// faults asked for here, one per record.
void StartAtFirstRecord() {
  FlagList.faultsByRecord = true;
  ListPosition = 0;
  ReadAhead.start = ReadAhead.end = 0;
}

// Drops what was read ahead and puts the descriptor back at the next record, so that a write
// or a seek works from where the caller stands.
void ForgetReadAhead() {
  const size_t waiting = Waiting(ReadAhead);
  ReadAhead.start = ReadAhead.end = 0;
  if (waiting == 0) return;
  ListPosition -= static_cast<int64_t>(waiting);
  CheckIo(DosSeek(FlagList, ListPosition));
}

// One record (or, for an injected fault, half of one) out of FlagBuffer into `file` at its
// position; a short count is a full disk.
int WriteRecord(DosFile& file) {
  if (!DosIsOpen(file)) return kDosFileNotOpen;
  bool half = false;
  const int fault = RecordFault(file, DosOp::Write, &half);
  if (fault != kDosOk) return fault;
  const size_t size = half ? kFlagRecordSize / 2 : kFlagRecordSize;
  size_t put = 0;
  const int code = DosWrite(file, &FlagBuffer, size, &put);
  if (code != kDosOk) return code;
  return put == kFlagRecordSize ? kDosOk : kDosShortWrite;
}

// A compaction of an earlier version, cut off between renaming the list to TORVIK.BAK and
// TORVIK.NEW to TORVIK.LST, left the new list complete in TORVIK.NEW: it becomes the list.
// Without TORVIK.BAK a TORVIK.NEW is only a partial copy (the erase of the whole list left it
// behind) and stays where it is.
bool RollForwardCutOffCompaction() {
  if (!DosFileExists(kFlagListNewName) || !DosFileExists(kFlagListBackupName)) return false;
  CheckIo(DosRename(kFlagListNewName, kFlagListName));
  CheckIo(DosCommitDirectory(kFlagListName));
  return true;
}

// Opens the existing list without creating it; on failure the list stays closed.
int OpenListFor(DosAccess access) {
  FlagListWritten = false;
  const int code = DosOpen(FlagList, kFlagListName, access);
  if (code != kDosOk) {
    FlagList = DosFile{};
  } else {
    StartAtFirstRecord();
  }
  return code;
}

}  // namespace

namespace flag_list_detail {

// The fault table's word on one record of `file`: 0, a code, or (with *half set) a record that
// is to be moved only half.
int RecordFault(const DosFile& file, DosOp op, bool* half) {
  if (!DosFaultSeamArmed()) return kDosOk;  // the common case, asked of every record
  const int fault = TakeDosFault(op, file.name, half);
  return *half ? kDosOk : fault;
}

// The next record of the list into FlagBuffer, from the read-ahead block, which is filled
// again (behind the piece of a record left in it) when it holds no whole record.
int ReadRecord() {
  if (!DosIsOpen(FlagList)) return kDosFileNotOpen;
  bool half = false;
  const int fault = RecordFault(FlagList, DosOp::Read, &half);
  if (fault != kDosOk) return fault;
  if (Waiting(ReadAhead) < kFlagRecordSize) {
    const size_t left = Waiting(ReadAhead);
    std::memmove(ReadAhead.bytes, ReadAhead.bytes + ReadAhead.start, left);
    ReadAhead.start = 0;
    ReadAhead.end = left;
    size_t got = 0;
    const int code = DosRead(FlagList, ReadAhead.bytes + left, kBlockBytes - left, &got);
    if (code != kDosOk) return code;
    ReadAhead.end += got;
    ListPosition += static_cast<int64_t>(got);
  }
  size_t take = Waiting(ReadAhead) < kFlagRecordSize ? Waiting(ReadAhead) : kFlagRecordSize;
  if (half && take > kFlagRecordSize / 2) take = kFlagRecordSize / 2;
  std::memcpy(static_cast<void*>(&FlagBuffer), ReadAhead.bytes + ReadAhead.start, take);
  ReadAhead.start += take;
  return take == kFlagRecordSize ? kDosOk : kDosShortRead;
}

}  // namespace flag_list_detail

void OpenFlagList() {
  FlagListWritten = false;
  int code = DosOpen(FlagList, kFlagListName, DosAccess::ReadWrite);
  if (code == kDosFileNotFound && RollForwardCutOffCompaction()) {
    code = DosOpen(FlagList, kFlagListName, DosAccess::ReadWrite);
  }
  // Only a missing list is expected: it starts empty. A list that exists but cannot be opened
  // for writing (read-only, held) is never replaced.
  if (code == kDosFileNotFound) {
    CheckIo(DosCreate(FlagList, kFlagListName));
    code = DosCommitDirectory(kFlagListName);
  }
  CheckIo(code);
  StartAtFirstRecord();
}

int OpenExistingFlagList() {
  return OpenListFor(DosAccess::ReadWrite);
}

bool FlagListIsLinked() {
  return DosIsSymbolicLink(kFlagListName);
}

int OpenFlagListToRead() {
  return OpenListFor(DosAccess::Read);
}

int64_t CountWholeFlags() {
  RequireOpen(FlagList);
  int64_t size = 0;
  CheckIo(DosFileSize(FlagList, &size));
  return size / static_cast<int64_t>(kFlagRecordSize);
}

int16_t CountFlags() {
  // Trailing bytes short of a record are not a record. The count is 16 bits wide and, past
  // 32767 records, wraps like the signed number it is.
  return static_cast<int16_t>(CountWholeFlags());
}

bool FlagListHasRoomFor(int records) {
  return CountWholeFlags() + records <= kFlagListMaxRecords;
}

void SeekFlag(int index) {
  RequireOpen(FlagList);
  ReadAhead.start = ReadAhead.end = 0;
  ListPosition = static_cast<int64_t>(index) * static_cast<int64_t>(kFlagRecordSize);
  CheckIo(DosSeek(FlagList, ListPosition));
}

void ReadFlag() {
  CheckIo(ReadRecord());
}

void WriteFlag() {
  RequireOpen(FlagList);
  ForgetReadAhead();
  CheckIo(WriteRecord(FlagList));
  ListPosition += static_cast<int64_t>(kFlagRecordSize);
  FlagListWritten = true;
}

void CloseFlagList() {
  RequireOpen(FlagList);
  // An append is on the disk before the list is closed, and so before the lock goes.
  if (FlagListWritten) CheckIo(DosCommit(FlagList));
  FlagListWritten = false;
  ReadAhead.start = ReadAhead.end = 0;
  const int code = DosClose(FlagList);
  FlagList = DosFile{};
  CheckIo(code);
}
