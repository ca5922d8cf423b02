#include "shared/flag_list.h"

#include "platform/dos_file.h"
#include "platform/program_end.h"

FlagRecord FlagBuffer;

namespace {

// The one handle of the list. Closed (fd -1) whenever no operation of a caller has it open.
DosFile FlagList;
// The list being built by a compaction; open only between its steps 3 and 6.
DosFile NewFlagList;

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

}  // namespace

void OpenFlagList() {
  int code = DosOpen(FlagList, kFlagListName, DosAccess::ReadWrite);
  // Only a missing list is expected: it starts empty. A list that exists but cannot be opened
  // for writing (read-only, held) is never replaced.
  if (code == kDosFileNotFound) code = DosCreate(FlagList, kFlagListName);
  CheckIo(code);
}

int OpenExistingFlagList() {
  const int code = DosOpen(FlagList, kFlagListName, DosAccess::ReadWrite);
  if (code != kDosOk) FlagList = DosFile{};
  return code;
}

int16_t CountFlags() {
  RequireOpen(FlagList);
  int64_t size = 0;
  CheckIo(DosFileSize(FlagList, &size));
  // Trailing bytes short of a record are not a record. The count is 16 bits wide and, past
  // 32767 records, wraps like the signed number it is.
  return static_cast<int16_t>(size / static_cast<int64_t>(kFlagRecordSize));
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
}

void CloseFlagList() {
  RequireOpen(FlagList);
  const int code = DosClose(FlagList);
  FlagList = DosFile{};
  CheckIo(code);
}

void CompactFlagList(FlagKeepRule keep) {
  // 1. The previous backup goes; that it may not exist (or not go) is no failure here. A backup
  // that stays makes step 7 fail, with the new list complete in TORVIK.NEW.
  (void)DosErase(kFlagListBackupName);
  // 2.
  OpenFlagList();
  // 3. Create truncates whatever an interrupted compaction left behind.
  CheckIo(DosCreate(NewFlagList, kFlagListNewName));
  // 4. The count is taken once, so the copy reads exactly the whole records present now.
  const int16_t count = CountFlags();
  // 5. Kept records go over unchanged, all 71 bytes, in their order.
  for (int i = 0; i < count; ++i) {
    ReadFlag();
    if (keep(FlagBuffer)) WriteBufferTo(NewFlagList);
  }
  // 6.
  const int code = DosClose(NewFlagList);
  NewFlagList = DosFile{};
  CheckIo(code);
  CloseFlagList();
  // 7. and 8. A rename never replaces a file, so each target must be gone already.
  CheckIo(DosRename(kFlagListName, kFlagListBackupName));
  CheckIo(DosRename(kFlagListNewName, kFlagListName));
}
