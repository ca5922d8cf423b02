// The door's state for one run: the values read from the BBS's files and the caller's port
// (the flag being served is the run's own value, a ServedFlag of flag_delivery.h). Every value
// has a fixed capacity; the door allocates nothing.
#pragma once

#include <string_view>

#include "door/drop_files.h"
#include "platform/counted_string.h"
#include "platform/text_file.h"

// Set once from the arguments (or their variables) before anything starts; they point into
// the program's arguments and environment.
extern std::string_view BoardFolder;     // --board or TORVIK_BOARD, entered at the start
extern std::string_view NodeFolder;      // --node, TORVIK_NODE, or the folder of --drop
extern std::string_view DropFileOption;  // --drop: the drop file named directly
extern std::string_view PacketOption;    // --packet or TORVIK_PACKET
extern std::string_view PortOption;      // --port: the caller's line, over the drop file's
extern bool CallerByRealName;            // --caller real or TORVIK_CALLER=real

// Set once by ReadConfiguration.
extern CountedString<40> CallerName;   // the caller's name from the drop file, upper-cased
extern CountedString<40> PacketName;   // line 5 of VELDRA.CFG followed by ".QWK", cut to 40
extern bool PacketNameWhole;           // false when the name is no packet: nothing is packed
extern bool PacketFromOption;          // named by --packet (no VELDRA.CFG): its folder is ours
extern CountedString<255> PacketPath;  // PacketName inside the node's folder
extern CountedString<4> PortName;      // "COM" and the port's digit
// The name the notices are redirected to: PortName, inside the node's folder when it is no
// device (the file such a port writes to belongs to the node).
extern CountedString<255> PortTarget;
extern CountedString<255> DropFilePath;  // the drop file read
extern CallerLine CallerChannel;         // how the drop file says the caller is reached
extern int CallerSocket;                 // CallerLine::Socket: the inherited descriptor

// Bound to PortTarget; opened for writing before each pair of caller notices, as the test that
// the port is there. Nothing is ever written through it.
extern TextFile PortFile;
