// Reading the node's drop files into the door's values, and setting up the caller's line.
#pragma once

#include "door/door_state.h"
#include "platform/program_end.h"

// What ReadConfiguration came to: `halted` when a file could not be opened or the drop file
// names no caller (its message shown, with a bell: the run ends with status 0, nothing done);
// `io` a failed read with its place (the run ends with the run-time error report).
struct [[nodiscard]] ConfigurationRead {
  bool halted = false;
  IoResult io;
};

// Sets PacketName, CallerName and PortName (with PacketPath, PortTarget and the caller's line)
// from VELDRA.CFG or --packet and from the node's drop file (--port over its line). A DOOR32.SYS
// line the door cannot read is warned of and gets no notice.
ConfigurationRead ReadConfiguration(DoorRun& run);

// Points the caller's TORVIK_COMn at --port, or else at the line the drop file names (an
// inherited socket, or the door's standard output) unless the variable was set by hand,
// connects a "tcp:" port, and
// keeps the door's standard output for a port on it. Before the first notice.
void PrepareCallerLine(const DoorRun& run);
