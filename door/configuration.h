// Reading the node's drop files into the door's values, and setting up the caller's line.
#pragma once

// Sets PacketName, CallerName and PortName (with PacketPath, PortTarget and the caller's line)
// from VELDRA.CFG or --packet and from the node's drop file (--port over its line). A file that
// cannot be opened, or a drop file that names no caller, ends the run with its message and a
// bell (exit status 0); a DOOR32.SYS line the door cannot read is warned of and gets no notice.
void ReadConfiguration();

// Points the caller's TORVIK_COMn at --port, or else at the line the drop file names (an
// inherited socket, or the door's standard output) unless the variable was set by hand,
// connects a "tcp:" port, and
// keeps the door's standard output for a port on it. Before the first notice.
void PrepareCallerLine();
