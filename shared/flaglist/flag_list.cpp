#include "shared/flaglist/flag_list.h"

#include <cstring>

#include "platform/dos_fault.h"
#include "platform/dos_file.h"
#include "platform/program_end.h"

FlagRecord FlagBuffer;

namespace {

// The one handle of the list. Closed (fd -1) whenever no operation of a caller has it open.
DosFile FlagList;
// The list being built by a compaction; open only from its create to its close.
DosFile NewFlagList;
// Set by a write to the open list, so that closing it flushes the write to the disk.
bool FlagListWritten = false;

// Whole records move between the disk and these blocks in one transfer each, and between a
// block and FlagBuffer one record at a time. Every scan and change is made under the flag
// list's lock, so no other program can tell. 923 records are 65,533 bytes, within 64 KiB.
constexpr size_t kBlockBytes = 923 * kFlagRecordSize;

struct RecordBlock {
  unsigned char bytes[kBlockBytes];
  size_t start = 0;  // the next record to hand out
  size_t end = 0;
};
// Records of TORVIK.LST read ahead of the scan, not yet handed out.
RecordBlock ReadAhead;
// A compaction's kept records, not yet written to TORVIK.NEW.
RecordBlock Gathered;
// Where the list's descriptor stands: after the read-ahead, not at the next record.
int64_t ListPosition = 0;

size_t Waiting(const RecordBlock& block) {
  return block.end - block.start;
}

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

// The fault table's word on one record of `file`: 0, a code, or (with *half set) a record that
// is to be moved only half.
int RecordFault(const DosFile& file, DosOp op, bool* half) {
  if (!DosFaultSeamArmed()) return kDosOk;  // the common case, asked of every record
  const int fault = TakeDosFault(op, file.name, half);
  return *half ? kDosOk : fault;
}

// The next record of the list into FlagBuffer, from the read-ahead block, which is filled
// again (behind the part of a record left in it) when it holds no whole record.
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

// Writes the gathered records to TORVIK.NEW in one transfer.
int WriteGathered() {
  const size_t asked = Waiting(Gathered);
  if (asked == 0) return kDosOk;
  size_t put = 0;
  const int code = DosWrite(NewFlagList, Gathered.bytes + Gathered.start, asked, &put);
  Gathered.start = Gathered.end = 0;
  if (code != kDosOk) return code;
  // TORVIK.NEW is flushed before it replaces the list: its blocks start on their way now,
  // while the next ones are gathered, so that the flush has less left to wait for.
  DosStartWriting(NewFlagList);
  return put == asked ? kDosOk : kDosShortWrite;
}

// A kept record joins the gathered ones; a full block goes to the disk. A record whose write
// is to fail fails after those gathered before it are written, as one by one it would.
int GatherRecord() {
  bool half = false;
  const int fault = RecordFault(NewFlagList, DosOp::Write, &half);
  if (fault != kDosOk || half) {
    const int written = WriteGathered();
    if (written != kDosOk) return written;
    if (fault != kDosOk) return fault;
    size_t put = 0;
    const int code = DosWrite(NewFlagList, &FlagBuffer, kFlagRecordSize / 2, &put);
    return code != kDosOk ? code : kDosShortWrite;
  }
  std::memcpy(Gathered.bytes + Gathered.end, &FlagBuffer, kFlagRecordSize);
  Gathered.end += kFlagRecordSize;
  return Gathered.end + kFlagRecordSize > kBlockBytes ? WriteGathered() : kDosOk;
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

}  // namespace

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
  FlagListWritten = false;
  const int code = DosOpen(FlagList, kFlagListName, DosAccess::ReadWrite);
  if (code != kDosOk) {
    FlagList = DosFile{};
  } else {
    StartAtFirstRecord();
  }
  return code;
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

// A compaction, in its order, and what a failure at each point leaves behind:
// - Open TORVIK.LST (rolled forward or created) first, so that nothing below erases TORVIK.BAK
//   or empties TORVIK.NEW while TORVIK.LST is missing.
// - Erase TORVIK.BAK. That it is missing, or will not go, is no failure here: a backup that
//   stays makes the link below fail instead.
// - Create TORVIK.NEW, emptying whatever an interrupted compaction left there.
// - Copy the kept records. The count of whole records is taken once, so the copy reads exactly
//   the records present now, and is not cut to 16 bits, so a longer list made elsewhere loses
//   none. Kept records go over unchanged, all 71 bytes, in their order, a block at a time; on
//   a failure the records gathered so far are written first, so TORVIK.NEW holds every kept
//   record before the failed one.
// - Flush TORVIK.NEW to the disk, so that it is there before it can become the list; close it
//   and the list.
//   Up to here a failure leaves TORVIK.LST as it was, the old backup gone, and in TORVIK.NEW at
//   most the kept records copied.
// - Link the old list as TORVIK.BAK. A link never replaces a file: an old backup that stayed
//   makes this fail with TORVIK.LST untouched and the new list complete in TORVIK.NEW.
// - Rename TORVIK.NEW over TORVIK.LST in one step, so TORVIK.LST is never missing. A failure
//   leaves the old list as TORVIK.LST and TORVIK.BAK, and the new one complete in TORVIK.NEW.
// - Flush the directory, so that its new entries reach the disk too. A failure leaves the
//   compaction done, only not known to be on the disk.
void CompactFlagList(FlagKeepRule keep) {
  OpenFlagList();
  (void)DosErase(kFlagListBackupName);  // missing or staying: the link decides
  CheckIo(DosCreate(NewFlagList, kFlagListNewName));
  NewFlagList.faultsByRecord = true;
  Gathered.start = Gathered.end = 0;
  const int64_t count = CountWholeFlags();
  for (int64_t i = 0; i < count; ++i) {
    int code = ReadRecord();
    if (code == kDosOk && keep(FlagBuffer)) code = GatherRecord();
    if (code != kDosOk) {
      (void)WriteGathered();  // the failure reported is the record's own
      RunError(code);
    }
  }
  CheckIo(WriteGathered());
  CheckIo(DosCommit(NewFlagList));
  const int code = DosClose(NewFlagList);
  NewFlagList = DosFile{};
  CheckIo(code);
  CloseFlagList();
  CheckIo(DosLink(kFlagListName, kFlagListBackupName));
  CheckIo(DosReplace(kFlagListNewName, kFlagListName));
  CheckIo(DosCommitDirectory(kFlagListName));
}

int EraseFlagList() {
  const int leftover = DosErase(kFlagListNewName);
  if (leftover != kDosOk && leftover != kDosFileNotFound) return leftover;
  return DosErase(kFlagListName);
}
