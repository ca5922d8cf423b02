// What the checks of flagdoor --check share: the report of one check, and what the drop files
// gave (the packet, the caller and the port), which the later checks look at.
#pragma once

#include <string_view>

#include "door/drop_files.h"
#include "platform/counted_string.h"

namespace node_check {

// One line: the verdict ("OK", "WARN" or "FAIL") and what was found; any verdict but "OK"
// makes the whole check fail.
void Report(const char* verdict, const char* format, ...);

// What the drop files give the door, read by the door's own reader (drop_files.h).
struct DropFiles {
  DoorOptions options;  // what the door was started with
  bool packetRead = false, dropRead = false;
  bool packetFromOption = false;  // --packet names it: the door makes its missing folders
  CountedString<40> packet;
  CountedString<255> packetPath;  // the packet inside the node's folder
  DropFile file;
};

// The files (node_check_files.cpp): the node's folder, its drop file and packet name, and the
// flag list with the file of each of the caller's flags.
void CheckNodeFolder(const DoorOptions& options);
void CheckDropFile(DropFiles& drop);
void CheckPacketName(DropFiles& drop);
void CheckFlags(const DropFiles& drop);

// The environment (node_check_environment.cpp): COMSPEC, a program on PATH, the packet's
// folder and the caller's port.
void CheckComspec();
void CheckOnPath(const char* program, bool caseBlind, const char* hint);
void CheckPacketFolder(const DropFiles& drop);
void CheckPort(const DropFiles& drop);
// The log torvik.LOG: missing (the door creates it) or open for appending.
void CheckLog();
// The settings (node_check_settings.cpp): variables set to values the programs do not take.
void CheckVariables();
// True when the file holds doscmd's usage line: it is this system's interpreter.
bool LooksLikeDoscmd(const char* hostPath);
// A DOS name "X:..." whose drive has no TORVIK_DRIVE_X: the letter, or 0.
char UnmappedDrive(std::string_view name);

}  // namespace node_check
