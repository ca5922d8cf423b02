// flagdoor --check, the checks of the files: VELDRA.CFG and SFDOORS.DAT read by the door's own
// rules, and the flag list with the file of each of the caller's flags.
#include <cstdio>
#include <string_view>

#include "door/configuration.h"
#include "door/delivery_log.h"
#include "door/node_checks.h"
#include "platform/counted_string.h"
#include "platform/dos_file.h"
#include "platform/text_file.h"
#include "shared/flaglist/flag_list.h"
#include "shared/flaglist/flag_record.h"

namespace node_check {
namespace {

// The bytes the door reads of a text file: up to Ctrl-Z. True when a line feed stands there
// without a carriage return before it, which the door reads as a character of the line.
bool HasBareLineFeed(const char* name) {
  DosFile file;
  if (DosOpen(file, name, DosAccess::Read) != kDosOk) return false;
  char bytes[4096];
  size_t got = 0;
  bool bare = false;
  // Carried from one block to the next, so that a CR LF pair split between two reads is still seen
  // as a pair.
  char previous = 0;
  while (!bare && DosRead(file, bytes, sizeof bytes, &got) == kDosOk && got > 0) {
    for (size_t i = 0; i < got && !bare; ++i) {
      if (bytes[i] == 26) {
        // Tells the outer loop to stop too, since bytes after Ctrl-Z must not affect the answer.
        got = 0;
        break;
      }
      bare = bytes[i] == '\n' && previous != '\r';
      previous = bytes[i];
    }
    if (got == 0) break;
  }
  (void)DosClose(file);
  return bare;
}

// The length is stored through one byte, so Capacity may be 255 at most, which CheckVeldraCfg uses
// in full.
template <int Capacity>
bool ReadLine(TextFile& text, CountedString<Capacity>& line) {
  int length = 0;
  if (TextReadLine(text, line.chars, Capacity, &length) != kDosOk) return false;
  line.length = static_cast<uint8_t>(length);
  return true;
}

bool SkipLines(TextFile& text, int count) {
  CountedString<1> ignored;
  for (int i = 0; i < count; ++i) {
    if (!ReadLine(text, ignored)) return false;
  }
  return true;
}

// `reads` is a clause placed in the middle of the sentence, such as: so the packet is "A.QWK".
void WarnBareLineFeeds(const char* name, const char* reads) {
  Report("WARN",
         "%s has line ends of LF alone: the door reads the whole file as its line 1, %s; save it "
         "with CR LF line ends",
         name, reads);
}

}  // namespace

void CheckVeldraCfg(DropFiles& drop) {
  TextFile text;
  if (TextOpenRead(text, "VELDRA.CFG") != kDosOk) {
    Report("FAIL", "VELDRA.CFG not found or not readable in this folder: the door halts at once");
    return;
  }
  CountedString<255> line;
  const bool read = SkipLines(text, 4) && ReadLine(text, line);
  (void)TextClose(text);
  if (!read) {
    Report("FAIL", "VELDRA.CFG cannot be read");
    return;
  }
  // The limit comes from the 40 characters of a packet name less the four of ".QWK". Returning
  // here leaves veldraRead false, so CheckPacketFolder does not judge a name that was not made.
  if (!MakePacketName(line, drop.packet)) {
    Report("FAIL",
           "VELDRA.CFG: line 5 \"%.*s\" is longer than 36 characters, so \".QWK\" does not fit "
           "after it: no file is sent; shorten the packet's path",
           line.Length(), line.chars);
    return;
  }
  drop.veldraRead = true;
  char reads[128];
  std::snprintf(reads, sizeof reads, "so the packet is \"%.*s\"", drop.packet.Length(),
                drop.packet.chars);
  if (HasBareLineFeed("VELDRA.CFG")) {
    WarnBareLineFeeds("VELDRA.CFG", reads);
  } else {
    Report("OK", "VELDRA.CFG: packet \"%.*s\" (line 5)", drop.packet.Length(), drop.packet.chars);
  }
}

// Fills the caller and the port, but sfdoorsRead is set only when both lines were read. CheckPort
// and the record loop of CheckFlags do nothing without it.
void CheckSfDoorsDat(DropFiles& drop) {
  TextFile text;
  if (TextOpenRead(text, "SFDOORS.DAT") != kDosOk) {
    Report("FAIL", "SFDOORS.DAT not found or not readable in this folder: the door halts at once");
    return;
  }
  CountedString<4> number;
  const bool read = SkipLines(text, 1) && ReadLine(text, drop.caller) && SkipLines(text, 3) &&
                    ReadLine(text, number);
  (void)TextClose(text);
  if (!read) {
    Report("FAIL", "SFDOORS.DAT cannot be read");
    return;
  }
  // Done before CheckFlags runs, which compares this name with the UserName of each sound record.
  drop.caller.UpperCase();
  drop.port.Assign("COM");
  drop.port.Append(number);
  drop.sfdoorsRead = true;
  char reads[160];
  std::snprintf(reads, sizeof reads, "so the caller is \"%.*s\" and the port %.*s",
                drop.caller.Length(), drop.caller.chars, drop.port.Length(), drop.port.chars);
  if (HasBareLineFeed("SFDOORS.DAT")) {
    WarnBareLineFeeds("SFDOORS.DAT", reads);
  } else {
    Report("OK", "SFDOORS.DAT: caller \"%.*s\" (line 2), port %.*s (line 6)", drop.caller.Length(),
           drop.caller.chars, drop.port.Length(), drop.port.chars);
  }
}

namespace {

// One file of the caller's flags; the first is the one the door serves on its next run.
void CheckFlaggedFile(std::string_view file, bool first) {
  // A string_view need not end in a zero byte, so the messages print it by length, and printf
  // takes that length as an int.
  const int length = static_cast<int>(file.size());
  const char* outcome = first ? "the door would clear its flags and halt on the next run"
                              : "when its turn comes the door would clear its flags and halt";
  // Opened for writing as well as reading, so a file that is there but read-only fails the check.
  // Nothing is written to it.
  DosFile flagged;
  if (DosOpen(flagged, file, DosAccess::ReadWrite) == kDosOk) {
    (void)DosClose(flagged);
    Report("OK", "flagged file \"%.*s\" found", length, file.data());
  } else if (const char drive = UnmappedDrive(file)) {
    // The drive is looked at only after the open has failed, to give the likelier cause; the
    // outcome for the caller's flags is the same in both failures.
    Report("FAIL",
           "flagged file \"%.*s\": drive %c: is not mapped; set TORVIK_DRIVE_%c to the folder "
           "that stands for %c: (otherwise %s)",
           length, file.data(), drive, drive, drive, outcome);
  } else {
    Report("FAIL", "flagged file \"%.*s\" is missing, read-only or held by another program: %s",
           length, file.data(), outcome);
  }
}

}  // namespace

void CheckLog() {
  // A log that is not there ends the check here and never reaches TextAppend, so checking cannot
  // create one.
  if (!DosFileExists(kDeliveryLogName)) {
    Report("OK", "%s not there yet: the door creates it at the first delivery", kDeliveryLogName);
    return;
  }
  TextFile log;
  // Opening for appending and closing again without writing a line tests the access while adding
  // no entry to the log.
  const int opened = TextAppend(log, kDeliveryLogName);
  if (opened == kDosOk) (void)TextClose(log);
  if (opened != kDosOk) {
    Report("FAIL",
           "%s cannot be opened for appending (DOS error %d): the door would send the file and "
           "then stop with a run-time error before logging; make it writable (chmod u+w)",
           kDeliveryLogName, opened);
    return;
  }
  Report("OK", "%s can be appended to", kDeliveryLogName);
}

// The flag list, and the file of each of the caller's flags.
void CheckFlags(const DropFiles& drop) {
  DosFile list;
  const int opened = DosOpen(list, kFlagListName, DosAccess::ReadWrite);
  // A missing list is a normal state and passes; other open errors fail, and then no flagged file
  // is looked at.
  if (opened == kDosFileNotFound) {
    Report("OK", "%s not there yet: no flags; the door creates it empty", kFlagListName);
    return;
  }
  if (opened != kDosOk) {
    Report("FAIL",
           "%s cannot be opened for reading and writing (DOS error %d): make it "
           "writable (chmod u+w) and not held by another program",
           kFlagListName, opened);
    return;
  }
  int64_t size = 0;
  (void)DosFileSize(list, &size);
  // The division drops a partial record at the end, and the loop below stops at it as well.
  const int64_t count = size / static_cast<int64_t>(kFlagRecordSize);
  Report("OK", "%s readable and writable: %lld flags", kFlagListName,
         static_cast<long long>(count));
  FlagRecord record;
  size_t got = 0;
  int callerFlags = 0;
  while (drop.sfdoorsRead && DosRead(list, &record, sizeof record, &got) == kDosOk &&
         got == sizeof record) {
    // The record is raw bytes from the disk, so its soundness is tested before its strings are
    // compared or viewed.
    if (!FlagRecordIsSound(record) || !(record.UserName == drop.caller) ||
        record.FileToSend.Empty()) {
      continue;
    }
    ++callerFlags;
    // The count has already gone up, so 1 marks the first usable record. If the caller's records
    // are the 2nd, naming no file, and the 5th and 9th, naming one each, the 5th is the first.
    CheckFlaggedFile(record.FileToSend.View(), callerFlags == 1);
  }
  (void)DosClose(list);
  // Needs sfdoorsRead as well: without a caller the count is 0 too, but that says nothing about
  // flags.
  if (drop.sfdoorsRead && callerFlags == 0) {
    Report("OK", "no flags for \"%.*s\"", drop.caller.Length(), drop.caller.chars);
  }
}

}  // namespace node_check
