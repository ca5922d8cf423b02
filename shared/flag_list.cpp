#include "shared/flag_list.h"

#include "platform/dos_file.h"
#include "platform/program_end.h"

FlagRecord FlagBuffer;

namespace {

// The one handle of the list. Closed (fd -1) whenever no operation of a caller has it open.
DosFile FlagList;
// The list being built by a compaction; open only between its steps 3 and 6.
DosFile NewFlagList;
// Set by a write to the open list, so that closing it flushes the write to the disk.
bool FlagListWritten = false;

// Every operation on a list that is not open is run-time error 103, as for any closed file.
void RequireOpen(const DosFile& file) {
  if (!DosIsOpen(file)) RunError(kDosFileNotOpen);
}

// One record out of FlagBuffer into `file` at its position; a short count is a full disk.
void WriteBufferTo(DosFile& file) {
  RequireOpen(file);
  size_t put = 0;
  CheckIo(DosWrite(file, &FlagBuffer, kFlagRecordSize, &put));
  if (put != kFlagRecordSize) RunError(kDosShortWrite);
}

// The list's true number of whole records, not cut to 16 bits.
int64_t CountWholeFlags() {
  RequireOpen(FlagList);
  int64_t size = 0;
  CheckIo(DosFileSize(FlagList, &size));
  return size / static_cast<int64_t>(kFlagRecordSize);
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
}

int OpenExistingFlagList() {
  FlagListWritten = false;
  const int code = DosOpen(FlagList, kFlagListName, DosAccess::ReadWrite);
  if (code != kDosOk) FlagList = DosFile{};
  return code;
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
  CheckIo(DosSeek(FlagList, static_cast<int64_t>(index) * static_cast<int64_t>(kFlagRecordSize)));
}

void ReadFlag() {
  RequireOpen(FlagList);
  size_t got = 0;
  CheckIo(DosRead(FlagList, &FlagBuffer, kFlagRecordSize, &got));
  if (got != kFlagRecordSize) RunError(kDosShortRead);
}

void WriteFlag() {
  WriteBufferTo(FlagList);
  FlagListWritten = true;
}

void CloseFlagList() {
  RequireOpen(FlagList);
  // An append is on the disk before the list is closed, and so before the lock goes.
  if (FlagListWritten) CheckIo(DosCommit(FlagList));
  FlagListWritten = false;
  const int code = DosClose(FlagList);
  FlagList = DosFile{};
  CheckIo(code);
}

void CompactFlagList(FlagKeepRule keep) {
  // 1. The list is opened (rolled forward or created) first, so that nothing below erases
  // TORVIK.BAK or empties TORVIK.NEW while TORVIK.LST is missing.
  OpenFlagList();
  // 2. The previous backup goes; that it may not exist (or not go) is no failure here. A backup
  // that stays makes step 7 fail, with the new list complete in TORVIK.NEW.
  (void)DosErase(kFlagListBackupName);
  // 3. Create truncates whatever an interrupted compaction left behind.
  CheckIo(DosCreate(NewFlagList, kFlagListNewName));
  // 4. The count is taken once, so the copy reads exactly the whole records present now. It is
  // not cut to 16 bits: a longer list made elsewhere loses no record here.
  const int64_t count = CountWholeFlags();
  // 5. Kept records go over unchanged, all 71 bytes, in their order.
  for (int64_t i = 0; i < count; ++i) {
    ReadFlag();
    if (keep(FlagBuffer)) WriteBufferTo(NewFlagList);
  }
  // 6. The new list is on the disk before it can become the list.
  CheckIo(DosCommit(NewFlagList));
  const int code = DosClose(NewFlagList);
  NewFlagList = DosFile{};
  CheckIo(code);
  CloseFlagList();
  // 7. The old list keeps a second name as the backup; a link never replaces a file, so an old
  // backup that stayed makes this fail with the list untouched.
  CheckIo(DosLink(kFlagListName, kFlagListBackupName));
  // 8. The new list takes the place of the old in one step: TORVIK.LST is never missing.
  CheckIo(DosReplace(kFlagListNewName, kFlagListName));
  // 9. The directory's new entries reach the disk too.
  CheckIo(DosCommitDirectory(kFlagListName));
}
