// The door's values: the options it was started with and the values of one run, in one
// value (DoorRun) that main owns and RunDoor hands down. The flag being served is a value of its
// own, a ServedFlag of flag_delivery.h.
#pragma once

#include <string_view>

#include "door/door_options.h"
#include "door/drop_files.h"
#include "platform/counted_string.h"
#include "platform/text_file.h"

// The values of one run: read by ReadConfiguration from the BBS's files, then handed down by
// RunDoor to each step; the caller of the run owns it (main, or a test running the door
// in-process). Every value has a fixed capacity: the door allocates nothing.
struct DoorRun {
  DoorOptions options;            // set by AnswerDoorArguments before anything starts
  CountedString<40> callerName;   // the caller's name from the drop file, upper-cased
  CountedString<40> packetName;   // line 5 of VELDRA.CFG followed by ".QWK", cut to 40
  bool packetNameWhole = false;   // false when the name is no packet: nothing is packed
  bool packetFromOption = false;  // named by --packet (no VELDRA.CFG): its folder is ours
  CountedString<255> packetPath;  // packetName inside the node's folder
  CountedString<4> portName;      // "COM" and the port's digit
  // The name the notices are redirected to: portName, inside the node's folder when it is no
  // device (the file such a port writes to belongs to the node).
  CountedString<255> portTarget;
  CountedString<255> dropFilePath;              // the drop file read
  CallerLine callerChannel = CallerLine::Port;  // how the drop file says the caller is reached
  int callerSocket = -1;                        // CallerLine::Socket: the inherited descriptor
  // Bound to portTarget; opened for writing before each pair of caller notices, as the test
  // that the port is there. Nothing is ever written through it.
  TextFile portFile;
};
