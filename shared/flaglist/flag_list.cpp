#include "shared/flaglist/flag_list.h"

#include <cstring>

#include "platform/dos_fault.h"
#include "platform/dos_file.h"
#include "platform/dos_lock.h"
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
DosError ForgetReadAhead() {
  const size_t waiting = Waiting(ReadAhead);
  ReadAhead.start = ReadAhead.end = 0;
  if (waiting == 0) return DosError::Ok;
  ListPosition -= static_cast<int64_t>(waiting);
  return DosSeek(FlagList, ListPosition);
}

// One record (or, for an injected fault, half of one) out of FlagBuffer into `file` at its
// position; a short count is a full disk.
DosError WriteRecord(DosFile& file) {
  if (!DosIsOpen(file)) return DosError::FileNotOpen;
  bool half = false;
  const DosError fault = RecordFault(file, DosOp::Write, &half);
  if (fault != DosError::Ok) return fault;
  const size_t size = half ? kFlagRecordSize / 2 : kFlagRecordSize;
  size_t put = 0;
  const DosError code = DosWrite(file, &FlagBuffer, size, &put);
  if (code != DosError::Ok) return code;
  return put == kFlagRecordSize ? DosError::Ok : DosError::ShortWrite;
}

// No TORVIK.LST, but a TORVIK.BAK and a TORVIK.NEW: a compaction that renamed the list to
// TORVIK.BAK was cut off before it renamed TORVIK.NEW to TORVIK.LST, so the new list is complete
// in TORVIK.NEW and becomes the list. Without TORVIK.BAK a TORVIK.NEW is only a partial copy
// (the erase of the whole list left it behind) and stays where it is.
bool CutOffCompactionLeftNewList() {
  return DosFileExists(kFlagListNewName) && DosFileExists(kFlagListBackupName);
}

DosError RollForwardCutOffCompaction() {
  const DosError code = DosRename(kFlagListNewName, kFlagListName);
  return code != DosError::Ok ? code : DosCommitDirectory(kFlagListName);
}

// Opens the existing list without creating it; on failure the list stays closed.
DosError OpenListFor(DosAccess access) {
  FlagListWritten = false;
  const DosError code = DosOpen(FlagList, kFlagListName, access);
  if (code != DosError::Ok) {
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
DosError RecordFault(const DosFile& file, DosOp op, bool* half) {
  if (!DosFaultSeamArmed()) return DosError::Ok;  // the common case, asked of every record
  const DosError fault = TakeDosFault(op, file.name, half);
  return *half ? DosError::Ok : fault;
}

DosError CreateBesideOpenList(DosFile& newList) {
  const DosError code = DosCreate(newList, kFlagListNewName);
  if (code != DosError::InvalidFunction || !DosOnNetworkShare(FlagList)) return code;
  // Nothing has been read or written through the list yet: it is closed, which ends this
  // machine's lease on it, and opened again after the create.
  DosError again = CloseFlagList();
  if (again == DosError::Ok) again = DosCreate(newList, kFlagListNewName);
  if (again == DosError::Ok) again = OpenListFor(DosAccess::ReadWrite);
  return again;
}

// Fills the read-ahead block again, behind the piece of a record left in it, when it holds no
// whole record.
DosError FillReadAhead() {
  if (Waiting(ReadAhead) >= kFlagRecordSize) return DosError::Ok;
  const size_t left = Waiting(ReadAhead);
  std::memmove(ReadAhead.bytes, ReadAhead.bytes + ReadAhead.start, left);
  ReadAhead.start = 0;
  ReadAhead.end = left;
  size_t got = 0;
  const DosError code = DosRead(FlagList, ReadAhead.bytes + left, kBlockBytes - left, &got);
  if (code != DosError::Ok) return code;
  ReadAhead.end += got;
  ListPosition += static_cast<int64_t>(got);
  return DosError::Ok;
}

// The next record of the list into FlagBuffer, from the read-ahead block.
DosError ReadRecord() {
  if (!DosIsOpen(FlagList)) return DosError::FileNotOpen;
  bool half = false;
  const DosError fault = RecordFault(FlagList, DosOp::Read, &half);
  if (fault != DosError::Ok) return fault;
  const DosError code = FillReadAhead();
  if (code != DosError::Ok) return code;
  size_t take = Waiting(ReadAhead) < kFlagRecordSize ? Waiting(ReadAhead) : kFlagRecordSize;
  if (half && take > kFlagRecordSize / 2) take = kFlagRecordSize / 2;
  std::memcpy(static_cast<void*>(&FlagBuffer), ReadAhead.bytes + ReadAhead.start, take);
  ReadAhead.start += take;
  return take == kFlagRecordSize ? DosError::Ok : DosError::ShortRead;
}

DosError NextRecords(size_t most, const unsigned char** records, size_t* count) {
  *count = 0;
  if (!DosIsOpen(FlagList)) return DosError::FileNotOpen;
  const DosError code = FillReadAhead();
  if (code != DosError::Ok) return code;
  const size_t whole = Waiting(ReadAhead) / kFlagRecordSize;
  *count = whole < most ? whole : most;
  *records = ReadAhead.bytes + ReadAhead.start;
  ReadAhead.start += *count * kFlagRecordSize;
  return DosError::Ok;
}

}  // namespace flag_list_detail

DosError OpenFlagList() {
  FlagListWritten = false;
  DosError code = DosOpen(FlagList, kFlagListName, DosAccess::ReadWrite);
  if (code == DosError::FileNotFound && CutOffCompactionLeftNewList()) {
    code = RollForwardCutOffCompaction();
    if (code == DosError::Ok) code = DosOpen(FlagList, kFlagListName, DosAccess::ReadWrite);
  }
  // Only a missing list is expected: it starts empty. A list that exists but cannot be opened
  // for writing (read-only, held) is never replaced.
  if (code == DosError::FileNotFound) {
    code = DosCreate(FlagList, kFlagListName);
    if (code == DosError::Ok) code = DosCommitDirectory(kFlagListName);
  }
  if (code != DosError::Ok) {
    if (DosIsOpen(FlagList)) (void)DosClose(FlagList);
    FlagList = DosFile{};
    return code;
  }
  StartAtFirstRecord();
  return DosError::Ok;
}

DosError OpenExistingFlagList() {
  return OpenListFor(DosAccess::ReadWrite);
}

bool FlagListIsLinked() {
  return DosIsSymbolicLink(kFlagListName);
}

DosError OpenFlagListToRead() {
  return OpenListFor(DosAccess::Read);
}

DosError CountWholeFlags(int64_t& count) {
  count = 0;
  if (!DosIsOpen(FlagList)) return DosError::FileNotOpen;
  int64_t size = 0;
  const DosError code = DosFileSize(FlagList, &size);
  count = size / static_cast<int64_t>(kFlagRecordSize);
  return code;
}

DosError CountFlags(int16_t& count) {
  // Trailing bytes short of a record are not a record. The count is 16 bits wide and, past
  // 32767 records, wraps like the signed number it is.
  int64_t whole = 0;
  const DosError code = CountWholeFlags(whole);
  count = static_cast<int16_t>(whole);
  return code;
}

DosError FlagListHasRoomFor(int records, bool& fits) {
  int64_t count = 0;
  const DosError code = CountWholeFlags(count);
  fits = code == DosError::Ok && count + records <= kFlagListMaxRecords;
  return code;
}

DosError SeekFlag(int index) {
  if (!DosIsOpen(FlagList)) return DosError::FileNotOpen;
  ReadAhead.start = ReadAhead.end = 0;
  ListPosition = static_cast<int64_t>(index) * static_cast<int64_t>(kFlagRecordSize);
  return DosSeek(FlagList, ListPosition);
}

DosError ReadFlag() {
  return ReadRecord();
}

DosError WriteFlag() {
  if (!DosIsOpen(FlagList)) return DosError::FileNotOpen;
  DosError code = ForgetReadAhead();
  if (code == DosError::Ok) code = WriteRecord(FlagList);
  if (code != DosError::Ok) return code;
  ListPosition += static_cast<int64_t>(kFlagRecordSize);
  FlagListWritten = true;
  return DosError::Ok;
}

DosError CloseFlagList() {
  if (!DosIsOpen(FlagList)) return DosError::FileNotOpen;
  // An append is on the disk before the list is closed, and so before the lock goes.
  const DosError flushed = FlagListWritten ? DosCommit(FlagList) : DosError::Ok;
  FlagListWritten = false;
  ReadAhead.start = ReadAhead.end = 0;
  const DosError closed = DosClose(FlagList);
  FlagList = DosFile{};
  return flushed != DosError::Ok ? flushed : closed;
}
