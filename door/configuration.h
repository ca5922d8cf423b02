// Reading the mail door's VELDRA.CFG and the BBS's SFDOORS.DAT into the door's values.
#pragma once

#include "platform/counted_string.h"

// Sets PacketName, CallerName and PortName. A file that cannot be opened ends the run with
// its message and a bell (exit status 0).
void ReadConfiguration();

// The packet's name from line 5 of VELDRA.CFG: the line, cut to 40 characters, with ".QWK"
// after it as far as it fits. False when the line was too long for the whole ".QWK" to fit:
// such a name is not the packet the mail door makes, and nothing is packed into it.
bool MakePacketName(const CountedString<255>& line, CountedString<40>& packet);
