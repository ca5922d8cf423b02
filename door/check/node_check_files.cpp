// flagdoor --check, the checks of the board's files: the flag list with the file of each of the
// caller's flags, and the log.

#include <cstdio>
#include <string_view>

#include "door/check/node_checks.h"
#include "door/delivery_log.h"
#include "platform/board_folder.h"
#include "platform/counted_string.h"
#include "platform/dos_failure_words.h"
#include "platform/dos_file.h"
#include "platform/text_file.h"
#include "shared/flaglist/flag_list.h"
#include "shared/flaglist/flag_record.h"

namespace node_check {
namespace {

// One file of the caller's flags; the first is the one the door serves on its next run.
void CheckFlaggedFile(std::string_view file, bool first) {
  const int length = static_cast<int>(file.size());
  const char* outcome = first ? "the door would clear its flags and halt on the next run"
                              : "when its turn comes the door would clear its flags and halt";
  DosFile flagged;
  if (DosOpen(flagged, file, DosAccess::ReadWrite) == DosError::Ok) {
    (void)DosClose(flagged);
    Report("OK", "flagged file \"%.*s\" found", length, file.data());
  } else if (const char drive = UnmappedDrive(file)) {
    Report("FAIL",
           "flagged file \"%.*s\": drive %c: is not mapped; set TORVIK_DRIVE_%c to the folder "
           "that stands for %c: (otherwise %s)",
           length, file.data(), drive, drive, drive, outcome);
  } else if (!DosFileExists(file)) {
    Report("FAIL", "flagged file \"%.*s\" is missing: %s", length, file.data(), outcome);
  } else if (DosIsReadOnly(file)) {
    Report("FAIL", "flagged file \"%.*s\" is read-only (%s): %s", length, file.data(),
           DosWriteAccessFix(file).data(), outcome);
  } else {
    Report("FAIL",
           "flagged file \"%.*s\" cannot be opened for reading and writing (held by another "
           "program, or not this user's to write: %s): %s",
           length, file.data(), DosWriteAccessFix(file).data(), outcome);
  }
}

}  // namespace

void CheckLog() {
  if (!DosFileExists(kDeliveryLogName)) {
    Report("OK", "%s not there yet: the door creates it at the first delivery", kDeliveryLogName);
    return;
  }
  TextFile log;
  const DosError opened = TextAppend(log, kDeliveryLogName);
  if (opened == DosError::Ok) (void)TextClose(log);
  if (opened != DosError::Ok) {
    Report("FAIL",
           "%s cannot be opened for appending (DOS error %d): the door would send the file and "
           "then stop with a run-time error before logging; make it writable (%s)",
           kDeliveryLogName, opened, DosWriteAccessFix(kDeliveryLogName).data());
    return;
  }
  Report("OK", "%s can be appended to", kDeliveryLogName);
}

// The flag list, and the file of each of the caller's flags.
void CheckFlags(const DropFiles& drop) {
  DosFile list;
  const DosError opened = DosOpen(list, kFlagListName, DosAccess::ReadWrite);
  // A board without a list is most often the wrong folder: the door would start an empty list
  // there and never deliver what the sysop flagged elsewhere.
  if (opened == DosError::FileNotFound) {
    Report("FAIL",
           "%s not found in %s: the door would start an empty list there; run it in the "
           "board's folder (--board DIR or TORVIK_BOARD), or flag a file there first "
           "(flagmgr add)",
           kFlagListName, WorkingFolderName());
    return;
  }
  if (opened != DosError::Ok) {
    Report("FAIL",
           "%s cannot be opened for reading and writing (DOS error %d): make it "
           "writable (%s) and not held by another program",
           kFlagListName, opened, DosWriteAccessFix(kFlagListName).data());
    return;
  }
  int64_t size = 0;
  (void)DosFileSize(list, &size);
  const int64_t count = size / static_cast<int64_t>(kFlagRecordSize);
  Report("OK", "%s readable and writable: %lld flag%s", kFlagListName,
         static_cast<long long>(count), count == 1 ? "" : "s");
  FlagRecord record;
  size_t got = 0;
  int callerFlags = 0;
  while (drop.dropRead && DosRead(list, &record, sizeof record, &got) == DosError::Ok &&
         got == sizeof record) {
    if (!FlagRecordIsSound(record) || !(record.UserName == drop.file.caller) ||
        record.FileToSend.Empty()) {
      continue;
    }
    ++callerFlags;
    CheckFlaggedFile(record.FileToSend.View(), callerFlags == 1);
  }
  (void)DosClose(list);
  if (drop.dropRead && callerFlags == 0) {
    Report("OK", "no flags for \"%.*s\"", drop.file.caller.Length(), drop.file.caller.chars);
  }
}

}  // namespace node_check
