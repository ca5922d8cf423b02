// The rewrites of the list through TORVIK.NEW: the compaction, which drops records and keeps
// the old list as TORVIK.BAK, and the addition, which adds records at the end in one step.
// Both copy whole records a block at a time and replace TORVIK.LST in one rename.
#include <cstring>

#include "platform/dos_file.h"
#include "platform/program_end.h"
#include "shared/flaglist/flag_list.h"
#include "shared/flaglist/flag_list_blocks.h"

using namespace flag_list_detail;

namespace {

// The list being built by a rewrite; open only from its create to its close.
DosFile NewFlagList;
// The records copied or added, not yet written to TORVIK.NEW.
RecordBlock Gathered;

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

// Ends the program with the failure `code` of a record, after the records gathered before it
// are written (the failure reported is the record's own).
[[noreturn]] void EndAfterGathered(int code) {
  (void)WriteGathered();
  RunError(code);
}

// Creates TORVIK.NEW (emptying what an interrupted rewrite left there) and copies into it the
// records of the open list that `keep` keeps, every one without a rule. The count of whole
// records is taken once, so the copy reads exactly the records present now, and is not cut to
// 16 bits, so a longer list made elsewhere loses none. Records go over unchanged, all 71
// bytes, in their order, a block at a time; on a failure the records gathered so far are
// written first, so TORVIK.NEW holds every copied record before the failed one.
void CopyIntoNewList(FlagKeepRule keep) {
  CheckIo(DosCreate(NewFlagList, kFlagListNewName));
  NewFlagList.faultsByRecord = true;
  Gathered.start = Gathered.end = 0;
  const int64_t count = CountWholeFlags();
  for (int64_t i = 0; i < count; ++i) {
    int code = ReadRecord();
    if (code == kDosOk && (keep == nullptr || keep(FlagBuffer))) code = GatherRecord();
    if (code != kDosOk) EndAfterGathered(code);
  }
}

// Writes what is gathered, flushes TORVIK.NEW to the disk, so that it is there before it can
// become the list, and closes it and the list.
void CloseNewList() {
  CheckIo(WriteGathered());
  CheckIo(DosCommit(NewFlagList));
  const int code = DosClose(NewFlagList);
  NewFlagList = DosFile{};
  CheckIo(code);
  CloseFlagList();
}

}  // namespace

// A compaction, in its order, and what a failure at each point leaves behind:
// - Open TORVIK.LST (rolled forward or created) first, so that nothing below erases TORVIK.BAK
//   or empties TORVIK.NEW while TORVIK.LST is missing.
// - Erase TORVIK.BAK. That it is missing, or will not go, is no failure here: a backup that
//   stays makes the link below fail instead.
// - Create TORVIK.NEW and copy the kept records into it (CopyIntoNewList).
// - Flush TORVIK.NEW to the disk and close it and the list (CloseNewList).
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
  CopyIntoNewList(keep);
  CloseNewList();
  CheckIo(DosLink(kFlagListName, kFlagListBackupName));
  CheckIo(DosReplace(kFlagListNewName, kFlagListName));
  CheckIo(DosCommitDirectory(kFlagListName));
}

void StartFlagListAddition() {
  // The copy passes every record through FlagBuffer. What it held is put back, so the records
  // added keep the bytes past their lengths that an append in place would write.
  const FlagRecord held = FlagBuffer;
  CopyIntoNewList(nullptr);
  FlagBuffer = held;
}

void AddFlagToAddition() {
  const int code = GatherRecord();
  if (code != kDosOk) EndAfterGathered(code);
}

void FinishFlagListAddition() {
  CloseNewList();
  CheckIo(DosReplace(kFlagListNewName, kFlagListName));
  CheckIo(DosCommitDirectory(kFlagListName));
}

int EraseFlagList() {
  // A TORVIK.NEW that will not go (marked read-only) does not keep the list from going: D
  // erases the list whatever is left beside it.
  (void)DosErase(kFlagListNewName);
  return DosErase(kFlagListName);
}
