// Reading the mail door's VELDRA.CFG and the BBS's SFDOORS.DAT into the door's values.
#pragma once

// Sets PacketName, CallerName and PortName. A file that cannot be opened ends the run with
// its message and a bell (exit status 0).
void ReadConfiguration();
