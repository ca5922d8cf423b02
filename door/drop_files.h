// The one reader of the node's drop files, used by the run and by --check alike: which file the
// BBS left (SFDOORS.DAT, DOOR32.SYS or DOOR.SYS), the caller's name and line in it, and the
// packet's name from VELDRA.CFG or --packet. Nothing here halts: failures come back as values.
#pragma once

#include <cstdint>
#include <string_view>

#include "door/door_options.h"
#include "platform/counted_string.h"
#include "platform/dos_error.h"

enum class DropFileKind : uint8_t { SfDoors, Door32, DoorSys };
// The file's name in capitals: "SFDOORS.DAT", "DOOR32.SYS" or "DOOR.SYS".
const char* DropFileKindName(DropFileKind kind);
// Where that kind of file holds the caller's name, in words: "line 2", "lines 7 and 6", ...
const char* DropFileCallerLines(DropFileKind kind);

// How the caller is reached: a COM port by its TORVIK_COMn, an inherited socket, the door's own
// standard input and output, nobody (a local session: no notices at all), or a line the drop
// file names in a way the door cannot read (no notices either, and a warning).
enum class CallerLine : uint8_t { Port, Socket, StandardStreams, Local, Unnamed };

struct DropFile {
  DropFileKind kind = DropFileKind::SfDoors;
  CountedString<255> path;  // the file as it was opened
  CountedString<40> caller;
  CountedString<4> port;  // "COM" and a digit (or what stood there)
  CallerLine line = CallerLine::Port;
  int socket = -1;  // CallerLine::Socket: the descriptor
  // DOOR32.SYS lines 1 and 2 as they stand, for a warning about a line the door cannot read.
  CountedString<20> commType, handle;
  bool bareLineFeeds = false;  // a line read by DOS rules held a lone LF
  // For a packet name per caller: the user's record number and the node's number.
  CountedString<12> user, node;
};

// What is wrong with a packet name, if anything.
enum class PacketFault : uint8_t {
  None,
  TooLong,         // ".QWK" does not fit in 40 characters
  EmptyBase,       // nothing before ".QWK": a hidden file nobody sends
  BadPlaceholder,  // an unknown {word}, or one the drop file leaves empty or fills oddly
};

// The node's folder (--node, TORVIK_NODE, or the folder of --drop) joined in front of a
// relative DOS name; an absolute name, a name with a drive, or no node folder leaves the name as
// it stands. False when the joined name would pass 255 characters: `out` then holds a cut name
// that must not be used.
[[nodiscard]] bool NodeFileName(const DoorOptions& options, std::string_view name,
                                CountedString<255>& out);
// Why NodeFileName refused `name`, for a message: "the node folder and NAME make N
// characters, more than the 255 a name holds". Valid until the next call.
std::string_view NodeNameTooLong(const DoorOptions& options, std::string_view name);
// True for a name that NodeFileName puts inside the node's folder: no drive, not absolute.
bool IsRelativeDosName(std::string_view name);

// The drop file of this node: --drop, or else the first of SFDOORS.DAT, DOOR32.SYS and
// DOOR.SYS (case-blind) in the node's folder. False when there is none; `drop.path` then names
// SFDOORS.DAT, or is empty when even that name would pass 255 characters.
bool FindDropFile(const DoorOptions& options, DropFile& drop);
// Reads the caller's values from the file FindDropFile chose; DosError::Ok or the DOS error of a
// failed open (`*opened` false) or read.
[[nodiscard]] DosError ReadDropFile(const DoorOptions& options, DropFile& drop, bool* opened);

// --port: the device the caller's TORVIK_COMn is pointed at for this run ("stdio" is the door's
// own standard output, "/dev/stdout"); empty without --port.
std::string_view PortOptionDevice(const DoorOptions& options);
// With --port, the drop file's line gives way to it: the port COMn of the drop file's digit, or
// COM1 when it names none of 1 to 4. False (the drop file as it was) without --port.
bool TakePortOption(const DoorOptions& options, DropFile& drop);

// Line 5 of the node's VELDRA.CFG, up to 255 characters; DosError::Ok, or the DOS error of the open
// (the file is not there or not readable) or of a read; PathNotFound, unopened, when the name
// would pass 255 characters (NodeNameTooLong says so).
[[nodiscard]] DosError ReadVeldraPacketLine(const DoorOptions& options, CountedString<255>& line,
                                            bool* opened);

// The packet name given by --packet or TORVIK_PACKET, with {user} and {node} replaced by the drop
// file's values.
PacketFault ExpandPacketOption(std::string_view option, const DropFile& drop,
                               CountedString<255>& line);

// The packet's name from a line 5 (or an expanded --packet): the line, cut to 40 characters, with
// ".QWK" after it as far as it fits. Any fault means nothing is packed into that name.
PacketFault MakePacketName(const CountedString<255>& line, CountedString<40>& packet);
