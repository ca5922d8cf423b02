#include "shared/flaglist/flag_list.h"

#include <cstring>

#include "platform/dos_fault.h"
#include "platform/dos_file.h"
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

// The list has just been opened: at its first record, nothing read ahead, and its records'
// faults asked for here, one per record.
void StartAtFirstRecord() {
  FlagList.faultsByRecord = true;
  ListPosition = 0;
  ReadAhead.start = ReadAhead.end = 0;
}

// Drops what was read ahead and puts the descriptor back at the next record, so that a write
// or a seek works from where the caller stands.
int ForgetReadAhead() {
  const size_t waiting = Waiting(ReadAhead);
  ReadAhead.start = ReadAhead.end = 0;
  if (waiting == 0) return kDosOk;
  ListPosition -= static_cast<int64_t>(waiting);
  return DosSeek(FlagList, ListPosition);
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

// No TORVIK.LST, but a TORVIK.BAK and a TORVIK.NEW: a compaction that renamed the list to
// TORVIK.BAK was cut off before it renamed TORVIK.NEW to TORVIK.LST, so the new list is complete
// in TORVIK.NEW and becomes the list. Without TORVIK.BAK a TORVIK.NEW is only a partial copy
// (the erase of the whole list left it behind) and stays where it is.
bool CutOffCompactionLeftNewList() {
  return DosFileExists(kFlagListNewName) && DosFileExists(kFlagListBackupName);
}

int RollForwardCutOffCompaction() {
  const int code = DosRename(kFlagListNewName, kFlagListName);
  return code != kDosOk ? code : DosCommitDirectory(kFlagListName);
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

int OpenFlagList() {
  FlagListWritten = false;
  int code = DosOpen(FlagList, kFlagListName, DosAccess::ReadWrite);
  if (code == kDosFileNotFound && CutOffCompactionLeftNewList()) {
    code = RollForwardCutOffCompaction();
    if (code == kDosOk) code = DosOpen(FlagList, kFlagListName, DosAccess::ReadWrite);
  }
  // Only a missing list is expected: it starts empty. A list that exists but cannot be opened
  // for writing (read-only, held) is never replaced.
  if (code == kDosFileNotFound) {
    code = DosCreate(FlagList, kFlagListName);
    if (code == kDosOk) code = DosCommitDirectory(kFlagListName);
  }
  if (code != kDosOk) {
    if (DosIsOpen(FlagList)) (void)DosClose(FlagList);
    FlagList = DosFile{};
    return code;
  }
  StartAtFirstRecord();
  return kDosOk;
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

int CountWholeFlags(int64_t& count) {
  count = 0;
  if (!DosIsOpen(FlagList)) return kDosFileNotOpen;
  int64_t size = 0;
  const int code = DosFileSize(FlagList, &size);
  count = size / static_cast<int64_t>(kFlagRecordSize);
  return code;
}

int CountFlags(int16_t& count) {
  // Trailing bytes short of a record are not a record. The count is 16 bits wide and, past
  // 32767 records, wraps like the signed number it is.
  int64_t whole = 0;
  const int code = CountWholeFlags(whole);
  count = static_cast<int16_t>(whole);
  return code;
}

int FlagListHasRoomFor(int records, bool& fits) {
  int64_t count = 0;
  const int code = CountWholeFlags(count);
  fits = code == kDosOk && count + records <= kFlagListMaxRecords;
  return code;
}

int SeekFlag(int index) {
  if (!DosIsOpen(FlagList)) return kDosFileNotOpen;
  ReadAhead.start = ReadAhead.end = 0;
  ListPosition = static_cast<int64_t>(index) * static_cast<int64_t>(kFlagRecordSize);
  return DosSeek(FlagList, ListPosition);
}

int ReadFlag() {
  return ReadRecord();
}

int WriteFlag() {
  if (!DosIsOpen(FlagList)) return kDosFileNotOpen;
  int code = ForgetReadAhead();
  if (code == kDosOk) code = WriteRecord(FlagList);
  if (code != kDosOk) return code;
  ListPosition += static_cast<int64_t>(kFlagRecordSize);
  FlagListWritten = true;
  return kDosOk;
}

int CloseFlagList() {
  if (!DosIsOpen(FlagList)) return kDosFileNotOpen;
  // An append is on the disk before the list is closed, and so before the lock goes.
  const int flushed = FlagListWritten ? DosCommit(FlagList) : kDosOk;
  FlagListWritten = false;
  ReadAhead.start = ReadAhead.end = 0;
  const int closed = DosClose(FlagList);
  FlagList = DosFile{};
  return flushed != kDosOk ? flushed : closed;
}
