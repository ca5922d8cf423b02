// The rewrites of the list through TORVIK.NEW: the compaction, which drops records and keeps
// the old list as TORVIK.BAK, and the addition, which adds records at the end in one step.
// Both copy whole records a block at a time and replace TORVIK.LST in one rename.
#include <cstring>

#include "platform/dos_fault.h"
#include "platform/dos_file.h"
#include "platform/shared_mode.h"
#include "shared/flaglist/flag_list.h"
#include "shared/flaglist/flag_list_blocks.h"

using namespace flag_list_detail;

namespace {

// The list being built by a rewrite; open only from its create to its close.
DosFile NewFlagList;
// The records copied or added, not yet written to TORVIK.NEW.
RecordBlock Gathered;

// Writes the gathered records to TORVIK.NEW in one transfer.
DosError WriteGathered() {
  const size_t asked = Waiting(Gathered);
  if (asked == 0) return DosError::Ok;
  size_t put = 0;
  const DosError code = DosWrite(NewFlagList, Gathered.bytes + Gathered.start, asked, &put);
  Gathered.start = Gathered.end = 0;
  if (code != DosError::Ok) return code;
  return put == asked ? DosError::Ok : DosError::ShortWrite;
}

// A kept record joins the gathered ones; a full block goes to the disk. A record whose write
// is to fail fails after those gathered before it are written, as one by one it would.
DosError GatherRecord() {
  bool half = false;
  const DosError fault = RecordFault(NewFlagList, DosOp::Write, &half);
  if (fault != DosError::Ok || half) {
    const DosError written = WriteGathered();
    if (written != DosError::Ok) return written;
    if (fault != DosError::Ok) return fault;
    size_t put = 0;
    const DosError code = DosWrite(NewFlagList, &FlagBuffer, kFlagRecordSize / 2, &put);
    return code != DosError::Ok ? code : DosError::ShortWrite;
  }
  std::memcpy(Gathered.bytes + Gathered.end, &FlagBuffer, kFlagRecordSize);
  Gathered.end += kFlagRecordSize;
  return Gathered.end + kFlagRecordSize > kBlockBytes ? WriteGathered() : DosError::Ok;
}

// Ends a rewrite that failed with `code`: the records gathered before the failure are written
// first (the failure reported is the record's own), and both files are closed. TORVIK.NEW
// stays, holding what was copied; TORVIK.LST is as it was.
DosError EndAfterFailure(DosError code) {
  (void)WriteGathered();
  if (DosIsOpen(NewFlagList)) (void)DosClose(NewFlagList);
  NewFlagList = DosFile{};
  (void)CloseFlagList();
  return code;
}

// The records of the open list that `keep` keeps (every one without a rule) join the gathered
// ones, a run of the read-ahead block at a time: with no fault armed, the table is asked once
// for the whole copy, not once per record. Each record still passes through FlagBuffer.
DosError GatherKeptRecords(int64_t count, FlagKeepRule keep, const void* key, int64_t& kept) {
  for (int64_t i = 0; i < count;) {
    const unsigned char* run = nullptr;
    size_t records = 0;
    DosError code = NextRecords(static_cast<size_t>(count - i), &run, &records);
    if (code != DosError::Ok) return code;
    if (records == 0) return ReadRecord();  // a piece of a record: its own failure
    for (size_t r = 0; r < records; ++r, run += kFlagRecordSize) {
      std::memcpy(static_cast<void*>(&FlagBuffer), run, kFlagRecordSize);
      if (keep != nullptr && !keep(FlagBuffer, key)) continue;
      ++kept;
      std::memcpy(Gathered.bytes + Gathered.end, run, kFlagRecordSize);
      Gathered.end += kFlagRecordSize;
      if (Gathered.end + kFlagRecordSize > kBlockBytes) code = WriteGathered();
      if (code != DosError::Ok) return code;
    }
    i += static_cast<int64_t>(records);
  }
  return DosError::Ok;
}

// Creates TORVIK.NEW (emptying what an interrupted rewrite left there) and copies into it the
// records of the open list that `keep` keeps, every one without a rule; `kept` says how many.
// The count of whole records is taken once, so the copy reads exactly the records present now,
// and is not cut to 16 bits, so a longer list made elsewhere loses none. Records go over
// unchanged, all 71 bytes, in their order, a block at a time; on a failure the records
// gathered so far are written first, so TORVIK.NEW holds every copied record before the
// failed one. With a fault armed (the tests), each record asks the table on its own.
DosError CopyIntoNewList(FlagKeepRule keep, const void* key, int64_t& count, int64_t& kept) {
  Gathered.start = Gathered.end = 0;
  kept = count = 0;
  DosError code = CreateBesideOpenList(NewFlagList);
  if (code != DosError::Ok) return EndAfterFailure(code);
  // The new list takes the old one's place: it keeps what the group may do with it.
  DosTakeModeAndGroup(NewFlagList, kFlagListName);
  NewFlagList.faultsByRecord = true;
  code = CountWholeFlags(count);
  if (code == DosError::Ok && !DosFaultSeamArmed()) {
    code = GatherKeptRecords(count, keep, key, kept);
    return code != DosError::Ok ? EndAfterFailure(code) : DosError::Ok;
  }
  for (int64_t i = 0; code == DosError::Ok && i < count; ++i) {
    code = ReadRecord();
    if (code != DosError::Ok || (keep != nullptr && !keep(FlagBuffer, key))) continue;
    ++kept;
    code = GatherRecord();
  }
  return code != DosError::Ok ? EndAfterFailure(code) : DosError::Ok;
}

// Writes what is gathered, flushes TORVIK.NEW to the disk, so that it is there before it can
// become the list, and closes it and the list.
DosError CloseNewList() {
  DosError code = WriteGathered();
  if (code == DosError::Ok) code = DosCommit(NewFlagList);
  if (code != DosError::Ok) return EndAfterFailure(code);
  code = DosClose(NewFlagList);
  NewFlagList = DosFile{};
  if (code != DosError::Ok) return EndAfterFailure(code);
  return CloseFlagList();
}

// The steps that put a complete, closed TORVIK.NEW in the list's place, in their order; the
// first failure ends them.
DosError PutNewListInPlace(bool keepBackup) {
  DosError code = keepBackup ? DosLink(kFlagListName, kFlagListBackupName) : DosError::Ok;
  if (code == DosError::Ok) code = DosReplace(kFlagListNewName, kFlagListName);
  if (code == DosError::Ok) code = DosCommitDirectory(kFlagListName);
  return code;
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
DosError CompactFlagList(FlagKeepRule keep, const void* key) {
  DosError code = OpenFlagList();
  if (code != DosError::Ok) return code;
  (void)DosErase(kFlagListBackupName);  // missing or staying: the link decides
  int64_t count = 0;
  int64_t kept = 0;
  code = CopyIntoNewList(keep, key, count, kept);
  if (code == DosError::Ok) code = CloseNewList();
  return code != DosError::Ok ? code : PutNewListInPlace(true);
}

// The same steps in one pass over the list, for a caller that removes records only when there
// are any: the copy itself finds whether the rule rejects one. When it rejects none, TORVIK.NEW
// is given up (closed and erased) and TORVIK.LST and TORVIK.BAK stay as they were; otherwise
// TORVIK.BAK is erased after the copy, not before, and the compaction goes on as above.
DosError CompactFlagListWhenRemoving(FlagKeepRule keep, const void* key, bool& removed) {
  removed = false;
  DosError code = OpenFlagList();
  if (code != DosError::Ok) return code;
  int64_t count = 0;
  int64_t kept = 0;
  code = CopyIntoNewList(keep, key, count, kept);
  if (code != DosError::Ok) return code;
  if (kept == count) {
    code = AbandonFlagListAddition();
    const DosError erased = DosErase(kFlagListNewName);
    return code != DosError::Ok ? code : erased;
  }
  removed = true;
  code = CloseNewList();
  if (code != DosError::Ok) return code;
  (void)DosErase(kFlagListBackupName);  // missing or staying: the link decides
  return PutNewListInPlace(true);
}

DosError StartFlagListAddition() {
  // The copy passes every record through FlagBuffer. What it held is put back, so the records
  // added keep the bytes past their lengths that an append in place would write.
  const FlagRecord held = FlagBuffer;
  int64_t count = 0;
  int64_t kept = 0;
  const DosError code = CopyIntoNewList(nullptr, nullptr, count, kept);
  FlagBuffer = held;
  return code;
}

DosError AddFlagToAddition() {
  if (!DosIsOpen(NewFlagList)) return DosError::FileNotOpen;
  const DosError code = GatherRecord();
  return code != DosError::Ok ? EndAfterFailure(code) : DosError::Ok;
}

DosError AbandonFlagListAddition() {
  Gathered.start = Gathered.end = 0;
  const DosError code = DosIsOpen(NewFlagList) ? DosClose(NewFlagList) : DosError::FileNotOpen;
  NewFlagList = DosFile{};
  const DosError closed = CloseFlagList();
  return code != DosError::Ok ? code : closed;
}

DosError FinishFlagListAddition() {
  if (!DosIsOpen(NewFlagList)) return DosError::FileNotOpen;
  const DosError code = CloseNewList();
  return code != DosError::Ok ? code : PutNewListInPlace(false);
}

DosError EraseFlagList() {
  // A TORVIK.NEW that will not go (marked read-only) does not keep the list from going: D
  // erases the list whatever is left beside it.
  (void)DosErase(kFlagListNewName);
  return DosErase(kFlagListName);
}
