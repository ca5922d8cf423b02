/*
 * Checks whether a node's folder and environment give the door what it needs, and prints a verdict
 * line for each finding. The two text files are read first into one DropFiles, from which the
 * packet, port and flag checks take their names; what depends on a file that could not be read is
 * left out. Verdicts pass through Report, which also keeps the shared AllPassed that decides the
 * closing line and the result. A failed check does not stop the ones after it.
 */
#include "door/node_check.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "door/run_command.h"
#include "platform/counted_string.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/inherited_port.h"
#include "platform/search_path.h"
#include "platform/text_file.h"
#include "shared/flaglist/flag_list.h"
#include "shared/flaglist/flag_record.h"

namespace {

// Set at the start of RunNodeCheck and cleared by Report; nothing sets it back in between, so one
// bad verdict settles the result.
bool AllPassed = true;

void Report(const char* verdict, const char* format, ...) {
  std::printf("%-5s ", verdict);
  va_list arguments;
  va_start(arguments, format);
  std::vprintf(format, arguments);
  va_end(arguments);
  std::printf("\n");
  // Whatever is not exactly "OK" counts against the run, so a WARN alone also makes RunNodeCheck
  // return false.
  if (std::strcmp(verdict, "OK") != 0) AllPassed = false;
}

// What a drop file gives the door, read by the door's own rules.
struct DropFiles {
  // Each of these is set only once its whole file has been read. Until then the strings may be
  // half filled, as when the caller's name was read but a later line failed.
  bool veldraRead = false, sfdoorsRead = false;
  CountedString<40> packet, caller;
  CountedString<4> port;
};

// The bytes the door reads of a text file: up to Ctrl-Z. True when a line feed stands there
// without a carriage return before it, which the door reads as a character of the line.
bool HasBareLineFeed(const char* name) {
  DosFile file;
  if (DosOpen(file, name, DosAccess::Read) != kDosOk) return false;
  char bytes[4096];
  size_t got = 0;
  bool bare = false;
  // Kept across reads, so a carriage return that ends one 4096-byte block still pairs with a line
  // feed that starts the next. The initial 0 makes a line feed as the very first byte count as
  // bare.
  char previous = 0;
  while (!bare && DosRead(file, bytes, sizeof bytes, &got) == kDosOk && got > 0) {
    for (size_t i = 0; i < got && !bare; ++i) {
      // The break leaves only the inner loop; setting got to 0 is what ends the outer one as well.
      if (bytes[i] == 26) {
        got = 0;
        break;
      }
      // With the bytes A CR LF B LF, the first line feed follows a carriage return and passes; the
      // second follows B, sets bare and ends both loops.
      bare = bytes[i] == '\n' && previous != '\r';
      previous = bytes[i];
    }
    if (got == 0) break;
  }
  (void)DosClose(file);
  return bare;
}

// Reads straight into the string's own characters and then sets its length, which goes through one
// byte, so Capacity must not exceed 255. After a failure the length is not updated and the line
// must not be used.
template <int Capacity>
bool ReadLine(TextFile& text, CountedString<Capacity>& line) {
  int length = 0;
  if (TextReadLine(text, line.chars, Capacity, &length) != kDosOk) return false;
  line.length = static_cast<uint8_t>(length);
  return true;
}

// One character of room is enough because the text is thrown away. This counts on TextReadLine
// moving past the whole line however little of it fits; otherwise the callers' line numbers would
// slip.
bool SkipLines(TextFile& text, int count) {
  CountedString<1> ignored;
  for (int i = 0; i < count; ++i) {
    if (!ReadLine(text, ignored)) return false;
  }
  return true;
}

void WarnBareLineFeeds(const char* name, const char* reads) {
  Report("WARN",
         "%s has line ends of LF alone: the door reads the whole file as its line 1, %s; save it "
         "with CR LF line ends",
         name, reads);
}

// On each early return veldraRead stays false, and CheckPacketFolder then stays silent instead of
// judging a name that was never read.
void CheckVeldraCfg(DropFiles& drop) {
  TextFile text;
  if (TextOpenRead(text, "VELDRA.CFG") != kDosOk) {
    Report("FAIL", "VELDRA.CFG not found or not readable in this folder: the door halts at once");
    return;
  }
  const bool read = SkipLines(text, 4) && ReadLine(text, drop.packet);
  (void)TextClose(text);
  if (!read) {
    Report("FAIL", "VELDRA.CFG cannot be read");
    return;
  }
  drop.packet.Append(".QWK");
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
  // CheckFlags compares this name with the UserName of the records, so it must be in capitals by
  // then.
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

// A DOS name "X:..." whose drive has no TORVIK_DRIVE_X: the letter, or 0.
char UnmappedDrive(std::string_view name) {
  if (name.size() < 2 || name[1] != ':') return 0;
  const char letter = DosUpper(name[0]);
  if (letter < 'A' || letter > 'Z') return 0;
  char variable[] = "TORVIK_DRIVE_X";
  // sizeof counts the closing zero byte, so this index is the X: for d:\files the variable asked
  // for is TORVIK_DRIVE_D. An empty value counts as not mapped, like a missing one.
  variable[sizeof variable - 2] = letter;
  const char* folder = std::getenv(variable);
  return folder && *folder ? '\0' : letter;
}

void CheckComspec() {
  const CountedString<255> comspec = GetEnvironmentValue("comspec");
  if (comspec.Empty()) {
    Report("FAIL",
           "COMSPEC is not set: set COMSPEC to the Linux path of doscmd; without it no notice "
           "reaches the caller and no file is sent");
    return;
  }
  const std::string value(comspec.View());
  ResolvedName host;
  // The order matters: host.host is looked at only after the name has resolved.
  if (ResolveDosName(comspec.View(), host) != kDosOk || !IsExecutableFile(host.host)) {
    // Only chooses the wording of the failure: a backslash or an unmapped drive letter marks the
    // value as a DOS path.
    const bool dosStyle =
        UnmappedDrive(comspec.View()) != 0 || value.find('\\') != std::string::npos;
    Report("FAIL", "COMSPEC=%s %s: set COMSPEC to the Linux path of doscmd", value.c_str(),
           dosStyle ? "is a DOS path, not a Linux one" : "names no program that can be run");
    return;
  }
  Report("OK", "COMSPEC=%s runs %s", value.c_str(), host.host);
}

// doscmd finds pkzip case-blind; pkzip finds zip by its exact name.
void CheckOnPath(const char* program, bool caseBlind, const char* hint) {
  const char* searchPath = std::getenv("PATH");
  char found[kHostPathMax];
  if (FindOnSearchPath(program, searchPath ? searchPath : "", caseBlind, found)) {
    Report("OK", "%s found on PATH: %s", program, found);
  } else {
    Report("FAIL", "%s not found on PATH: %s", program, hint);
  }
}

// The folder that will hold the packet: every directory on the way must be there.
void CheckPacketFolder(const DropFiles& drop) {
  if (!drop.veldraRead) return;
  const std::string_view packet = drop.packet.View();
  // Asked before the name is resolved, so that an unmapped drive gets its own advice and is not
  // reported as a missing folder.
  if (const char drive = UnmappedDrive(packet)) {
    Report("FAIL",
           "packet \"%.*s\": drive %c: is not mapped; set TORVIK_DRIVE_%c to the folder that "
           "stands for %c:",
           static_cast<int>(packet.size()), packet.data(), drive, drive, drive);
    return;
  }
  ResolvedName host;
  if (ResolveDosName(packet, host) != kDosOk) {
    Report("FAIL",
           "packet \"%.*s\": its folder does not exist; create it or fix line 5 of "
           "VELDRA.CFG",
           static_cast<int>(packet.size()), packet.data());
    return;
  }
  Report("OK", "packet \"%.*s\" goes to %s", static_cast<int>(packet.size()), packet.data(),
         host.host);
}

// Opens the port's device for reading only, without waiting for a carrier, and closes it
// again; nothing is written and no setting is changed.
void CheckPort(const DropFiles& drop) {
  if (!drop.sfdoorsRead) return;
  const std::string_view port = drop.port.View();
  char host[kHostPathMax];
  if (!DosDeviceHost(port, host, sizeof host)) {
    Report("FAIL",
           "port %.*s names no COM port (line 6 of SFDOORS.DAT should hold 1 to 4): the door "
           "would write the notices into a file of that name",
           static_cast<int>(port.size()), port.data());
    return;
  }
  char variable[] = "TORVIK_COMn";
  // port[3] is read only after DosDeviceHost has accepted the name as a COM port; COM2 gives
  // TORVIK_COM2.
  variable[sizeof variable - 2] = port[3];
  const char* source = std::getenv(variable) && *std::getenv(variable) ? variable : "the default";
  // The door's own standard output is kept for the port at start-up; here it is descriptor 1.
  const int inherited = std::strcmp(host, "/dev/stdout") == 0 ? 1 : InheritedDescriptor(host);
  int fd = -1;
  if (inherited >= 0) {
    // F_GETFD only asks whether the descriptor is open and leaves it as it was. On failure errno
    // is set for the strerror text below.
    fd = fcntl(inherited, F_GETFD) >= 0 ? inherited : -1;
    if (fd < 0) errno = EBADF;
  } else {
    fd = open(host, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  }
  if (fd < 0) {
    Report("FAIL",
           "port %.*s: %s (from %s) does not open: %s; set %s to the caller's device "
           "(/dev/fd/N or /dev/stdout for a descriptor the BBS hands the door)",
           static_cast<int>(port.size()), port.data(), host, source, std::strerror(errno),
           variable);
    return;
  }
  // Only a descriptor opened here is closed. An inherited one belongs to the process, and closing
  // descriptor 1 would cut off the rest of the report.
  if (inherited < 0) close(fd);
  Report("OK", "port %.*s: %s (from %s) opens", static_cast<int>(port.size()), port.data(), host,
         source);
}

// The flag list, and the file of each of the caller's flags.
void CheckFlags(const DropFiles& drop) {
  DosFile list;
  const int opened = DosOpen(list, kFlagListName, DosAccess::ReadWrite);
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
  // Whole records only: a list of two and a half records counts as 2, and the loop below likewise
  // stops at a short read.
  const int64_t count = size / static_cast<int64_t>(kFlagRecordSize);
  Report("OK", "%s readable and writable: %lld flags", kFlagListName,
         static_cast<long long>(count));
  FlagRecord record;
  size_t got = 0;
  int callerFlags = 0;
  // Without SFDOORS.DAT there is no caller to compare with, so no record is read.
  while (drop.sfdoorsRead && DosRead(list, &record, sizeof record, &got) == kDosOk &&
         got == sizeof record) {
    // A record of the caller that names no file is passed over and not counted, so a caller with
    // only such records is reported as having no flags.
    if (!(record.UserName == drop.caller) || record.FileToSend.Empty()) continue;
    ++callerFlags;
    const std::string_view file = record.FileToSend.View();
    DosFile flagged;
    if (DosOpen(flagged, file, DosAccess::ReadWrite) == kDosOk) {
      (void)DosClose(flagged);
      Report("OK", "flagged file \"%.*s\" found", static_cast<int>(file.size()), file.data());
    } else {
      Report("FAIL",
             "flagged file \"%.*s\" is missing, read-only or held by another program: the door "
             "would clear its flags and halt",
             static_cast<int>(file.size()), file.data());
    }
  }
  (void)DosClose(list);
  if (drop.sfdoorsRead && callerFlags == 0) {
    Report("OK", "no flags for \"%.*s\"", drop.caller.Length(), drop.caller.chars);
  }
}

}  // namespace

bool RunNodeCheck() {
  AllPassed = true;
  DropFiles drop;
  // The two drop files must come first, since the packet, port and flag checks read what they put
  // into drop.
  CheckVeldraCfg(drop);
  CheckSfDoorsDat(drop);
  CheckComspec();
  CheckOnPath("pkzip", true, "add the folder that holds pkzip to the door's PATH");
  CheckOnPath("zip", false, "install Info-ZIP zip (apt-get install zip) or add its folder to PATH");
  CheckPacketFolder(drop);
  CheckPort(drop);
  CheckFlags(drop);
  std::printf(AllPassed ? "All checks passed.\n" : "Some checks did not pass; see above.\n");
  return AllPassed;
}
