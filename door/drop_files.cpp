#include "door/drop_files.h"

#include <cstdio>

#include "door/door_state.h"
#include "platform/dos_error.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/text_file.h"

namespace {

// A kind of drop file: its name, where each value stands in it (0: not there; lines are
// numbered from 1), and how its lines end. SFDOORS.DAT is a DOS file, read by DOS rules;
// Linux boards write DOOR32.SYS and DOOR.SYS with LF or CR LF line ends.
struct DropLayout {
  const char* fileName;
  int handleName, realName, port, commType, socket, user, node, last;
  TextLineEnds ends;
  const char* callerLines;  // where the caller's name is looked for, in words
};
constexpr DropLayout kSfDoors{"SFDOORS.DAT", 2, 2, 6, 0, 0, 1, 0, 6, TextLineEnds::Cr, "line 2"};
// DOOR32.SYS: 1 comm type, 2 comm handle, 5 user record, 6 real name, 7 handle, 11 node.
constexpr DropLayout kDoor32{"DOOR32.SYS",   7, 6, 0, 1, 2, 5, 11, 11, TextLineEnds::CrOrLf,
                             "lines 7 and 6"};
// DOOR.SYS: 1 "COMn:", 4 node, 10 real name, 26 user record, 36 alias.
constexpr DropLayout kDoorSys{"DOOR.SYS",       36, 10, 1, 0, 0, 26, 4, 36, TextLineEnds::CrOrLf,
                              "lines 36 and 10"};

const DropLayout& LayoutOf(DropFileKind kind) {
  switch (kind) {
    case DropFileKind::Door32:
      return kDoor32;
    case DropFileKind::DoorSys:
      return kDoorSys;
    case DropFileKind::SfDoors:
      break;
  }
  return kSfDoors;
}

bool IsAbsolute(std::string_view name) {
  return (!name.empty() && (name[0] == '/' || name[0] == '\\')) ||
         (name.size() >= 2 && name[1] == ':');
}

template <int Capacity>
DosError ReadLine(TextFile& text, CountedString<Capacity>& line, TextLineEnds ends) {
  int length = 0;
  const DosError result = TextReadLine(text, line.chars, Capacity, &length, ends);
  line.length = static_cast<uint8_t>(length);
  return result;
}

// A whole signed decimal number, or false.
bool ParseNumber(std::string_view text, int* value) {
  bool negative = false;
  if (!text.empty() && text[0] == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  if (text.empty() || text.size() > 9) return false;
  int number = 0;
  for (const char ch : text) {
    if (ch < '0' || ch > '9') return false;
    number = number * 10 + (ch - '0');
  }
  *value = negative ? -number : number;
  return true;
}

// DOOR.SYS line 1, "COMn:" (or "COMn", as some boards write it).
bool IsDoorSysPortLine(std::string_view line) {
  return (line.size() == 4 || (line.size() == 5 && line[4] == ':')) &&
         DosNamesEqual(line.substr(0, 3), "COM");
}

// DOOR.SYS line 1: COM0 is a caller on the door's own streams.
void TakeDoorSysPort(std::string_view line, DropFile& drop) {
  drop.port.Assign("COM");
  if (IsDoorSysPortLine(line)) {
    if (line[3] == '0') {
      drop.line = CallerLine::StandardStreams;
      drop.port.Assign("COM1");
      return;
    }
    drop.port.Append(line[3]);
  }
}

// DOOR32.SYS lines 1 and 2: 0 local, 1 serial (COM1), 2 telnet on an inherited socket, or on the
// door's own streams when the handle is -1. Another comm type, or a telnet handle that is no
// descriptor, names no line at all: the notices must not go to a serial port nobody named.
void TakeDoor32Line(std::string_view commType, std::string_view handle, DropFile& drop) {
  drop.port.Assign("COM1");
  int socket = -1;
  if (commType == "0") {
    drop.line = CallerLine::Local;
  } else if (commType == "1") {
    drop.line = CallerLine::Port;
  } else if (commType == "2" && ParseNumber(handle, &socket) && socket >= -1) {
    drop.line = socket < 0 ? CallerLine::StandardStreams : CallerLine::Socket;
    drop.socket = socket;
  } else {
    drop.line = CallerLine::Unnamed;
  }
}

// A drop file's value where a packet name takes it: letters, digits, '-' and '_' only, so that
// the value can never reach out of the node's folder or change the archiver's command.
bool FitsPacketName(std::string_view value) {
  if (value.empty()) return false;
  for (const char ch : value) {
    const bool fits = (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') ||
                      (ch >= 'a' && ch <= 'z') || ch == '-' || ch == '_';
    if (!fits) return false;
  }
  return true;
}

}  // namespace

const char* DropFileKindName(DropFileKind kind) {
  return LayoutOf(kind).fileName;
}

const char* DropFileCallerLines(DropFileKind kind) {
  return LayoutOf(kind).callerLines;
}

bool NodeFileName(const DoorOptions& options, std::string_view name, CountedString<255>& out) {
  out.Clear();
  if (options.node.empty() || IsAbsolute(name)) {
    out.Assign(name);
    return name.size() <= 255;
  }
  out.Assign(options.node);
  if (options.node.back() != '/' && options.node.back() != '\\') out.Append('/');
  out.Append(name);
  return options.node.size() + 1 + name.size() <= 255;
}

std::string_view NodeNameTooLong(const DoorOptions& options, std::string_view name) {
  static char words[120];
  const bool joined = !options.node.empty() && !IsAbsolute(name);
  const bool separated = joined && options.node.back() != '/' && options.node.back() != '\\';
  const size_t length = (joined ? options.node.size() + (separated ? 1 : 0) : 0) + name.size();
  std::snprintf(words, sizeof words,
                "the node folder and %.*s make %zu characters, more than the 255 a name holds",
                static_cast<int>(name.size() < 40 ? name.size() : 40), name.data(), length);
  return words;
}

bool IsRelativeDosName(std::string_view name) {
  return !IsAbsolute(name);
}

bool FindDropFile(const DoorOptions& options, DropFile& drop) {
  if (!options.drop.empty()) {
    drop.path.Assign(options.drop);
    const std::string_view base = DosLastComponent(options.drop);
    drop.kind = DosNamesEqual(base, kSfDoors.fileName)   ? DropFileKind::SfDoors
                : DosNamesEqual(base, kDoorSys.fileName) ? DropFileKind::DoorSys
                                                         : DropFileKind::Door32;
    // Another name is taken for DOOR.SYS when its first line reads "COMn:", else for DOOR32.SYS.
    if (drop.kind == DropFileKind::Door32 && !DosNamesEqual(base, kDoor32.fileName)) {
      TextFile text;
      CountedString<8> first;
      if (TextOpenRead(text, drop.path.View()) == DosError::Ok) {
        if (ReadLine(text, first, kDoorSys.ends) == DosError::Ok &&
            IsDoorSysPortLine(first.View())) {
          drop.kind = DropFileKind::DoorSys;
        }
        (void)TextClose(text);
      }
    }
    return true;
  }
  for (const DropFileKind kind :
       {DropFileKind::SfDoors, DropFileKind::Door32, DropFileKind::DoorSys}) {
    if (!NodeFileName(options, LayoutOf(kind).fileName, drop.path)) continue;
    if (DosFileExists(drop.path.View())) {
      drop.kind = kind;
      return true;
    }
  }
  if (!NodeFileName(options, kSfDoors.fileName, drop.path)) drop.path.Clear();
  drop.kind = DropFileKind::SfDoors;
  return false;
}

DosError ReadDropFile(const DoorOptions& options, DropFile& drop, bool* opened) {
  TextFile text;
  *opened = false;
  if (const DosError open = TextOpenRead(text, drop.path.View()); open != DosError::Ok) return open;
  *opened = true;
  const DropLayout& layout = LayoutOf(drop.kind);
  const int wanted = options.callerByRealName ? layout.realName : layout.handleName;
  const int other = options.callerByRealName ? layout.handleName : layout.realName;
  CountedString<40> otherName;
  drop.commType.Clear();
  drop.handle.Clear();
  drop.caller.Clear();
  drop.user.Clear();
  drop.node.Clear();
  drop.line = CallerLine::Port;
  drop.socket = -1;
  drop.bareLineFeeds = false;
  DosError result = DosError::Ok;
  for (int number = 1; number <= layout.last && result == DosError::Ok; ++number) {
    CountedString<40> line;
    result = ReadLine(text, line, layout.ends);
    if (line.View().find('\n') != std::string_view::npos) drop.bareLineFeeds = true;
    if (number == wanted) drop.caller.Assign(line);
    if (number == other) otherName.Assign(line);
    if (number == layout.commType) drop.commType.Assign(line);
    if (number == layout.socket) drop.handle.Assign(line);
    if (number == layout.user) drop.user.Assign(line);
    if (number == layout.node) drop.node.Assign(line);
    if (number == layout.port && drop.kind == DropFileKind::SfDoors) {
      // Only the first character of line 6 survives after "COM".
      drop.port.Assign("COM");
      drop.port.Append(line.View().substr(0, 4));
    }
    if (number == layout.port && drop.kind == DropFileKind::DoorSys) {
      TakeDoorSysPort(line.View(), drop);
    }
  }
  if (const DosError closed = TextClose(text); result == DosError::Ok) result = closed;
  if (drop.kind == DropFileKind::Door32) {
    TakeDoor32Line(drop.commType.View(), drop.handle.View(), drop);
  }
  // A board that leaves the chosen name empty (no aliases in use) has the caller's other one.
  if (drop.caller.Empty() && drop.kind != DropFileKind::SfDoors) drop.caller.Assign(otherName);
  drop.caller.UpperCase();
  return result;
}

std::string_view PortOptionDevice(const DoorOptions& options) {
  return options.port == "stdio" ? std::string_view("/dev/stdout") : options.port;
}

bool TakePortOption(const DoorOptions& options, DropFile& drop) {
  if (options.port.empty()) return false;
  const char digit = drop.port.Length() == 4 ? drop.port.chars[3] : '\0';
  drop.port.Assign("COM");
  drop.port.Append(digit >= '1' && digit <= '4' ? digit : '1');
  drop.line = CallerLine::Port;
  drop.socket = -1;
  return true;
}

DosError ReadVeldraPacketLine(const DoorOptions& options, CountedString<255>& line, bool* opened) {
  line.Clear();
  *opened = false;
  CountedString<255> name;
  // A cut name would reach another file (".../VE"): none is opened.
  if (!NodeFileName(options, "VELDRA.CFG", name)) return DosError::PathNotFound;
  TextFile text;
  if (const DosError open = TextOpenRead(text, name.View()); open != DosError::Ok) return open;
  *opened = true;
  DosError result = DosError::Ok;
  for (int number = 1; number <= 5 && result == DosError::Ok; ++number)
    result = ReadLine(text, line, TextLineEnds::Cr);
  if (const DosError closed = TextClose(text); result == DosError::Ok) result = closed;
  return result;
}

PacketFault ExpandPacketOption(std::string_view option, const DropFile& drop,
                               CountedString<255>& line) {
  line.Clear();
  while (!option.empty()) {
    const size_t open = option.find('{');
    line.Append(option.substr(0, open));
    if (open == std::string_view::npos) break;
    const size_t close = option.find('}', open);
    if (close == std::string_view::npos) return PacketFault::BadPlaceholder;
    const std::string_view word = option.substr(open + 1, close - open - 1);
    std::string_view value;
    if (word == "user") {
      value = drop.user.View();
    } else if (word == "node") {
      value = drop.node.View();
    } else {
      return PacketFault::BadPlaceholder;
    }
    if (!FitsPacketName(value)) return PacketFault::BadPlaceholder;
    line.Append(value);
    option.remove_prefix(close + 1);
  }
  return PacketFault::None;
}

PacketFault MakePacketName(const CountedString<255>& line, CountedString<40>& packet) {
  constexpr std::string_view kExtension = ".QWK";
  packet.Assign(line.View().substr(0, 40));
  packet.Append(kExtension);
  if (static_cast<size_t>(line.Length()) + kExtension.size() > 40) return PacketFault::TooLong;
  if (DosLastComponent(line.View()).empty()) return PacketFault::EmptyBase;
  return PacketFault::None;
}
