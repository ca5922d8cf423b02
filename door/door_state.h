// The door's state for one run: the values read from the BBS's files, the caller's port, and
// the flag being served. Every value has a fixed capacity; the door allocates nothing.
#pragma once

#include "platform/counted_string.h"
#include "platform/text_file.h"

// Set once by ReadConfiguration.
extern CountedString<40> CallerName;  // line 2 of SFDOORS.DAT, upper-cased
extern CountedString<40> PacketName;  // line 5 of VELDRA.CFG followed by ".QWK", cut to 40
extern bool PacketNameWhole;          // false when the ".QWK" did not fit: nothing is packed
extern CountedString<4> PortName;     // "COM" and the first character of line 6 of SFDOORS.DAT

// Set by FindCallerFlag.
extern CountedString<35> ServedFile;  // the FileToSend being served; empty when none
extern bool DeleteAfterSending;

// Bound to PortName; opened for writing before each pair of caller notices, as the test that
// the port is there. Nothing is ever written through it.
extern TextFile PortFile;
