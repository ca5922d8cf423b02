// A port that is no device writes to a file, and that file belongs to the node, as the drop
// file and the packet do: a relative path in TORVIK_COM1 .. TORVIK_COM4 or --port
// (TORVIK_COM1=CALLER.TXT) is taken inside the node's folder, for the run, its children and
// --check alike. Devices, descriptors, tcp: ports and absolute paths stay as they are.
#pragma once

#include "door/door_options.h"

// Rewrites those paths (options.port among them) once the node's folder is known (a board folder
// already entered).
void PutPortFilesInNode(DoorOptions& options);
