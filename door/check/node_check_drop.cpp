// flagdoor --check, the node's files: its folder, its drop file and its packet name, read by the
// door's own reader (drop_files.h), as the run reads them.
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "door/check/node_checks.h"
#include "door/door_state.h"
#include "door/drop_files.h"
#include "platform/counted_string.h"
#include "platform/dos_file.h"

namespace node_check {
namespace {

// The bytes the door reads of a text file: up to Ctrl-Z. True when a line feed stands there
// without a carriage return before it, which the door reads as a character of the line.
bool HasBareLineFeed(std::string_view name) {
  // A file that does not open counts as having no bare line feed, since reporting the failed open
  // is left to the callers.
  DosFile file;
  if (DosOpen(file, name, DosAccess::Read) != DosError::Ok) return false;
  char bytes[4096];
  size_t got = 0;
  bool bare = false;
  // Kept outside the read loop, so that a carriage return ending one block of 4096 bytes still
  // pairs with a line feed that starts the next. It starts as 0, so a line feed as the very first
  // byte counts as bare.
  char previous = 0;
  while (!bare && DosRead(file, bytes, sizeof bytes, &got) == DosError::Ok && got > 0) {
    for (size_t i = 0; i < got && !bare; ++i) {
      if (bytes[i] == 26) {
        // The break leaves only the inner loop; a zero count also ends the outer one, so nothing
        // after the Ctrl-Z (26) is looked at.
        got = 0;
        break;
      }
      // In "A\r\nB\n" the first line feed follows '\r' and passes, while the second follows 'B'
      // and sets bare, which stops both loops.
      bare = bytes[i] == '\n' && previous != '\r';
      previous = bytes[i];
    }
    if (got == 0) break;
  }
  (void)DosClose(file);
  return bare;
}

// The text in reads is a clause beginning with "so", set into the middle of the sentence to show
// the sysop what the door made of the file.
void WarnBareLineFeeds(std::string_view name, const char* reads) {
  Report("WARN",
         "%.*s has line ends of LF alone: the door reads the whole file as its line 1, %s; save "
         "it with CR LF line ends",
         static_cast<int>(name.size()), name.data(), reads);
}

// Where the caller's name and line stand in each kind of drop file.
void DescribeDropFile(const DropFile& drop, bool byRealName, char* text, size_t size) {
  const std::string_view path = drop.path.View();
  const int caller = drop.caller.Length();
  const int port = drop.port.Length();
  // This kind has fixed places for name and port, so neither byRealName nor drop.line plays a part
  // and the function is done here.
  if (drop.kind == DropFileKind::SfDoors) {
    std::snprintf(text, size, "%.*s: caller \"%.*s\" (line 2), port %.*s (line 6)",
                  static_cast<int>(path.size()), path.data(), caller, drop.caller.chars, port,
                  drop.port.chars);
    return;
  }
  const bool door32 = drop.kind == DropFileKind::Door32;
  // With SFDOORS.DAT gone, whatever is not DOOR32.SYS is described as DOOR.SYS; a further kind of
  // drop file would need its own line numbers here.
  const char* nameLine = byRealName ? (door32 ? "line 6, the real name" : "line 10, the real name")
                                    : (door32 ? "line 7, the handle" : "line 36, the alias");
  // Not initialised: each case below must fill it before the last snprintf reads it, so a new
  // CallerLine value needs a case too. Longer text is cut to 95 characters.
  char line[96];
  switch (drop.line) {
    case CallerLine::Local:
      std::snprintf(line, sizeof line, "a local session (line 1 is 0): no notices are sent");
      break;
    case CallerLine::Socket:
      std::snprintf(line, sizeof line, "telnet on the inherited socket %d (lines 1 and 2)",
                    drop.socket);
      break;
    case CallerLine::StandardStreams:
      std::snprintf(line, sizeof line, "the caller on the door's standard input and output (%s)",
                    door32 ? "line 2 is -1" : "line 1 is COM0:");
      break;
    case CallerLine::Port:
      std::snprintf(line, sizeof line, "port %.*s (line 1)", port, drop.port.chars);
      break;
    case CallerLine::Unnamed:
      std::snprintf(
          line, sizeof line, "no line the door can reach (line 1 \"%.*s\", line 2 \"%.*s\")",
          drop.commType.Length(), drop.commType.chars, drop.handle.Length(), drop.handle.chars);
      break;
  }
  std::snprintf(text, size, "%.*s (%s): caller \"%.*s\" (%s), %s", static_cast<int>(path.size()),
                path.data(), DropFileKindName(drop.kind), caller, drop.caller.chars, nameLine,
                line);
}

// A packet name the door packs nothing into: the line that says why. False when it is good.
bool ReportPacketFault(PacketFault fault, const char* source, const CountedString<255>& line,
                       bool bareLineFeeds) {
  if (fault == PacketFault::TooLong) {
    Report("FAIL",
           "%s \"%.*s\" is longer than 36 characters, so \".QWK\" does not fit after it: no "
           "file is sent; shorten the packet's path",
           source, line.Length(), line.chars);
    return true;
  }
  if (fault == PacketFault::EmptyBase) {
    Report("FAIL", "%s \"%.*s\" names no packet (nothing before \".QWK\"): no file is sent%s",
           source, line.Length(), line.chars,
           bareLineFeeds ? "; the file has line ends of LF alone, so its line 5 reads empty: save "
                           "it with CR LF line ends"
                         : "");
    return true;
  }
  // Any other fault value counts as good, so a new PacketFault needs a branch above or the check
  // would go on with a bad name.
  return false;
}

}  // namespace

void CheckNodeFolder(const DoorOptions& options) {
  // Without a node folder in the options there is nothing to test, and no line is printed.
  if (options.node.empty()) return;
  const int length = static_cast<int>(options.node.size());
  struct stat info {};
  // stat needs a terminated string, which a string_view does not promise, hence the copy. stat
  // follows symbolic links, so a link to a folder passes.
  const std::string folder(options.node);
  if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    Report("FAIL", "node folder \"%.*s\" is not a folder here: give --node a folder that exists",
           length, options.node.data());
    return;
  }
  Report("OK", "node folder \"%.*s\"", length, options.node.data());
}

namespace {

// A node file whose name would pass 255 characters inside the node folder fails the check, as
// it halts the door (or, for the packet, sends nothing): false after the report.
bool NodeNameFits(const DoorOptions& options, std::string_view file, CountedString<255>& name,
                  const char* outcome = "the door halts at once") {
  // On success the full name is left in name. On failure the report is already written, so callers
  // just return and must not report again.
  if (NodeFileName(options, file, name)) return true;
  const std::string_view why = NodeNameTooLong(options, file);
  Report("FAIL", "%.*s: %.*s: %s", static_cast<int>(file.size()), file.data(),
         static_cast<int>(why.size()), why.data(), outcome);
  return false;
}

}  // namespace

void CheckDropFile(DropFiles& drop) {
  const bool found = FindDropFile(drop.options, drop.file);
  CountedString<255> sfdoors;
  // Only the length of the name is tested here, when no drop file was found; sfdoors itself is not
  // used afterwards.
  if (!found && !NodeNameFits(drop.options, "SFDOORS.DAT", sfdoors)) return;
  bool opened = false;
  const DosError read = ReadDropFile(drop.options, drop.file, &opened);
  const std::string_view path = drop.file.path.View();
  const int length = static_cast<int>(path.size());
  // Tested before the read error, because opened is what separates a file that is missing or
  // closed to this user from one that opened and then failed while being read.
  if (!opened) {
    Report(
        "FAIL", "%.*s not found or not readable%s: the door halts at once", length, path.data(),
        found || !drop.options.drop.empty() ? "" : " in this folder (nor DOOR32.SYS or DOOR.SYS)");
    return;
  }
  if (read != DosError::Ok) {
    Report("FAIL", "%.*s cannot be read", length, path.data());
    return;
  }
  // Set before the caller's name is judged: an empty or overlong name is reported below, yet the
  // port and flag checks still run on what the file gave.
  drop.dropRead = true;
  const DropFile& file = drop.file;
  char reads[200];
  std::snprintf(reads, sizeof reads, "so the caller is \"%.*s\" and the port %.*s",
                file.caller.Length(), file.caller.chars, file.port.Length(), file.port.chars);
  // DOOR32.SYS and DOOR.SYS are read with LF line ends too; SFDOORS.DAT is a DOS file.
  if (file.kind == DropFileKind::SfDoors && HasBareLineFeed(path)) {
    WarnBareLineFeeds(path, reads);
  } else {
    char text[400];
    DescribeDropFile(file, drop.options.callerByRealName, text, sizeof text);
    Report("OK", "%s", text);
  }
  // A name the door can never match: no flag's user holds more than 30 characters.
  const std::string_view caller = file.caller.View();
  // The empty case must come first, as back() may not be called on an empty view. At most one of
  // the three lines is written: a name of 31 characters ending in a blank gets only the length
  // warning.
  if (caller.empty()) {
    Report("FAIL",
           "%.*s gives no caller's name (%s empty): the door says so and halts, touching no flag",
           length, path.data(), DropFileCallerLines(file.kind));
  } else if (caller.size() > 30) {
    Report("WARN", "caller \"%.*s\" is longer than 30 characters: no flag can match it",
           static_cast<int>(caller.size()), caller.data());
  } else if (caller.back() == ' ') {
    Report("WARN", "caller \"%.*s\" ends in a blank: a flag must end in the same blank to match",
           static_cast<int>(caller.size()), caller.data());
  }
}

void CheckPacketName(DropFiles& drop) {
  CountedString<255> veldra;
  if (!NodeNameFits(drop.options, "VELDRA.CFG", veldra)) return;
  const int veldraLength = veldra.Length();
  CountedString<255> line;
  bool opened = false;
  const DosError read = ReadVeldraPacketLine(drop.options, line, &opened);
  // A VELDRA.CFG that opens but cannot be read ends the check even when --packet is given; the
  // option counts only when the file does not open.
  if (opened && read != DosError::Ok) {
    Report("FAIL", "%.*s cannot be read", veldraLength, veldra.chars);
    return;
  }
  if (!opened && drop.options.packet.empty()) {
    Report("FAIL",
           "%.*s not found or not readable in this folder, and no --packet: the door halts at "
           "once",
           veldraLength, veldra.chars);
    return;
  }
  char source[300];
  if (opened) {
    std::snprintf(source, sizeof source, "%.*s: line 5", veldraLength, veldra.chars);
  } else {
    std::snprintf(source, sizeof source, "--packet");
  }
  if (!opened && ExpandPacketOption(drop.options.packet, drop.file, line) != PacketFault::None) {
    Report("FAIL",
           "--packet \"%.*s\": only {user} and {node} may stand in braces, and the drop file "
           "must fill them with letters, digits, - or _ (%.*s gives user \"%.*s\", node "
           "\"%.*s\"): no file is sent",
           static_cast<int>(drop.options.packet.size()), drop.options.packet.data(),
           drop.file.path.Length(), drop.file.path.chars, drop.file.user.Length(),
           drop.file.user.chars, drop.file.node.Length(), drop.file.node.chars);
    return;
  }
  const bool bare = opened && HasBareLineFeed(veldra.View());
  if (ReportPacketFault(MakePacketName(line, drop.packet), source, line, bare)) return;
  // Kept for CheckPacketFolder, which accepts missing folders only for a name that came from
  // --packet.
  drop.packetFromOption = !opened;
  // Builds packetPath from the finished packet name. The outcome text differs from the default
  // because a packet path that is too long stops the delivery, not the door.
  if (!NodeNameFits(drop.options, drop.packet.View(), drop.packetPath, "no file is sent")) return;
  // Set only once packet and packetPath are both filled, since CheckPacketFolder relies on it. The
  // line-end warning below comes later and does not hold that check back.
  drop.packetRead = true;
  char reads[128];
  std::snprintf(reads, sizeof reads, "so the packet is \"%.*s\"", drop.packet.Length(),
                drop.packet.chars);
  if (bare) {
    WarnBareLineFeeds(veldra.View(), reads);
  } else if (opened) {
    Report("OK", "%.*s: packet \"%.*s\" (line 5)", veldraLength, veldra.chars, drop.packet.Length(),
           drop.packet.chars);
  } else {
    Report("OK", "packet \"%.*s\" (from --packet or TORVIK_PACKET; no VELDRA.CFG)",
           drop.packet.Length(), drop.packet.chars);
  }
}

}  // namespace node_check
